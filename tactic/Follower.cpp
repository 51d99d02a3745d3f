/*
 * Places one render object at another's position plus an offset. The height is split between the
 * offset and an extra part: StepDown shifts height from the first to the second, and Update then
 * drains the second after a wait.
 */
#include "tactic/Follower.h"

#include "core/Collector.h"
#include "render/RenderObject3D.h"
#include "script/iScriptable.h"

Follower::Follower(CRenderObject3D* object, CRenderObject3D* followed, const D3DXVECTOR3& offset, CCollector* collector)
    : CUpdateObject("Follower"), m_vOffset(offset) {
  m_Object.Set(object);
  m_Followed.Set(followed);
  if (collector != nullptr) collector->AddObjectNotOwned(this);
}

Follower::~Follower() noexcept(false) = default;

void Follower::ST_WEAK_OBJECT::Set(CRenderObject3D* object) {
  pObject = object;
  pScriptable = dynamic_cast<const nScript::iScriptable*>(object);
  // Slot and generation are copied now, so that Get can later ask whether this same script object
  // still exists.
  nSlot = pScriptable != nullptr ? pScriptable->m_nScriptSlot : 0;
  nGeneration = pScriptable != nullptr ? pScriptable->m_nScriptGeneration : 0;
}

CRenderObject3D* Follower::ST_WEAK_OBJECT::Get() const {
  if (pScriptable != nullptr && !nScript::iScriptable::Exists(pScriptable, nSlot, nGeneration)) return nullptr;
  return pObject;
}

CRenderObject3D* Follower::GetObject() const { return m_Object.Get(); }
CRenderObject3D* Follower::GetFollowed() const { return m_Followed.Get(); }

void Follower::Update(float elapsedMs) {
  switch (m_nMode) {
    case MODE_FOLLOW:
      MoveObject(0.0f);
      break;
    case MODE_SINK:
      m_fExtraHeight -= SINK_PER_MS * elapsedMs;
      // Six units drain in 6 / 0.004 = 1500 ms; stopping at 0 keeps a long frame from sinking the
      // object too far.
      if (m_fExtraHeight <= 0.0f) {
        m_fExtraHeight = 0.0f;
        m_nMode = MODE_FOLLOW;
      }
      MoveObject(m_fExtraHeight);
      break;
    case MODE_WAIT:
      m_fTimer -= elapsedMs;
      if (m_fTimer <= 0.0f) m_nMode = MODE_SINK;
      break;
    default:
      break;
  }
}

// Offset and extra height change by opposite amounts, so their sum stays the same. A second call
// while waiting raises the extra height to 12 and restarts the 800 ms.
void Follower::StepDown() {
  m_vOffset.y -= STEP_HEIGHT;
  m_fExtraHeight += STEP_HEIGHT;
  m_fTimer = STEP_WAIT_MS;
  m_nMode = MODE_WAIT;
}

void Follower::MoveObject(float extraHeight) {
  CRenderObject3D* object = m_Object.Get();
  CRenderObject3D* followed = m_Followed.Get();
  if (object == nullptr || followed == nullptr) return;
  D3DXVECTOR3 position = *followed->GetPosition() + m_vOffset;
  position.y += extraHeight;
  object->SetPosition(position);
  object->m_bTransformChanged = true;
}
