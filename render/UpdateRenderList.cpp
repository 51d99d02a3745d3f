/*
 * Forwards the scene's calls to the held objects through Walk, which registers its cursor in
 * m_Cursors. RemoveObject and DetachObject first let StepPast move registered cursors off the
 * leaving node, then call the base class.
 */
#include "render/UpdateRenderList.h"

UpdateRenderList::UpdateRenderList() : CUsualCollector(), CUpdateObject(std::string(), nullptr) {}

UpdateRenderList::~UpdateRenderList() noexcept(false) = default;

template <class Call>
void UpdateRenderList::Walk(Call call) {
  const UpdateObjectList& objects = GetObjects();
  UpdateObjectList::const_iterator cursor = objects.begin();
  // Walks can nest when a call starts another; they end in reverse order, so pop_back takes the
  // right cursor.
  m_Cursors.push_back(&cursor);
  try {
    while (cursor != objects.end()) {
      CUpdateObject* object = *cursor;
      // Advanced before the call, which may delete the object.
      ++cursor;
      call(object);
    }
  } catch (...) {
    m_Cursors.pop_back();
    throw;
  }
  m_Cursors.pop_back();
}

void UpdateRenderList::StepPast(CUpdateObject* object) {
  // Iterators of different lists must not be compared.
  if (object == nullptr || object->m_pCollector != static_cast<CCollector*>(this)) return;
  const UpdateObjectList::const_iterator node = object->m_itNode;
  for (UpdateObjectList::const_iterator* cursor : m_Cursors) {
    // With A, B, C listed and A's call removing B, the cursor moves from B to C.
    if (*cursor == node) ++*cursor;
  }
}

void UpdateRenderList::Update(float elapsedMs) {
  Walk([elapsedMs](CUpdateObject* object) { object->Update(elapsedMs); });
}

void UpdateRenderList::Render() {
  Walk([](CUpdateObject* object) { object->Render(); });
}

void UpdateRenderList::OnLostDevice() {
  Walk([](CUpdateObject* object) { object->OnLostDevice(); });
}

void UpdateRenderList::OnResetDevice() {
  Walk([](CUpdateObject* object) { object->OnResetDevice(); });
}

void UpdateRenderList::RemoveObject(CUpdateObject* object) {
  StepPast(object);
  CUsualCollector::RemoveObject(object);
}

void UpdateRenderList::DetachObject(CUpdateObject* object) {
  StepPast(object);
  CUsualCollector::DetachObject(object);
}
