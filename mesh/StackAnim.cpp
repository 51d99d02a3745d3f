/*
 * Plays a weighted random sequence of animations through a pointer slot given by the owner.
 * Entries carry running weight totals, so one random number below the last total picks an entry.
 * Next and Update move the drawn animation into the slot and then draw its successor, which is a
 * plain pointer into the entries that hold the counted references.
 */
#include "mesh/StackAnim.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "core/TruncateToInt.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/CreateMeshObject.h"
#include "mesh/CritKeyAnimation.h"
#include "mesh/GdlModel.h"
#include "mesh/LoopAnimation.h"
#include "mesh/SimpleAnimation.h"
#include "platform/CRuntime.h"
#include "script/LuaArrayRecords.h"
#include "script/Table.h"

namespace {

// Device buffers, kept geometry and hardware animation.
constexpr int kStackLoadFlags = GDL_DEVICE_BUFFERS | GDL_KEEP_GEOMETRY | GDL_HW_ANIMATION;

// The animation of an entry of 4, 5 or 6 elements over a mesh made for it (and owned by it).
CSimpleAnimation* CreateAnimation(const nScript::Table& entry, int elements, const std::string& effectName) {
  std::string meshName = entry.GetString(1);
  std::unique_ptr<CBaseMeshObject3D> mesh(CreateMeshObject(meshName, effectName, kStackLoadFlags));
  CSimpleAnimation* animation = nullptr;
  if (elements == 4) {
    ST_ANIM_RANGE range;
    range.Read(entry);
    animation = new CSimpleAnimation(range, mesh.get(), true);
  } else if (elements == 5) {
    ST_NAME_INT3 record;
    record.Read(entry);
    animation = new CCritKeyAnimation(record, mesh.get(), true);
  } else {
    ST_NAME_INT4 record;
    record.Read(entry);
    animation = new CLoopAnimation(record, mesh.get(), true);
  }
  // Up to here the unique_ptr owns the mesh, so an exception from a record's Read frees it; the
  // animation, created with true as its last argument, owns it from now on.
  mesh.release();
  return animation;
}

}  // namespace

StackAnim::StackAnim(const nScript::Table& list, std::string effectName, CSimpleAnimation** slot,
                     const std::string& tag)
    : m_ppSlot(slot) {
  const int count = list.GetSize();
  for (int i = 1; i <= count; ++i) Add(list.GetTable(i), effectName, tag);
}

StackAnim::StackAnim(CSimpleAnimation** slot) : m_ppSlot(slot) {}

StackAnim::~StackAnim() noexcept(false) { m_Entries.clear(); }

void StackAnim::Add(const nScript::Table& entry, std::string effectName, const std::string& tag) {
  const int elements = entry.GetSize();
  if (elements < 4 || elements > 6) return;
  // The weight is the last element in all three forms, so the element count is also its index.
  const int weight = TruncateToInt(entry.GetNumber(elements));
  CSimpleAnimation* animation = CreateAnimation(entry, elements, effectName);
  animation->m_sTag = tag;
  AddAnimation(animation, weight);
}

void StackAnim::AddAnimation(CSimpleAnimation* animation, int weight) {
  ST_ENTRY entry;
  entry.m_pAnimation = animation;
  // A negative weight counts as 0 (never chosen), and the total stops at the int range: a
  // script's weights can neither overflow it nor take back what earlier entries added.
  const int total = GetTotalWeight();
  // Weights 3, -2 and 5 store 3, 3 and 8: draws 0 to 2 find the first entry and 3 to 7 the third,
  // while the second is passed over because its total equals its predecessor's.
  entry.m_nCumulativeWeight = total + std::clamp(weight, 0, INT_MAX - total);
  m_Entries.push_back(std::move(entry));
  DrawNext();
}

void StackAnim::Next(bool randomStart) {
  if (m_pNext == nullptr) return;
  MakeNextCurrent();
  if (!randomStart) return;
  CSimpleAnimation* current = *m_ppSlot;
  const int last = current->GetLastFrame();
  if (last <= 0) return;
  const int frame = CrtRand() % last;
  current->m_nCurrentFrame = frame;
  // Animation and mesh hold separate frame numbers, which have to agree.
  current->GetMesh()->m_nCurrentFrame = frame;
}

void StackAnim::Update() {
  CSimpleAnimation* current = *m_ppSlot;
  if (current == nullptr || m_pNext == nullptr) return;
  // During a transition the switch waits for m_bFinished; IsFinished is asked only outside one.
  if (m_bTransition) {
    if (current->m_bFinished) MakeNextCurrent();
    return;
  }
  if (!current->IsFinished()) return;
  // With equal names nothing is switched: the current animation keeps the slot without a reset,
  // and a new successor is drawn.
  if (m_pNext->m_sName != current->m_sName) {
    m_bTransition = true;
    current->StopLooping();
  } else {
    DrawNext();
  }
}

bool StackAnim::Contains(const CSimpleAnimation* animation) const {
  for (const ST_ENTRY& entry : m_Entries)
    if (entry.m_pAnimation.Get() == animation) return true;
  return false;
}

CSimpleAnimation* StackAnim::EntryForDraw(int draw) const {
  for (const ST_ENTRY& entry : m_Entries)
    if (entry.m_nCumulativeWeight > draw) return entry.m_pAnimation.Get();
  return nullptr;
}

void StackAnim::DrawNext() {
  const int total = GetTotalWeight();
  // Also keeps the modulo below from dividing by zero.
  if (total <= 0) return;
  CSimpleAnimation* chosen = EntryForDraw(CrtRand() % total);
  if (chosen != nullptr) m_pNext = chosen;
}

void StackAnim::MakeNextCurrent() {
  *m_ppSlot = m_pNext;
  m_bTransition = false;
  m_pNext->Reset();
  // Comes last because it may replace m_pNext, which the slot and Reset still need above.
  DrawNext();
}
