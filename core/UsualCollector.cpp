#include "core/UsualCollector.h"

#include "core/GameException.h"

namespace {

// Registers a walk's cursor with the collector for the walk's duration.
class CursorScope {
 public:
  CursorScope(std::vector<UpdateObjectList::iterator*>& cursors, UpdateObjectList::iterator* cursor)
      : m_Cursors(cursors) {
    m_Cursors.push_back(cursor);
  }
  ~CursorScope() { m_Cursors.pop_back(); }

 private:
  std::vector<UpdateObjectList::iterator*>& m_Cursors;
};

}  // namespace

CUsualCollector::~CUsualCollector() noexcept(false) {
  DeleteOwnedObjects();
  // An object lent elsewhere, or back in its first collector after a loan to this one, is
  // linked to that other collector and keeps its link.
  for (CUpdateObject* object : m_List) {
    if (object->m_pCollector == this) object->m_pCollector = nullptr;
  }
}

void CUsualCollector::Append(CUpdateObject* object) {
  m_List.push_back(object);
  object->m_itNode = std::prev(m_List.end());
}

void CUsualCollector::AttachObject(CUpdateObject* object) {
  if (object == nullptr) throw CGameException("Нельзя добавить в коллектор NULL-ой объект", "Collector", 18);
  Append(object);
  object->m_bOwned = true;
}

void CUsualCollector::AddObject(CUpdateObject* object) {
  AttachObject(object);
  object->m_pCollector = this;
}

void CUsualCollector::AddObjectNotOwned(CUpdateObject* object) {
  if (object == nullptr) throw CGameException("Нельзя добавить в коллектор NULL-ой объект", "Collector", 33);
  Append(object);
  object->m_pCollector = this;
  object->m_bOwned = false;
}

void CUsualCollector::Unlink(CUpdateObject* object) {
  const UpdateObjectList::iterator node = object->m_itNode;
  for (UpdateObjectList::iterator* cursor : m_Cursors) {
    if (*cursor == node) ++*cursor;
  }
  m_List.erase(node);
  object->m_itNode = UpdateObjectList::iterator{};
  object->m_pCollector = nullptr;
}

void CUsualCollector::RemoveObject(CUpdateObject* object) {
  if (object == nullptr) throw CGameException("Нельзя удалить из коллектора NULL-ой объект", "Collector", 51);
  if (object->m_pCollector != this)
    throw CGameException("Удаляем не из того коллектора, в котором добавляли", "Collector", 52);
  Unlink(object);
}

void CUsualCollector::DetachObject(CUpdateObject* object) {
  if (object == nullptr) throw CGameException("Нельзя удалить из коллектора NULL-ой объект", "Collector", 60);
  if (object->m_pCollector != this) return;  // not in this list: nothing to take out
  Unlink(object);
}

void CUsualCollector::MoveBefore(CUpdateObject* object, const CUpdateObject* before) {
  if (object == nullptr || before == nullptr || object == before) return;
  if (object->m_pCollector != this || before->m_pCollector != this) return;
  const UpdateObjectList::iterator node = object->m_itNode;
  for (UpdateObjectList::iterator* cursor : m_Cursors) {
    if (*cursor == node) ++*cursor;
  }
  // A splice keeps the node (and every position held on it) valid.
  m_List.splice(before->m_itNode, m_List, node);
}

void CUsualCollector::DeleteOwnedObjects() {
  UpdateObjectList::iterator cursor = m_List.begin();
  CursorScope scope(m_Cursors, &cursor);
  while (cursor != m_List.end()) {
    CUpdateObject* object = *cursor;
    ++cursor;
    // The owned flag belongs to the object's current link: an object linked to another
    // collector (lent to it, or lent here and reattached there) is not this list's to delete.
    if (object->m_pCollector == this && object->m_bOwned) delete object;
  }
}

void CUsualCollector::ForgetAll() {
  while (!m_List.empty()) {
    CUpdateObject* object = m_List.front();
    if (object->m_pCollector == this) {
      Unlink(object);
    } else {
      // Linked elsewhere: only this list's node goes, with the walks' cursors moved past it.
      const UpdateObjectList::iterator node = m_List.begin();
      for (UpdateObjectList::iterator* cursor : m_Cursors) {
        if (*cursor == node) ++*cursor;
      }
      m_List.erase(node);
    }
  }
}

void CUsualCollector::UpdateAll(const float* elapsedMs) {
  UpdateObjectList::iterator cursor = m_List.begin();
  CursorScope scope(m_Cursors, &cursor);
  while (cursor != m_List.end()) {
    CUpdateObject* object = *cursor;
    ++cursor;
    object->Update(*elapsedMs);
  }
}

void CUsualCollector::RenderAll() {
  for (CUpdateObject* object : m_List) object->Render();
}

void CUsualCollector::LostDeviceAll() {
  for (CUpdateObject* object : m_List) object->OnLostDevice();
}

void CUsualCollector::ResetDeviceAll() {
  for (CUpdateObject* object : m_List) object->OnResetDevice();
}
