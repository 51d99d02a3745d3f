#include "world/SAO.h"

#include <algorithm>
#include <cmath>

#include "gui/3DControlsManager.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/UnitShadow.h"
#include "render/DrawableBBox.h"
#include "render/EditorMode.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "world/NpcControl.h"

SAO::SAO(const nScript::Table& entry, C3DControlsManager* controls, ReflectionList* reflection,
         ScriptableRenderObject3D* parent)
    : CNpc(parent) {
  m_pControls = controls;
  m_EditorTable = entry;
  const std::string name = entry.GetString(1);
  m_sName = name;
  m_pControl = std::make_unique<CNpcControl>(this);
  m_pControl->m_sName = name;

  const nScript::Table position = entry.GetTable(2);
  m_PositionTable = position;
  m_vPreviousPosition = m_vPosition;
  m_vPosition = D3DXVECTOR3(position.GetNumber(1, 0.0f), position.GetNumber(2, 0.0f), position.GetNumber(3, 0.0f));
  m_bPositionDirty = true;
  m_vRotation.y = entry.GetNumber(3, 0.0f);
  m_bRotationDirty = true;
  if (entry.GetType(5) == LUA_TTABLE) {
    const nScript::Table scale = entry.GetTable(5);
    m_ScaleTable = scale;
    m_vScale = D3DXVECTOR3(scale.GetNumber(1, 1.0f), scale.GetNumber(2, 1.0f), scale.GetNumber(3, 1.0f));
  } else {
    m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  }
  m_bScaleDirty = true;

  const std::string effectName = entry.GetString(4, "");
  if (!effectName.empty() && EffectManager::Instance() != nullptr) CRenderObject::LoadEffect(effectName, true);

  // SAO[name] may be missing: this throws before the object joins any list or manager.
  m_pClips = std::make_unique<SAOClips>(name, effectName, &m_pCurrentClip);
  m_fTalkRadius = m_pClips->GetViewDistance();
  m_pShadow = CUnitShadow::ForFigure(&m_pCurrentClip, this);
  m_bEnabled = IsWorldEditorEnabled() || m_pClips->IsEnabled();
  if (m_pCurrentClip != nullptr && m_pCurrentClip->GetBoxCorners() != nullptr)
    std::copy(m_pCurrentClip->GetBoxCorners(), m_pCurrentClip->GetBoxCorners() + 8, m_ClipBox);
  MakeEditorBox(DrawableBBox::EOT_SAO);

  JoinList(name);
  if (m_pControls != nullptr) m_pControls->Add(m_pControl.get());
  if (!IsWorldEditorEnabled() && !SAOClips::KeepsBindings(name)) {
    AddCollision();
    ReleaseTables();
  }
  if (reflection != nullptr && SAOClips::IsReflected(name)) {
    reflection->push_back(this);
    m_pReflection = reflection;
    m_bReflected = true;
  }
  m_bCastsShadow = SAOClips::CastsShadow(name);
  // The scripted objects never show the "!" sign.
  m_bSignAllowed = false;
  SyncTalkMode();
}

SAO::~SAO() noexcept(false) {
  if (m_bReflected && m_pReflection != nullptr) m_pReflection->remove(this);
  // The shadow reads the clip slot that the clips clear when they go.
  m_pShadow.reset();
  m_pClips.reset();
}

void SAO::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  m_pClips->Step();
  m_fLastAnimProgress = GetAnimProgress();
  StepFade();
  SyncTalkMode();
}

float SAO::GetRadius() {
  const D3DXVECTOR3 d = m_ClipBox[7] - m_ClipBox[0];
  const D3DXVECTOR3 scaled(d.x * m_vScale.x, d.y * m_vScale.y, d.z * m_vScale.z);
  return 0.5f * std::sqrt(scaled.x * scaled.x + scaled.y * scaled.y + scaled.z * scaled.z);
}

void SAO::Talk() { m_pClips->Talk(); }

void SAO::Action() {
  m_pClips->Action();
  SyncTalkMode();
}

void SAO::Active(nScript::TableGet& /*args*/) {
  m_pClips->Active();
  SyncTalkMode();
}

void SAO::Inactive(nScript::TableGet& /*args*/) {
  m_pClips->Inactive();
  SyncTalkMode();
}

bool SAO::Actived(nScript::TableGet& /*args*/) { return m_pClips->Actived(); }
