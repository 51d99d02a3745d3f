#include "world/Npc.h"

#include <algorithm>
#include <cmath>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/GameException.h"
#include "core/UtilityFunctions.h"
#include "gui/3DControlsManager.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "mesh/UnitShadow.h"
#include "platform/D3DX9MatrixStack.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/Effect.h"
#include "render/EditorMode.h"
#include "render/EffectManager.h"
#include "render/Frustum.h"
#include "render/RenderDevice.h"
#include "render/iHeightMap.h"
#include "script/Function.h"
#include "script/LuaGate.h"
#include "script/TableGive.h"
#include "sound/UnitSoundManager.h"
#include "world/CalcLodFactor.h"
#include "world/Hero.h"
#include "world/NPCCollector.h"
#include "world/NpcControl.h"
#include "world/ReleaseCollideObject.h"
#include "world/SignOnNPC.h"
#include "world/Talker.h"
#include "world/WorldLevel.h"

namespace {

constexpr float NPC_DEGREES = 57.29578f;
constexpr int NPC_COLLIDE_TYPE = 3;

// NPC[name]: a missing entry or a missing Animation table is a script error naming it.
nScript::Table NpcEntryOf(const std::string& name) {
  const nScript::Table npcs("NPC");
  if (npcs.GetType(name.c_str()) != LUA_TTABLE) THROW_GAME_EXCEPTION("NPC['" + name + "'] - нет такого NPC");
  nScript::Table entry = npcs.GetTable(name.c_str());
  if (entry.GetType("Animation") != LUA_TTABLE) THROW_GAME_EXCEPTION("NPC['" + name + "'].Animation - нет анимаций");
  return entry;
}

// A clip list of the Animation table; a missing list is an empty one (the figure then draws
// nothing).
nScript::Table NpcClipList(const nScript::Table& animation, const char* key) {
  return animation.GetType(key) == LUA_TTABLE ? animation.GetTable(key) : nScript::Table(nScript::Table::ECreate::New);
}

}  // namespace

// --- Life cycle -------------------------------------------------------------------------------

CNpc::CNpc(const nScript::Table& entry, C3DControlsManager* controls, ScriptableRenderObject3D* parent)
    : ScriptableRenderObject3D("NPC", nullptr, parent), CShadowObject(true), m_pControls(controls) {
  D3DXMatrixIdentity(&m_mDrawing);
  m_EditorTable = entry;
  const std::string name = entry.GetString(1);
  m_sName = name;
  m_pControl = std::make_unique<CNpcControl>(this);
  m_pControl->m_sName = name;
  // What may fail (NPC[name], the script's answer) comes before the NPC joins anything: a
  // constructor that throws leaves no pointer to itself behind.
  const nScript::Table info = NpcEntryOf(name);
  UpdateActive();

  const nScript::Table position = entry.GetTable(2);
  m_PositionTable = position;
  m_vPosition = D3DXVECTOR3(position.GetNumber(1, 0.0f), position.GetNumber(2, 0.0f), position.GetNumber(3, 0.0f));
  m_bPositionDirty = true;
  m_vRotation.y = entry.GetNumber(3, 0.0f);
  m_bRotationDirty = true;
  m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_bScaleDirty = true;

  const std::string effectName = entry.GetString(4, "");
  if (!effectName.empty() && EffectManager::Instance() != nullptr) LoadEffect(effectName, true);

  const nScript::Table animation = info.GetTable("Animation");
  m_pActionSet = new StackAnim(NpcClipList(animation, "Action"), effectName, &m_pCurrentClip, "Action");
  m_pTalkSet = new StackAnim(NpcClipList(animation, "Talk"), effectName, &m_pCurrentClip, "Talk");
  m_pCurrentSet = m_pActionSet.Get();
  m_pCurrentSet->Next(true);
  m_fTalkRadius = info.GetNumber("ViewDistance", 0.0f);
  // The unit shadow needs a device (tools and tests have none).
  m_pShadow = CUnitShadow::ForFigure(&m_pCurrentClip, this);

  m_bEnabled = IsWorldEditorEnabled() || info.GetBool("Enabled", false);
  if (m_pCurrentClip != nullptr && m_pCurrentClip->GetBoxCorners() != nullptr)
    std::copy(m_pCurrentClip->GetBoxCorners(), m_pCurrentClip->GetBoxCorners() + 8, m_ClipBox);
  MakeEditorBox(DrawableBBox::EOT_NPC);

  if (!IsWorldEditorEnabled()) {
    AddCollision();
    ReleaseTables();
  }
  JoinList(name);
  if (m_pControls != nullptr) m_pControls->Add(m_pControl.get());
  m_bSignAllowed = true;
  JoinSounds();
  m_bCastsShadow = NameCastsShadow(name);
}

CNpc::CNpc(nScript::TableGet& /*args*/) : ScriptableRenderObject3D(std::string(), nullptr, nullptr), CShadowObject(true) {
  D3DXMatrixIdentity(&m_mDrawing);
  JoinSounds();
}

CNpc::CNpc(ScriptableRenderObject3D* parent) : ScriptableRenderObject3D("NPC", nullptr, parent), CShadowObject(true) {
  D3DXMatrixIdentity(&m_mDrawing);
  JoinSounds();
}

CNpc::~CNpc() noexcept(false) {
  // A dying NPC leaves its list, so WorldNPC[name] never reaches it again.
  if (m_bListed && NPCCollector::m_instance != nullptr) NPCCollector::m_instance->RemoveFromList(m_sListName, this);
  if (CTalker* talker = CTalker::Get()) talker->ForgetNpc(this);
  if (m_pControl && C3DControlsManager::IsAlive(m_pControls)) m_pControls->Remove(m_pControl.get());
  LeaveSounds();
  ReleaseCollideObject(m_pCollide, m_pCollisionManager);
  m_pShadow.reset();
  m_pCurrentClip = nullptr;
  m_pCurrentSet = nullptr;
  m_pActionSet.Release();
  m_pTalkSet.Release();
}

void CNpc::JoinList(const std::string& name) {
  if (m_bListed) return;
  NPCCollector::Instance()->AddToList(name, this);
  m_sListName = name;
  m_bListed = true;
}

bool CNpc::NameCastsShadow(const std::string& name) { return name != "saoLiftCabinUp" && name != "saoLiftCabinDown"; }

bool CNpc::IsWithinReach(const D3DXVECTOR3& hero, const D3DXVECTOR3& npc, float talkRadius) {
  const float dx = hero.x - npc.x;
  const float dz = hero.z - npc.z;
  const float reach = talkRadius + PICK_MARGIN;
  return dx * dx + dz * dz <= reach * reach;
}

void CNpc::JoinSounds() {
  NSound::UnitSoundManager* sounds = NSound::UnitSoundManager::Instance();
  if (m_bSoundsRegistered || sounds == nullptr) return;
  sounds->AddUnit(this, true, false);
  m_bSoundsRegistered = true;
}

void CNpc::LeaveSounds() {
  if (!m_bSoundsRegistered) return;
  if (NSound::UnitSoundManager* sounds = NSound::UnitSoundManager::Instance()) sounds->RemoveUnit(this);
  m_bSoundsRegistered = false;
}

void CNpc::AddCollision() {
  NCollisionDetection::CollisionManager* manager = NCollisionDetection::CollisionManager::m_instance;
  if (m_pCollide == nullptr) {
    if (manager == nullptr || !manager->IsInitialised()) return;
    // The object registers itself with the manager.
    m_pCollide = new NCollisionDetection::CollideObject(this, true, NPC_COLLIDE_TYPE, true, false);
    m_pCollisionManager = manager;
    m_bCollisionActive = true;
  } else if (!m_bCollisionActive && manager == m_pCollisionManager && manager != nullptr) {
    manager->AddObject(m_pCollide);
    m_bCollisionActive = true;
  }
}

void CNpc::RemoveCollision() {
  if (!m_bCollisionActive) return;
  NCollisionDetection::CollisionManager* manager = NCollisionDetection::CollisionManager::m_instance;
  if (manager != nullptr && manager == m_pCollisionManager) manager->RemoveObject(m_pCollide);
  m_bCollisionActive = false;
}

// --- Talks and visibility ---------------------------------------------------------------------

bool CNpc::IsActive() const {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || m_sName.empty()) return false;
  const int top = lua_gettop(L);
  nScript::CLuaGate::GetGlobal(L, "Dialog");
  bool callable = false;
  if (lua_istable(L, -1)) {
    nScript::CLuaGate::GetField(L, -1, "IsActive");
    callable = lua_isfunction(L, -1);
  }
  lua_settop(L, top);
  if (!callable) return false;
  const nScript::Table dialog("Dialog");
  nScript::TableGive args;
  args << dialog << m_sName;
  const nScript::TableGet result = dialog.GetFunction("IsActive").CallUnboundWith(args, 1);
  return lua_toboolean(L, result.StackIndex(1)) != 0;
}

void CNpc::SetAlpha(unsigned alpha) {
  CEffect* effect = GetEffect();
  if (effect != nullptr) effect->SetInt("dwTFactor", static_cast<int>((alpha & 0xFFu) << 24));
}

unsigned CNpc::GetFadeFactor() const {
  const auto alpha = static_cast<unsigned>(m_fAlphaStep * static_cast<float>(m_nFadeSteps));
  return (std::min(alpha, 255u) & 0xFFu) << 24;
}

void CNpc::Enable() {
  m_bEnabled = true;
  m_bFadingOut = false;
  SetAlpha(255);
  AddCollision();
  m_bFadeRunning = false;
  m_bFadedOut = false;
  JoinSounds();
}

void CNpc::Disable(float fadeSteps) {
  // A fade needs at least one step (no division by zero, no endless fade).
  const unsigned steps =
      std::isfinite(fadeSteps) && fadeSteps >= 1.0f ? static_cast<unsigned>(std::min(fadeSteps, 1.0e9f)) : 1u;
  m_bFadeRunning = true;
  m_nFadeSteps = steps;
  m_fAlphaStep = 255.0f / static_cast<float>(steps);
  RemoveCollision();
  m_bFadingOut = true;
  LeaveSounds();
}

void CNpc::Talk() {
  if (m_pTalkSet) m_pCurrentSet = m_pTalkSet.Get();
  m_nTalkMode = 1;
}

void CNpc::Action() {
  if (m_pActionSet) m_pCurrentSet = m_pActionSet.Get();
  m_nTalkMode = 0;
}

void CNpc::SetPos(nScript::TableGet& args) {
  const float x = args[1];
  const float z = args[2];
  if (args.m_nCount < 3 || lua_type(nScript::g_pLuaState, args.StackIndex(3)) != LUA_TNUMBER) {
    SetGroundPosition(x, z);
    return;
  }
  m_vPreviousPosition = m_vPosition;
  m_vPosition = D3DXVECTOR3(x, static_cast<float>(args[3]), z);
  m_bPositionDirty = true;
}

int CNpc::GetPos() {
  lua_State* L = nScript::g_pLuaState;
  lua_pushnumber(L, m_vPosition.x);
  lua_pushnumber(L, m_vPosition.z);
  lua_pushnumber(L, m_vPosition.y);
  return 3;
}

void CNpc::OnClick() {
  evNPCInfo info(this);
  s_ClickEvent.Raise(info);
}

void CNpc::OnMouseOver() {
  evNPCInfo info(this);
  s_OverEvent.Raise(info);
}

void CNpc::OnMouseOut() {
  evNPCInfo info(this);
  s_OutEvent.Raise(info);
}

// --- Steps ------------------------------------------------------------------------------------

void CNpc::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  if (m_pCurrentClip != nullptr) m_pCurrentClip->FixedUpdate();
  if (m_pCurrentSet != nullptr) m_pCurrentSet->Update();
  m_fLastAnimProgress = GetAnimProgress();
  StepFade();
  if (m_nTalkMode != 1 && m_pCurrentClip != nullptr && m_pCurrentClip->IsFinished() && m_pActionSet)
    m_pCurrentSet = m_pActionSet.Get();
}

void CNpc::StepFade() {
  if (m_bFadeRunning && m_nFadeSteps > 0 && --m_nFadeSteps == 0) {
    m_bFadedOut = true;
    m_bFadeRunning = false;
  }
}

void CNpc::Update(float elapsedMs) {
  if (!m_bEnabled) return;
  CRenderObject3D::Update(elapsedMs);
  if (m_pShadow) m_pShadow->Update(elapsedMs);
  if (m_pEditorBox) m_pEditorBox->Update(elapsedMs);
  if (m_bFadedOut) {
    // Faded out: disabled until Enable.
    m_bEnabled = false;
    m_bFadingOut = false;
    RemoveCollision();
    m_bFadedOut = false;
  }
  m_bInFrustum = ClipBoxVisible();
  if (m_bFadeRunning && m_nFadeSteps > 0) {
    CEffect* effect = GetEffect();
    if (effect != nullptr) effect->SetInt("dwTFactor", static_cast<int>(GetFadeFactor()));
  }
}

bool CNpc::ClipBoxVisible() const { return s_pFrustum != nullptr && s_pFrustum->IsBoxVisible(m_WorldBox); }

int CNpc::LodLevel() const { return CalcLodFactor(m_vPosition, BoxExtents(m_ClipBox), m_vScale); }

void CNpc::OnLostDevice() {
  if (m_pShadow) m_pShadow->OnLostDevice();
}

void CNpc::OnResetDevice() {
  if (m_pShadow) m_pShadow->OnResetDevice();
}

// --- Drawing ----------------------------------------------------------------------------------

void CNpc::Render() {
  if (m_bEnabled && m_bInFrustum && m_pCurrentClip != nullptr) {
    const int level = LodLevel();
    if (level < LOD_HIDDEN) {
      SetWorldTransform();
      m_pCurrentClip->SetEffect(GetEffect());
      m_pCurrentClip->DrawMeshPasses(level);
    }
  }
  // The offer is asked every draw: the scripts may change it at any time.
  if (m_bSignAllowed && m_bEnabled && !m_bFadingOut && IsActive()) {
    if (SignOnNPC* sign = SignOnNPC::Instance()) sign->RenderOver(this);
  }
}

void CNpc::RenderShadow() {
  if (m_bEnabled && !m_bFadingOut && m_bCastsShadow && m_bInFrustum && m_pShadow && m_pCurrentClip != nullptr &&
      LodLevel() < LOD_HIDDEN)
    m_pShadow->Render();
}

void CNpc::RenderReflection() {
  if (!m_bEnabled || m_pCurrentClip == nullptr || s_pCamera == nullptr) return;
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTransform(D3DTS_WORLD, &m_mDrawing);
  s_pCurrentWorldMatrix = &m_mDrawing;
  const float dx = m_vPosition.x - s_pCamera->m_vPosition.x;
  const float dz = m_vPosition.z - s_pCamera->m_vPosition.z;
  if (dx * dx + dz * dz < NEAR_DRAW_D2 && ClipBoxVisible()) {
    m_pCurrentClip->SetEffect(GetEffect());
    m_pCurrentClip->DrawMeshPasses(LOD_REFLECTION);
  }
}

void CNpc::RenderHierarchy(bool onGround, int /*pass*/) {
  if (!onGround || !m_bEnabled) return;
  PushTransform(onGround);
  if (s_pMatrixStack != nullptr) {
    m_mDrawing = *s_pMatrixStack->GetTop();
    // As a house's child the own world matrix is relative to the house: the box that the
    // frustum is asked about is where the figure is drawn.
    for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&m_WorldBox[i], &m_ClipBox[i], &m_mDrawing);
  }
  if (m_pEditorBox) m_pEditorBox->RenderForOwner();
  if (m_pCurrentClip != nullptr && s_pCamera != nullptr) {
    const float dx = m_mDrawing._41 - s_pCamera->m_vPosition.x;
    const float dz = m_mDrawing._43 - s_pCamera->m_vPosition.z;
    if (dx * dx + dz * dz < NEAR_DRAW_D2 && ClipBoxVisible()) {
      m_pCurrentClip->SetEffect(GetEffect());
      const D3DXVECTOR3 at(m_mDrawing._41, 0.0f, m_mDrawing._43);
      if (CalcLodFactor(at, BoxExtents(m_ClipBox), m_vScale) < LOD_REFLECTION)
        m_pCurrentClip->DrawMeshPasses(LOD_REFLECTION);
    }
  }
  PopTransform();
}

bool CNpc::IsPickable() { return m_bEnabled && ClipBoxVisible(); }

bool CNpc::HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  if (m_bFadingOut || !m_bEnabled || !CHero::Exists()) return false;
  if (!IsWithinReach(CHero::Instance()->m_vPosition, m_vPosition, m_fTalkRadius) || !IsPickable()) return false;
  CBaseMeshObject3D* model = m_pCurrentClip != nullptr ? m_pCurrentClip->GetMesh() : nullptr;
  if (model == nullptr || !model->PickBox(origin, direction, m_WorldBox)) return false;
  return model->IntersectRay(origin, direction, m_mWorld, m_pCurrentClip->GetCurrentFrame());
}

// --- Placement --------------------------------------------------------------------------------

void CNpc::PlaceByMatrix(const D3DXMATRIX& placement) {
  D3DXMATRIX world;
  D3DXMatrixMultiply(&world, &m_mWorld, &placement);
  m_vPosition.x = world._41;
  m_vPosition.z = world._43;
  m_vPosition.y = iHeightMap::GetTerrainHeight(world._41, world._43) + m_vPosition.y;
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&m_WorldBox[i], &m_ClipBox[i], &world);
  const D3DXVECTOR3 forward(0.0f, 0.0f, 1.0f);
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, &forward, &world);
  float yaw = std::atan2(turned.x, turned.z) * NPC_DEGREES;
  if (yaw < 0.0f) yaw += 360.0f;
  m_vRotation.y = yaw;
  m_bPositionDirty = m_bRotationDirty = true;
  UpdateTransform();
}

void CNpc::ComposeNpcWorld() {
  ScriptableRenderObject3D::ComposeWorld();
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&m_WorldBox[i], &m_ClipBox[i], &m_mWorld);
  if (m_pEditorBox) m_pEditorBox->TransformCorners();
  if (m_pCollide != nullptr) m_pCollide->SyncPosition();
}

void CNpc::ApplyRotation() {
  ScriptableRenderObject3D::ApplyRotation();
  if (IsBound(m_EditorTable)) m_EditorTable.SetNumber(3, m_vRotation.y);
}

void CNpc::LoadEffect(const std::string& name) {
  if (IsBound(m_EditorTable)) m_EditorTable.SetString(4, name.c_str());
  LoadEffect(name, true);
}

// --- Queries ----------------------------------------------------------------------------------

float CNpc::GetRadius() {
  const D3DXVECTOR3 size = BoxExtents(m_WorldBox);
  return 0.5f * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z);
}

// The editor box's own height, in the figure's units: the scale of 2 is not in it, so that the
// sign stands twice this (the drawn figure's height) and a half over the feet.
float CNpc::GetHeight() { return BoxExtents(m_ClipBox).y; }

float CNpc::GetAnimProgress() {
  if (m_pCurrentClip == nullptr) return 0.0f;
  const int count = m_pCurrentClip->GetMeshFrameCount();
  return count > 0 ? static_cast<float>(m_pCurrentClip->GetCurrentFrame()) / static_cast<float>(count) : 0.0f;
}

float CNpc::GetAnimDuration() {
  return m_pCurrentClip != nullptr
             ? m_pCurrentClip->GetFrameTime() * static_cast<float>(m_pCurrentClip->GetMeshFrameCount())
             : 0.0f;
}

const std::string& CNpc::GetAnimName() {
  if (m_pCurrentClip == nullptr || (CWorldLevel::GetCurrent() != nullptr && CWorldLevel::GetCurrent()->IsInBattle()))
    return CRenderObject3D::GetAnimName();
  return m_pCurrentClip->GetName();
}

float CNpc::GetAnimFrameTime() { return m_pCurrentClip != nullptr ? m_pCurrentClip->GetFrameTime() : 0.0f; }
