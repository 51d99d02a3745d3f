#include "world/Hero.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/ContentInt.h"
#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/Collector.h"
#include "core/GameException.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "gui/Message.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "mesh/UnitShadow.h"
#include "platform/D3D9Device.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "render/iHeightMap.h"
#include "render/CameraInterpolator.h"
#include "render/RenderDevice.h"
#include "render/TextManager.h"
#include "script/LuaGate.h"
#include "script/Table.h"
#include "script/VM.h"
#include "sound/UnitSoundManager.h"
#include "terrain/Continent.h"
#include "world/CalcLodFactor.h"

using NCollisionDetection::CollideObject;
using NCollisionDetection::CollisionManager;

namespace {

// The global table of the name, when it is one.
bool HeroGlobalTable(const char* name, nScript::Table& out) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return false;
  nScript::CLuaGate::GetGlobal(L, name);
  const bool isTable = lua_istable(L, -1);
  if (isTable) out = nScript::Table(-1);
  lua_pop(L, 1);
  return isTable;
}

// The town-gate message is shown on the first entry into a town in the program's run.
bool g_bTownMessageShown = false;

}  // namespace

CHero* CHero::Instance() {
  if (s_pInstance == nullptr) throw CGameException("CHero еще не создан", "Hero", 61);
  return s_pInstance;
}

const char* CHero::TypeName(E_HERO_TYPE type) {
  switch (type) {
    case Warrior: return "Warrior";
    case Mage: return "Mage";
    case Valkyr: return "Valkyr";
  }
  return "";
}

CHero::CHero(const std::string& name, CCollector* collector) : CRenderObject3D(name, collector), CShadowObject(false) {
  Construct();
}

CHero::CHero(lua_State* /*L*/, CCollector* collector)
    : CRenderObject3D("WorldUnit", collector), CShadowObject(false) {
  Construct();
  if (collector != nullptr) collector->DetachObject(this);
}

void CHero::Construct() {
  if (s_pInstance != nullptr) throw CGameException("CHero нельзя создавать больше одного раза!", "Hero", 57);
  s_pInstance = this;
  m_nGold = START_GOLD;
  m_nLeaderExp = 100;
  m_nMageExp = 123;
  D3DCAPS9 caps{};
  m_bReflectionAllowed = g_pD3DDevice != nullptr && g_pD3DDevice->GetDeviceCaps(&caps) == D3D_OK &&
                         caps.MaxUserClipPlanes > 1;
}

CHero::~CHero() noexcept(false) {
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance()) units->RemoveUnit(this);
  for (const ST_TOWN_OUTLINE& outline : m_TownOutlines) delete outline.m_pObject;
  for (const ST_TOWN_OUTLINE& obstacle : m_TownObstacles) delete obstacle.m_pObject;
  for (CRenderObject3D* anchor : m_Anchors) delete anchor;
  if (CollisionManager* manager = CSingleton<CollisionManager>::m_instance) {
    if (manager->GetHeroObject() == m_pCollide) manager->SetHeroObject(nullptr);
  }
  delete m_pCollide;
  delete m_pShadow;
  if (s_pInstance == this) s_pInstance = nullptr;
  m_pCurrentSet = nullptr;
  m_pCurrentClip = nullptr;
  for (CRefPtr<StackAnim>& set : m_ClipSets) set = nullptr;
}

void CHero::Init(int level, E_HERO_TYPE type, bool loading, CContinent* continent) {
  m_pContinent = continent;
  m_nLevel = level;
  // Without a device (tools, logic tests) the hero has no effect and casts no shadow.
  if (g_pD3DDevice != nullptr) LoadEffect("Creature", false);
  ApplyClass(type);
  const nScript::Table entry = nScript::Table("Hero").GetTable(m_sName.c_str());
  nScript::Table("Hero").GetTable("Inventory").GetFunction("Init").CallUnbound(0);

  nScript::Table serialize;
  const bool hasSerialize = HeroGlobalTable("Serialize", serialize);
  if (hasSerialize && serialize.GetType("HeroInfoChangeCont") == LUA_TTABLE) {
    const nScript::Table arrival = serialize.GetTable("HeroInfoChangeCont");
    nScript::Table conditions;
    if (HeroGlobalTable("Conditions", conditions)) conditions.SetBool("heroInTown", arrival.GetBool("inTown"));
    SetGroundPosition(arrival.GetNumber("x"), arrival.GetNumber("z"));
    m_vRotation.y = arrival.GetNumber("rot");
    m_bChangeContinent = true;
    serialize.SetNil("HeroInfoChangeCont");
  } else {
    const nScript::Table start = entry.GetTable("Start");
    SetGroundPosition(start.GetNumber("x"), start.GetNumber("z"));
    m_vRotation.y = start.GetNumber("rot");
    m_bChangeContinent = false;
  }
  m_bRotationDirty = true;

  const nScript::Table start = entry.GetTable("Start");
  UpdateNow();
  FollowWithCamera();
  if (CCamera* camera = CSingleton<CCamera>::m_instance) camera->UpdateNow();
  const bool resumed = loading || (hasSerialize && serialize.GetType("Camera") == LUA_TTABLE);
  ApplyCameraPreset(start.GetString(resumed ? "to" : "preset"));
  if (!resumed) {
    if (CameraInterpolator* interpolator = CSingleton<CameraInterpolator>::m_instance)
      interpolator->StartTarget(start.GetString("to"), 0.0f, false);
  }

  m_nMotionState = 1;
  SetGroundPosition(m_vPosition.x, m_vPosition.z);
  m_pInput = CSingleton<CInput>::m_instance;
  m_pShadow = CUnitShadow::ForFigure(&m_pCurrentClip, this).release();

  CollisionManager* collisions = CSingleton<CollisionManager>::m_instance;
  delete m_pCollide;
  m_pCollide = new CollideObject(this, false, 1, collisions != nullptr, false);
  m_pCollide->SetRadius(GetRadius());
  if (collisions != nullptr) collisions->SetHeroObject(m_pCollide);

  m_fAnimSpeed = 1.0f;
  Hide();
  m_bCameraFollow = true;
  m_fLastRootShiftZ = 0.0f;
  m_vLeftPoint = m_vPosition + D3DXVECTOR3(-1.0f, 0.0f, 0.0f);
  m_vBackPoint = m_vPosition + D3DXVECTOR3(0.0f, 0.0f, -1.0f);

  const nScript::Table input("Input");
  SetMoveKeys(CInput::KeyNameToCode(input.GetString("HeroForward")), CInput::KeyNameToCode(input.GetString("HeroBack")),
              CInput::KeyNameToCode(input.GetString("HeroLeft")), CInput::KeyNameToCode(input.GetString("HeroRight")));

  m_nGold = START_GOLD;
  m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_bScaleDirty = true;
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance()) units->AddUnit(this, false, true);
}

void CHero::ApplyClass(E_HERO_TYPE type) {
  m_eType = type;
  m_sName = TypeName(type);
  const nScript::Table entry = nScript::Table("Hero").GetTable(m_sName.c_str());
  const std::string at = "Hero." + m_sName + ".";
  m_nLeaderExp = static_cast<unsigned>(
      ContentInt(entry.GetNumber("beginBattleExp", 0.0f), 0, INT_MAX, "Hero", at + "beginBattleExp"));
  m_nMageExp =
      static_cast<unsigned>(ContentInt(entry.GetNumber("beginMagicExp", 0.0f), 0, INT_MAX, "Hero", at + "beginMagicExp"));
  SetSkin(entry.GetString("BaseSkin"));
  m_AngleIncrLeft.clear();
  m_AngleIncrRight.clear();
  const nScript::Table left = entry.GetTable("AngleIncrLeft");
  for (int i = 1, n = left.GetSize(); i <= n; ++i) m_AngleIncrLeft.push_back(-left.GetNumber(i));
  const nScript::Table right = entry.GetTable("AngleIncrRight");
  for (int i = 1, n = right.GetSize(); i <= n; ++i) m_AngleIncrRight.push_back(-right.GetNumber(i));
}

void CHero::SetSkin(const std::string& skin) {
  const nScript::Table entry = nScript::Table("Hero").GetTable(m_sName.c_str());
  const nScript::Table animation = entry.GetTable("Skins").GetTable(skin.c_str()).GetTable("Animation");
  // Every set is built before any is replaced: a skin that fails half-way (a missing clip
  // list) leaves the hero with the sets he had.
  std::array<CRefPtr<StackAnim>, CS_COUNT> sets;
  for (int clip = 0; clip < CS_COUNT; ++clip)
    sets[clip] = CRefPtr<StackAnim>(
        new StackAnim(animation.GetTable(CLIP_NAMES[clip]), "Creature", &m_pCurrentClip, std::string()));
  // The clip playing belongs to an old set.
  m_pCurrentSet = nullptr;
  m_pCurrentClip = nullptr;
  m_ClipSets = sets;
  m_pCurrentSet = m_ClipSets[CS_WAIT].Get();
  m_pCurrentSet->Next(true);
  entry.SetString("CurSkin", skin.c_str());
  if (m_pCollide != nullptr) m_pCollide->SetRadius(GetRadius());
}

void CHero::SetClipSet(E_CLIP_SET clip, StackAnim* set) {
  if (m_pCurrentSet == m_ClipSets[clip].Get()) m_pCurrentSet = nullptr;
  m_ClipSets[clip] = set;
  if (clip == CS_WAIT && set != nullptr) {
    m_pCurrentSet = set;
    set->Next(true);
  }
}

void CHero::SetMoveKeys(std::uint8_t forward, std::uint8_t back, std::uint8_t left, std::uint8_t right) {
  m_MoveKeys = {forward, back, left, right};
}

void CHero::MakeCurrent(E_CLIP_SET clip) {
  StackAnim* set = m_ClipSets[clip].Get();
  if (set == nullptr || set == m_pCurrentSet) return;
  m_pCurrentSet = set;
  set->Next(false);
}

void CHero::PlayMove() {
  if (m_nMotionState != 2) {
    m_pCurrentSet = nullptr;  // restarted even when it runs already
    MakeCurrent(CS_MOVE);
  }
  m_bWalking = true;
}

void CHero::PlayWait() {
  if (m_nMotionState != 2) {
    m_pCurrentSet = nullptr;
    MakeCurrent(CS_WAIT);
  }
  m_bWalking = false;
}

bool CHero::IsKeyDown(std::uint8_t code) const {
  const CInput* input = m_pInput != nullptr ? m_pInput : CSingleton<CInput>::m_instance;
  return input != nullptr && (input->m_KeyState[code] & 0x80) != 0;
}

int CHero::ReadMoveKeys() {
  const bool forward = IsKeyDown(m_MoveKeys[0]);
  const bool back = IsKeyDown(m_MoveKeys[1]);
  const bool left = IsKeyDown(m_MoveKeys[2]);
  const bool right = IsKeyDown(m_MoveKeys[3]);
  int code = DIR_NONE;
  if (forward && left) code = DIR_FORWARD_LEFT;
  else if (forward && right) code = DIR_FORWARD_RIGHT;
  else if (back && left) code = DIR_BACK_LEFT;
  else if (back && right) code = DIR_BACK_RIGHT;
  else if (forward) code = DIR_FORWARD;
  else if (left) code = DIR_LEFT;
  else if (right) code = DIR_RIGHT;
  else if (back) code = DIR_BACK;
  m_fStep = code != DIR_NONE ? MOVE_STEP_MS : WAIT_STEP_MS;
  return code;
}

bool CHero::HeadingFor(int code, float cameraYaw, float& heading, E_CLIP_SET& clip) {
  struct ST_HEADING {
    int m_nCode;
    E_CLIP_SET m_eClip;
    float m_fOffset;  // added to 180 - camera yaw
  };
  static constexpr ST_HEADING HEADINGS[] = {
      {DIR_FORWARD, CS_MOVE, 0.0f},          {DIR_BACK, CS_WALK_BACK, 0.0f},
      {DIR_LEFT, CS_MOVE, -90.0f},           {DIR_RIGHT, CS_MOVE, 90.0f},
      {DIR_FORWARD_LEFT, CS_MOVE, -45.0f},   {DIR_FORWARD_RIGHT, CS_MOVE, 45.0f},
      {DIR_BACK_LEFT, CS_WALK_BACK, 45.0f},  {DIR_BACK_RIGHT, CS_WALK_BACK, -45.0f},
  };
  for (const ST_HEADING& h : HEADINGS) {
    if (h.m_nCode != code) continue;
    heading = 180.0f - cameraYaw + h.m_fOffset;
    clip = h.m_eClip;
    return true;
  }
  return false;
}

void CHero::FollowWithCamera() {
  // In the editor the camera belongs to the editor (its jump to the selection, the look down
  // and the camera keys): the hero does not pull it back to himself.
  if (!m_bCameraFollow || IsWorldEditorEnabled()) return;
  if (CCamera* camera = CSingleton<CCamera>::m_instance) {
    camera->SetTargetX(m_vPosition.x);
    camera->SetTargetZ(m_vPosition.z);
  }
}

void CHero::ApplyCameraPreset(const std::string& name) {
  CCamera* camera = CSingleton<CCamera>::m_instance;
  if (camera == nullptr) return;
  const nScript::Table preset = nScript::Table("Camera").GetTable("Presets").GetTable(name.c_str());
  camera->m_fDistance = preset.GetNumber("dist");
  camera->SetTargetY(preset.GetNumber("targetY"));
  camera->GetRotation()->x = preset.GetNumber("angleX");
  camera->SetYaw(180.0f - m_vRotation.y - preset.GetNumber("angleY"));
  camera->UpdateNow();
}

void CHero::Update(float elapsedMs) {
  FollowWithCamera();
  if (!IsVisible()) return;
  const int code = ReadMoveKeys();
  float heading = 0.0f;
  E_CLIP_SET clip = CS_WAIT;
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  if (HeadingFor(code, camera != nullptr ? camera->m_vRotation.y : 0.0f, heading, clip)) {
    RotateTo(heading, 8);
    MakeCurrent(clip);
  } else if (!m_bWalking) {
    MakeCurrent(CS_WAIT);
  }
  CRenderObject3D::Update(elapsedMs * m_fAnimSpeed);
  m_bInTown = CheckInTown();
}

void CHero::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  const D3DXVECTOR3 remembered = m_vPosition;
  if (m_pCurrentSet != nullptr) m_pCurrentSet->Update();
  if (m_pCurrentClip != nullptr) m_pCurrentClip->FixedUpdate();
  m_fLastAnimProgress = GetAnimProgress();
  if (m_pCurrentClip != nullptr) {
    const D3DXVECTOR2 shift = m_pCurrentClip->GetShift(m_vRotation.y);
    MoveOnGround(shift.x * 2.0f, shift.y * 2.0f);
    m_fLastRootShiftZ = m_pCurrentClip->GetShiftZ();
    if (m_vPosition.y < LOWEST_GROUND) {
      m_vPreviousPosition = m_vPosition;
      m_vPosition = remembered;
      m_bPositionDirty = true;
    }
  }
  if (m_pCollide != nullptr) {
    if (CollisionManager* collisions = CSingleton<CollisionManager>::m_instance) collisions->ResolveHero(m_pCollide);
  }
  FollowWithCamera();
}

bool CHero::CheckInTown() {
  const D3DXVECTOR3 point(m_vPosition.x, 0.0f, m_vPosition.z);
  for (const ST_TOWN_OUTLINE& outline : m_TownOutlines) {
    if (!outline.m_pObject->ContainsPoint(point)) continue;
    m_sTownName = outline.m_sTown;
    // Shown where the scene draws its texts; without one (tools, tests) it waits for one.
    if (!g_bTownMessageShown && CTextManager::GetCurrent() != nullptr) {
      g_bTownMessageShown = true;
      new CMessage(20.0f, "Your army will wait for you at the town gate.", "fCenturyGothic", '|', "colorWhiteBlue.tga",
                   CMessage::DEFAULT_FADE);
    }
    return true;
  }
  return false;
}

void CHero::RemoveTown(const std::string& townName) {
  for (std::vector<ST_TOWN_OUTLINE>* list : {&m_TownOutlines, &m_TownObstacles}) {
    for (auto it = list->begin(); it != list->end();) {
      if (it->m_sTown != townName) {
        ++it;
        continue;
      }
      const iCollideOwner* anchor = it->m_pObject->GetOwner();
      delete it->m_pObject;
      it = list->erase(it);
      const auto own = std::find_if(m_Anchors.begin(), m_Anchors.end(),
                                    [anchor](CRenderObject3D* a) { return static_cast<iCollideOwner*>(a) == anchor; });
      if (own != m_Anchors.end()) {
        delete *own;
        m_Anchors.erase(own);
      }
    }
  }
  if (m_sTownName == townName) {
    m_bInTown = false;
    m_sTownName.clear();
  }
}

const D3DXVECTOR3* CHero::IdleBox() const {
  const StackAnim* idle = m_ClipSets[CS_WAIT].Get();
  if (idle == nullptr || idle->GetEntries().empty()) return nullptr;
  return idle->GetEntries().front().m_pAnimation->GetBoxCorners();
}

float CHero::GetRadius() {
  const D3DXVECTOR3* box = IdleBox();
  if (box == nullptr) return 0.0f;
  const D3DXVECTOR3 diagonal = box[3] - box[0];
  return D3DXVec3Length(&diagonal) * 0.5f;
}

float CHero::GetAnimProgress() {
  if (m_pCurrentClip == nullptr) return 0.0f;
  const int frames = m_pCurrentClip->GetMeshFrameCount();
  return frames > 0 ? static_cast<float>(m_pCurrentClip->GetMesh()->m_nCurrentFrame) / static_cast<float>(frames) : 0.0f;
}

float CHero::GetAnimDuration() { return m_pCurrentClip != nullptr ? m_pCurrentClip->GetDuration() : 0.0f; }

const std::string& CHero::GetAnimName() {
  return m_pCurrentClip != nullptr ? m_pCurrentClip->m_sName : CRenderObject3D::GetAnimName();
}

float CHero::GetAnimFrameTime() { return m_pCurrentClip != nullptr ? m_pCurrentClip->GetFrameTime() : 0.0f; }

void CHero::ComposeWorld() {
  CRenderObject3D::ComposeWorld();
  D3DXMATRIX turn;
  D3DXMatrixMultiply(&turn, &m_mScale, &m_mRotation);
  const D3DXVECTOR3 left(-1.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 back(0.0f, 0.0f, -1.0f);
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, &left, &turn);
  m_vLeftPoint = m_vPosition + turned;
  D3DXVec3TransformNormal(&turned, &back, &turn);
  m_vBackPoint = m_vPosition + turned;
}

void CHero::Render() {
  if (!IsVisible() || m_pCurrentClip == nullptr) return;
  SetWorldTransform();
  D3DXVECTOR3 extents(0, 0, 0);
  if (const D3DXVECTOR3* box = IdleBox()) {
    D3DXVECTOR3 low = box[0], high = box[0];
    for (int i = 1; i < 8; ++i) {
      D3DXVec3Minimize(&low, &low, &box[i]);
      D3DXVec3Maximize(&high, &high, &box[i]);
    }
    extents = high - low;
  }
  m_pCurrentClip->DrawMeshPasses(CalcLodFactor(m_vPosition, extents, m_vScale));
}

void CHero::RenderReflection() {
  if (!m_bReflectionAllowed || !IsVisible() || m_pCurrentClip == nullptr || g_pD3DDevice == nullptr) return;
  SetWorldTransform();
  // Two planes through corners of the map at height 0: both are the ground plane y = 0, so
  // only what lies above the water's surface is mirrored.
  float minX = 0.0f, maxX = 1.0f, minZ = 0.0f, maxZ = 1.0f;
  iHeightMap::GetMapExtent(minX, maxX, minZ, maxZ);
  const D3DXVECTOR3 a(minX, 0.0f, minZ), b(maxX, 0.0f, minZ), c(minX, 0.0f, maxZ), d(maxX, 0.0f, maxZ);
  D3DXPLANE first, second;
  D3DXPlaneFromPoints(&first, &a, &c, &b);
  D3DXPlaneFromPoints(&second, &b, &c, &d);
  g_pD3DDevice->SetClipPlane(0, &first.a);
  g_pD3DDevice->SetClipPlane(1, &second.a);
  g_pD3DDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 3);
  m_pCurrentClip->DrawMeshPasses(100);
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &m_mWorld);
  g_pD3DDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}

void CHero::RenderShadow() {
  if (IsVisible() && m_pShadow != nullptr) m_pShadow->Render();
}

void CHero::OnLostDevice() {
  if (m_pShadow != nullptr) m_pShadow->OnLostDevice();
}

void CHero::OnResetDevice() {
  if (m_pShadow != nullptr) m_pShadow->OnResetDevice();
}

bool CHero::DistributeExperience(unsigned amount) {
  const auto share = [amount](float part) { return static_cast<unsigned>(static_cast<float>(amount) * part + 0.5f); };
  switch (m_eType) {
    case Warrior:
      m_nLeaderExp += share(0.6f);
      m_nMageExp += amount - share(0.6f);
      break;
    case Mage:
      m_nMageExp += share(0.6f);
      m_nLeaderExp += amount - share(0.6f);
      break;
    case Valkyr:
      m_nMageExp += share(0.5f);
      m_nLeaderExp += amount - share(0.5f);
      break;
  }
  return true;
}
