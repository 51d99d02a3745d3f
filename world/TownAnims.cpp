#include "world/TownAnims.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/Singleton.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "mesh/UnitShadow.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/EditorFields.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"
#include "render/Effect.h"
#include "render/Frustum.h"
#include "script/LuaGate.h"
#include "script/VM.h"
#include "sound/UnitSoundManager.h"
#include "world/CalcLodFactor.h"
#include "world/ReleaseCollideObject.h"

namespace {

// The table under key in parent, or a script error naming what is missing.
nScript::Table TownAnimsRequireTable(const nScript::Table& parent, const std::string& key, const std::string& what) {
  if (parent.GetType(key.c_str()) != LUA_TTABLE) THROW_GAME_EXCEPTION("TownsAnim: no table " + what);
  return parent.GetTable(key.c_str());
}

}  // namespace

TownAnims::TownAnims(const nScript::Table& entry, ScriptableRenderObject3D* parent)
    : ScriptableRenderObject3D("TownsAnim", nullptr, parent), CShadowObject(true) {
  m_EditorTable = entry;
  m_sEffectName = entry.GetString("Effect");
  LoadEffect(m_sEffectName, false);
  const nScript::Table pos = TownAnimsRequireTable(entry, "Pos", "Pos");
  m_vPreviousPosition = m_vPosition;
  m_vPosition = D3DXVECTOR3(pos.GetNumber(1), pos.GetNumber(2, 0.0f), pos.GetNumber(3));
  m_bPositionDirty = true;
  m_PositionTable = pos;
  m_vRotation.y = entry.GetNumber("Rot", 0.0f);
  m_bRotationDirty = true;
  m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_bScaleDirty = true;
  m_pClips = std::make_unique<StackAnim>(&m_pCurrent);
  LoadAnims();
  if (!IsWorldEditorEnabled()) {
    m_pShadow = CUnitShadow::ForFigure(&m_pCurrent, this).release();
    ReleaseTables();
  }
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance()) units->AddUnit(this, false, false);
}

TownAnims::TownAnims(const nScript::Table& clips, CEffect* effect, bool shadowOnGround,
                     const std::string& shadowPassEffect)
    : ScriptableRenderObject3D(std::string(), nullptr, nullptr), CShadowObject(true) {
  SetEffect(effect);
  const std::string effectName = effect != nullptr ? effect->GetName() : std::string();
  m_sEffectName = effectName;
  m_pClips = std::make_unique<StackAnim>(clips, effectName, &m_pCurrent, std::string());
  m_pClips->Next(true);
  TakeClipBox(true);
  m_pShadow = new CUnitShadow(&m_pCurrent, this, shadowOnGround, shadowPassEffect);
  m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_bScaleDirty = true;
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance()) units->AddUnit(this, false, false);
}

TownAnims::~TownAnims() noexcept(false) {
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance()) units->RemoveUnit(this);
  if (!m_bEffectOwned) SetEffect(nullptr);  // the screen form's is not owned
  ReleaseCollideObject(m_pCollide, m_pCollisionManager);
  m_pShadow.Release();
  m_pEditorBox.reset();
  m_pCurrent = nullptr;
  m_pClips.reset();
}

void TownAnims::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  m_fLastProgress = GetAnimProgress();
  m_pClips->Update();
  if (m_pCurrent != nullptr) m_pCurrent->FixedUpdate();
  TakeClipBox(false);
}

void TownAnims::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  if (m_pShadow) m_pShadow->Update(elapsedMs);
  if (m_pEditorBox) m_pEditorBox->Update(elapsedMs);
}

void TownAnims::LoadAnims() {
  const nScript::Table anims = TownAnimsRequireTable(m_EditorTable, "Anim", "Anim");
  if (nScript::g_pLuaState == nullptr) THROW_GAME_EXCEPTION("TownsAnim: no script state");
  nScript::CLuaGate::GetGlobal(nScript::g_pLuaState, "Unit");
  const bool haveUnits = lua_istable(nScript::g_pLuaState, -1);
  lua_pop(nScript::g_pLuaState, 1);
  if (!haveUnits) THROW_GAME_EXCEPTION("TownsAnim: no table Unit");
  const nScript::Table units("Unit");
  // Read everything first: a missing name leaves the clips as they were.
  std::vector<nScript::Table> clips;
  for (int i = 1, count = anims.GetSize(); i <= count; ++i) {
    const nScript::Table ref = anims.GetTable(i);
    const std::string unit = ref.GetString(1);
    const std::string animation = ref.GetString(2);
    const nScript::Table unitEntry = TownAnimsRequireTable(units, unit, "Unit." + unit);
    const nScript::Table animations = TownAnimsRequireTable(unitEntry, "Animation", "Unit." + unit + ".Animation");
    const nScript::Table value =
        TownAnimsRequireTable(animations, animation, "Unit." + unit + ".Animation." + animation);
    if (value.GetType(1) == LUA_TTABLE) {
      for (int j = 1, n = value.GetSize(); j <= n; ++j) clips.push_back(value.GetTable(j));
    } else {
      clips.push_back(value);
    }
  }
  m_pCurrent = nullptr;
  m_pClips = std::make_unique<StackAnim>(&m_pCurrent);
  for (const nScript::Table& clip : clips) AddAnimation(clip);
  m_pClips->Next(true);
  TakeClipBox(true);
}

void TownAnims::AddAnimation(const nScript::Table& clip) { m_pClips->Add(clip, m_sEffectName, std::string()); }

void TownAnims::TakeClipBox(bool editorBoxToo) {
  const D3DXVECTOR3* corners = nullptr;
  if (m_pCurrent != nullptr && m_pCurrent->GetMesh() != nullptr) corners = m_pCurrent->GetBoxCorners();
  if (corners != nullptr) std::copy(corners, corners + 8, m_ClipBox);
  if (editorBoxToo) {
    // The first clip's box, or a point at the figure without clips.
    const D3DXVECTOR3* first = nullptr;
    if (!m_pClips->GetEntries().empty()) {
      CSimpleAnimation* clip = m_pClips->GetEntries().front().m_pAnimation.Get();
      if (clip->GetMesh() != nullptr) first = clip->GetBoxCorners();
    }
    // A selected box stays the editor's selection when the clips change.
    const bool selected = m_pEditorBox && m_pEditorBox->IsSelected();
    m_pEditorBox = std::make_unique<DrawableBBox>(this, first, DrawableBBox::EOT_SKM);
    if (selected) CHostSlot<IEditorHost>::Get().Select(this);
  }
  RefreshViewBox();
}

void TownAnims::RefreshViewBox() {
  D3DXMATRIX world;
  GetWorldMatrix(world);
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&m_ViewBox[i], &m_ClipBox[i], &world);
}

void TownAnims::ComposeWorld() {
  ScriptableRenderObject3D::ComposeWorld();
  RefreshViewBox();
  if (m_pEditorBox) m_pEditorBox->TransformCorners();
  if (!IsWorldEditorEnabled()) return;
  if (iEditorDialog* dialog = CEditorFields::ForSelected(m_pEditorBox.get())) {
    CEditorFields::SetVector(*dialog, EDITOR_POSITION_X, m_vPosition);
    CEditorFields::SetNumber(*dialog, EDITOR_TURN, m_vRotation.y);
  }
}

void TownAnims::EditorSelect() {
  iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr) return;
  if (CRenderObject3D* parent = GetParent()) parent->EditorSelect();
  dialog->ShowPanel(EDITOR_PANEL, true);
  ComposeWorld();
  CEditorFields::Choose(*dialog, CEditorFields::GROUP_COMBO, EDITOR_GROUP);
  if (IsBound(m_EditorTable)) {
    const nScript::Table anims =
        m_EditorTable.GetType("Anim") == LUA_TTABLE ? m_EditorTable.GetTable("Anim") : nScript::Table();
    const int count = anims.IsEmpty() ? 0 : anims.GetSize();
    // The first clip's unit; an element that is not a table shows nothing.
    if (count > 0 && anims.GetType(1) == LUA_TTABLE)
      CEditorFields::Choose(*dialog, EDITOR_UNIT_COMBO, CEditorFields::Text(anims.GetTable(1), 1));
    dialog->SelectByText(EDITOR_EFFECT_COMBO, CEditorFields::Text(m_EditorTable, "Effect") + ".ef");
    dialog->RemoveAllItems(EDITOR_CLIP_LIST);
    for (int i = 1; i <= count; ++i) {
      if (anims.GetType(i) != LUA_TTABLE) continue;
      const nScript::Table clip = anims.GetTable(i);
      dialog->AddItem(EDITOR_CLIP_LIST,
                      CEditorFields::Text(clip, 1) + ", " + CEditorFields::Text(clip, 2) + ", " +
                          CEditorFields::Format(CEditorFields::Number(clip, 3)),
                      nullptr);
    }
  }
  CEditorFields::ShowOwners(*dialog, *this);
}

void TownAnims::EnableCollision() {
  NCollisionDetection::CollisionManager* manager = NCollisionDetection::CollisionManager::m_instance;
  if (m_pCollide != nullptr || manager == nullptr || !manager->IsInitialised()) return;
  m_pCollide = new NCollisionDetection::CollideObject(this, true, COLLIDE_TYPE, true, false);
  m_pCollisionManager = manager;
}

void TownAnims::PlaceByMatrix(const D3DXMATRIX& placement) {
  const D3DXMATRIX world = m_mWorld * placement;
  m_vPreviousPosition = m_vPosition;
  m_vPosition = D3DXVECTOR3(world._41, world._42, world._43);
  // The direction the figure faces afterwards: its forward (0, 0, 1) moved by the result.
  D3DXVECTOR3 forward;
  const D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f);
  D3DXVec3TransformNormal(&forward, &ahead, &world);
  float yaw = std::atan2(forward.x, forward.z) * 180.0f / D3DX_PI;
  if (yaw < 0.0f) yaw += 360.0f;
  m_vRotation = D3DXVECTOR3(0.0f, yaw, 0.0f);
  m_bPositionDirty = true;
  m_bRotationDirty = true;
  UpdateNow();
}

float TownAnims::GetRadius() { return m_pEditorBox ? 0.5f * std::sqrt(m_pEditorBox->GetDiagonalSq()) : 0.0f; }

float TownAnims::GetHeight() {
  if (!m_pEditorBox) return 0.0f;
  const D3DXVECTOR3* corners = m_pEditorBox->GetWorldCorners();
  return std::fabs(corners[7].y - corners[0].y);
}

bool TownAnims::IsNearCamera() const {
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  if (camera == nullptr) return true;
  const D3DXVECTOR3 d = m_vPosition - camera->m_vPosition;
  return D3DXVec3LengthSq(&d) < DRAW_DISTANCE_SQ;
}

bool TownAnims::IsDrawable(int limit, int& lod) const {
  lod = 0;
  if (m_pCurrent == nullptr || !IsNearCamera()) return false;
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  if (camera != nullptr && camera->m_pFrustum != nullptr && !camera->m_pFrustum->IsBoxVisible(m_ViewBox)) return false;
  lod = CalcLodFactor(m_vPosition, m_ClipBox[7] - m_ClipBox[0], m_vScale);
  return lod <= limit;
}

void TownAnims::Render() {
  int lod = 0;
  if (!IsDrawable(LOD_LIMIT, lod)) return;
  SetWorldTransform();
  m_pCurrent->DrawMeshPasses(lod);
}

void TownAnims::RenderReflection() {
  int lod = 0;
  if (!IsDrawable(INT_MAX, lod)) return;
  SetWorldTransform();
  m_pCurrent->DrawMeshPasses(REFLECTION_LOD);
}

void TownAnims::RenderHierarchy(bool onGround, int /*pass*/) {
  PushTransform(onGround);
  if (m_pEditorBox) {
    m_pEditorBox->RenderForOwner();
    if (m_pCurrent != nullptr && m_pEditorBox->DistanceSqToCameraXZ() < DRAW_DISTANCE_SQ &&
        m_pEditorBox->IsInFrustum()) {
      if (m_pShadow) m_pShadow->Render();
      const D3DXMATRIX* top = s_pMatrixStack->GetTop();
      const int lod = CalcLodFactor(D3DXVECTOR3(top->_41, 0.0f, top->_43), m_ClipBox[7] - m_ClipBox[0], m_vScale);
      if (lod < HIERARCHY_LOD_LIMIT) m_pCurrent->DrawMeshPasses(lod);
    }
  }
  PopTransform();
}

void TownAnims::RenderShadow() {
  int lod = 0;
  if (m_pShadow && IsDrawable(LOD_LIMIT, lod)) m_pShadow->Render();
}

void TownAnims::OnLostDevice() {
  if (m_pShadow) m_pShadow->OnLostDevice();
}

void TownAnims::OnResetDevice() {
  if (m_pShadow) m_pShadow->OnResetDevice();
}

float TownAnims::GetAnimProgress() {
  if (m_pCurrent == nullptr) return 0.0f;
  const int frames = m_pCurrent->GetMeshFrameCount();
  return frames > 0 ? static_cast<float>(m_pCurrent->GetMesh()->m_nCurrentFrame) / static_cast<float>(frames) : 0.0f;
}

float TownAnims::GetAnimDuration() {
  return m_pCurrent != nullptr ? m_pCurrent->GetFrameTime() * static_cast<float>(m_pCurrent->GetMeshFrameCount())
                               : 0.0f;
}

const std::string& TownAnims::GetAnimName() {
  return m_pCurrent != nullptr ? m_pCurrent->GetName() : CRenderObject3D::GetAnimName();
}

float TownAnims::GetAnimFrameTime() { return m_pCurrent != nullptr ? m_pCurrent->GetFrameTime() : 0.0f; }
