#include "world/WorldUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/GameException.h"
#include "core/UtilityFunctions.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/CreateMeshObject.h"
#include "mesh/LoopAnimation.h"
#include "platform/CRuntime.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "render/EffectManager.h"
#include "render/Frustum.h"
#include "render/RenderDevice.h"
#include "render/iHeightMap.h"
#include "script/LuaArrayRecords.h"
#include "script/Table.h"
#include "sound/UnitSoundManager.h"
#include "world/CalcLodFactor.h"
#include "world/EnemyArmy.h"
#include "world/FiniteArgument.h"
#include "world/Hero.h"
#include "world/ReleaseCollideObject.h"

namespace {

constexpr float WORLD_UNIT_DEGREES = 57.29578f;
constexpr float WORLD_UNIT_RADIANS = 0.0174533f;
constexpr int WORLD_UNIT_MESH_FLAGS = 11;

// The yaw (degrees, [0, 360)) of the x/z vector (dx, dz): atan2(dx, dz).
float WorldUnitYaw(float dx, float dz) {
  float angle = std::atan2(dx, dz);
  if (angle < 0.0f) angle += 6.2831855f;
  float degrees = angle * WORLD_UNIT_DEGREES;
  NormalizeAngle360(&degrees);
  return degrees;
}

const D3DXVECTOR3& WorldUnitHeroPosition() { return CHero::Instance()->m_vPosition; }

}  // namespace

// --- Life cycle -------------------------------------------------------------------------------

CWorldUnit::CWorldUnit(nScript::TableGet& args)
    : CRenderObject3D("WorldUnit", nullptr), CShadowObject(true) {
  m_sName = args.GetString(1);
  Construct();
}

CWorldUnit::CWorldUnit(const std::string& name) : CRenderObject3D("WorldUnit", nullptr), CShadowObject(true) {
  m_sName = name;
  Construct();
}

void CWorldUnit::Construct() {
  if (s_nLiveUnits++ == 0) {
    EffectManager* effects = EffectManager::m_instance;
    if (effects != nullptr) {
      s_pCreatureEffect = effects->GetShared("creature");
      s_pStandardEffect = effects->GetShared("standard");
    }
  }
  m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_bScaleDirty = true;
  JoinSounds();
}

CWorldUnit::~CWorldUnit() noexcept(false) {
  if (m_pArmy != nullptr) m_pArmy->ForgetUnit(this);
  LeaveSounds();
  if (--s_nLiveUnits == 0) {
    // The effects go back to the manager that gave them, if it still exists.
    if (EffectManager::m_instance != nullptr) {
      if (s_pCreatureEffect != nullptr) s_pCreatureEffect->Release();
      if (s_pStandardEffect != nullptr) s_pStandardEffect->Release();
    }
    s_pCreatureEffect = nullptr;
    s_pStandardEffect = nullptr;
  }
  ReleaseAllSets();
  ReleaseCollideObject(m_pCollide, m_pCollisionManager);
  m_pStandard.Release();
}

void CWorldUnit::JoinSounds() {
  NSound::UnitSoundManager* sounds = NSound::UnitSoundManager::Instance();
  if (m_bInSounds || sounds == nullptr) return;
  sounds->AddUnit(this, false, false);
  m_bInSounds = true;
}

void CWorldUnit::LeaveSounds() {
  NSound::UnitSoundManager* sounds = NSound::UnitSoundManager::Instance();
  if (!m_bInSounds) return;
  if (sounds != nullptr) sounds->RemoveUnit(this);
  m_bInSounds = false;
}

CUpdateObject* CWorldUnit::Detach() {
  LeaveSounds();
  return CRenderObject3D::Detach();
}

// --- Clip sets --------------------------------------------------------------------------------

StackAnim* CWorldUnit::FindAnimSet(const std::string& name) const {
  const auto found = m_Sets.find(name);
  return found != m_Sets.end() ? found->second.Get() : nullptr;
}

void CWorldUnit::ForgetClipsOf(StackAnim* set) {
  if (set == nullptr) return;
  // The current clip lives in the set: once the set goes, the slot must not point there.
  if (m_pCurrentClip != nullptr && set->Contains(m_pCurrentClip)) m_pCurrentClip = nullptr;
  if (m_pCurrentSet == set) {
    m_pCurrentSet = nullptr;
    m_sCurrentSetName.clear();
  }
}

void CWorldUnit::SetAnimSet(const std::string& name, StackAnim* set) {
  CRefPtr<StackAnim> keep(set);
  auto& slot = m_Sets[name];
  if (slot.Get() != set) ForgetClipsOf(slot.Get());
  slot = set;
}

StackAnim* CWorldUnit::CreateAnimSet(const std::string& name) {
  StackAnim* set = new StackAnim(&m_pCurrentClip);
  SetAnimSet(name, set);
  return set;
}

void CWorldUnit::ReleaseAllSets() {
  for (auto& entry : m_Sets) ForgetClipsOf(entry.second.Get());
  m_Sets.clear();
  m_pCurrentClip = nullptr;
  m_pCurrentSet = nullptr;
}

void CWorldUnit::PlayAnimByName(const std::string& name, bool keepRunning, bool randomStart) {
  if (name != m_sCurrentSetName || m_pCurrentSet == nullptr) {
    StackAnim* set = FindAnimSet(name);
    if (set == nullptr) throw CGameException("Нет такого типа анимации - " + name, "WorldUnit", 420);
    m_sCurrentSetName = name;
    m_pCurrentSet = set;
    // Without a clip there is nothing to keep running.
    if (m_bFirstPlay || !keepRunning || m_pCurrentClip == nullptr) set->Next(randomStart);
    m_bFirstPlay = false;
  }
  if (!m_bBoxTaken && m_pCurrentClip != nullptr) TakeBox();
}

void CWorldUnit::TakeBox() {
  const D3DXVECTOR3* corners = m_pCurrentClip->GetBoxCorners();
  if (corners != nullptr) std::copy(corners, corners + 8, m_ClipBox);
  NCollisionDetection::CollisionManager* manager = NCollisionDetection::CollisionManager::m_instance;
  if (manager != nullptr && manager->IsInitialised()) {
    m_pCollide = new NCollisionDetection::CollideObject(this, false, 0, true, false);
    m_pCollisionManager = manager;
  }
  m_fWidth = 2.0f * (m_ClipBox[2].x - m_ClipBox[0].x);
  m_fDepth = 2.0f * (m_ClipBox[1].z - m_ClipBox[0].z);
  m_fHeight = 2.0f * (m_ClipBox[4].y - m_ClipBox[0].y);
  m_bBoxTaken = true;
}

// --- Commands ---------------------------------------------------------------------------------

void CWorldUnit::Stop() {
  if (m_bDead) return;
  m_bStopped = true;
  PlayAnimByName("Stop", true, false);
}

void CWorldUnit::Wander() {
  if (m_bStopped) {
    m_bStopped = false;
    PlayAnimByName("MoveWorld", true, false);
  }
  if (m_pArmy != nullptr) {
    const float distance = static_cast<float>(CrtRand()) / 32767.0f * m_pArmy->GetRadius();
    const float angle = static_cast<float>(CrtRand()) / 32767.0f * 6.283186f;
    m_vTarget = D3DXVECTOR2(m_pArmy->GetX() + std::cos(angle) * distance, m_pArmy->GetZ() + std::sin(angle) * distance);
  } else {
    m_vTarget = D3DXVECTOR2(m_vPosition.x, m_vPosition.z);
  }
  m_nState = US_MOVE_TO_POINT;
}

float CWorldUnit::DistanceTo(CRenderObject3D* object) {
  if (object == nullptr) throw CGameException("В CWorldUnit::Distance передали 0-ой указатель", "WorldUnit", 613);
  const D3DXVECTOR3* p = object->GetPosition();
  const float dx = m_vPosition.x - p->x;
  const float dz = m_vPosition.z - p->z;
  return dx * dx + dz * dz;
}

void CWorldUnit::SetTargetObject(CRenderObject3D* object) {
  m_pTargetObject = object;
  m_nState = US_MOVE_TO_OBJECT;
}

// --- Steps and drawing ------------------------------------------------------------------------

void CWorldUnit::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  if (m_pStandard) m_pStandard->Update(elapsedMs);
}

void CWorldUnit::FixedUpdate() {
  if (m_bDead) return;
  m_fLastAnimProgress = GetAnimProgress();
  CRenderObject3D::FixedUpdate();
  if (m_bStopped) {
    const D3DXVECTOR3& hero = WorldUnitHeroPosition();
    RotateTo(WorldUnitYaw(m_vPosition.x - hero.x, m_vPosition.z - hero.z), TURN_STEPS);
  } else {
    const float dx = m_vPosition.x - m_vTarget.x;
    const float dz = m_vPosition.z - m_vTarget.y;
    if (dx * dx + dz * dz < m_fStopDistanceSq) {
      Wander();
    } else if (m_pArmy != nullptr && m_pArmy->DistanceSq(m_vPosition) > m_pArmy->GetRadius() * m_pArmy->GetRadius()) {
      Wander();
    } else {
      RotateTo(WorldUnitYaw(dx, dz), TURN_STEPS);
    }
  }
  if (m_pCurrentClip != nullptr) {
    const D3DXVECTOR2 shift = m_pCurrentClip->GetShift(m_vRotation.y) * m_fSpeedFactor;
    MoveOnGround(shift.x, shift.y);
    m_pCurrentClip->FixedUpdate();
  }
  if (m_pCurrentSet != nullptr) m_pCurrentSet->Update();
  // A manager cleared since the object was made has deleted it.
  if (m_pCollide != nullptr && s_pFrustum != nullptr && s_pFrustum->IsBoxVisible(m_WorldBox) &&
      NCollisionDetection::CollisionManager::m_instance == m_pCollisionManager && m_pCollisionManager->IsInitialised())
    m_pCollisionManager->ResolveUnit(m_pCollide);
}

void CWorldUnit::Render() {
  if (s_pFrustum != nullptr && s_pFrustum->IsBoxVisible(m_WorldBox) && m_pCurrentClip != nullptr) {
    SetWorldTransform();
    m_nLastLod = CalcLodFactor(m_vPosition, BoxExtents(m_ClipBox), m_vScale);
    if (m_nLastLod < m_nLodLimit) m_pCurrentClip->DrawMeshPasses(IsWorldEditorEnabled() ? 100 : m_nLastLod);
  }
  if (m_pStandard && s_pCamera != nullptr) {
    const float dx = m_vPosition.x - s_pCamera->m_vPosition.x;
    const float dy = m_vPosition.y - s_pCamera->m_vPosition.y;
    const float dz = m_vPosition.z - s_pCamera->m_vPosition.z;
    if (dx * dx + dy * dy + dz * dz < s_fStandardDistanceSq) RenderStandard();
  }
}

void CWorldUnit::RenderStandard() {
  m_pStandard->m_vPosition = D3DXVECTOR3(2.0f, 0.0f, 2.0f);
  m_pStandard->m_vRotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  m_pStandard->m_bPositionDirty = true;
  m_pStandard->m_bRotationDirty = true;
  m_pStandard->UpdateTransform();
  static D3DXMATRIX standardWorld;
  D3DXMatrixMultiply(&standardWorld, &m_pStandard->GetLocalWorld(), &m_mWorld);
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTransform(D3DTS_WORLD, &standardWorld);
  s_pCurrentWorldMatrix = &standardWorld;
  const D3DXVECTOR3* corners = m_pStandard->GetBoxCorners();
  if (corners == nullptr) return;
  D3DXVECTOR3 box[8];
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&box[i], &corners[i], &standardWorld);
  if (s_pFrustum->IsBoxVisible(box)) m_pStandard->DrawMeshPasses(0);
}

void CWorldUnit::ApplyPosition() {
  m_vPosition.y = iHeightMap::GetTerrainHeight(m_vPosition.x, m_vPosition.z);
  CRenderObject3D::ApplyPosition();
}

// The pitch and roll (degrees) that lay the unit's footprint (the lower four corners of its
// world box) on the terrain under it.
void CWorldUnit::TerrainTilt(float* pitch, float* roll) {
  D3DXVECTOR3 footprint[4];
  for (int i = 0; i < 4; ++i) footprint[i] = m_WorldBox[i] - m_vPosition;
  float height = 0.0f;
  AlignToTerrain(footprint, m_vPosition, m_mWorld, pitch, roll, &height);
}

void CWorldUnit::ComposeWorld() {
  CRenderObject3D::ComposeWorld();
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&m_WorldBox[i], &m_ClipBox[i], &m_mWorld);
  if (!m_bAligned) return;
  float pitch = 0.0f;
  float roll = 0.0f;
  TerrainTilt(&pitch, &roll);
  NormalizeAngles360(&m_vRotation);
  D3DXMatrixRotationYawPitchRoll(&m_mRotation, m_vRotation.y * WORLD_UNIT_RADIANS, pitch * WORLD_UNIT_RADIANS,
                                 roll * WORLD_UNIT_RADIANS);
  D3DXMATRIX m;
  D3DXMatrixMultiply(&m, &m_mScale, &m_mRotation);
  D3DXMatrixMultiply(&m_mWorld, &m, &m_mTranslation);
}

float CWorldUnit::GetRadius() {
  const D3DXVECTOR3 diagonal = m_WorldBox[3] - m_WorldBox[0];
  return 0.5f * std::sqrt(diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z);
}

float CWorldUnit::GetAnimProgress() {
  if (m_pCurrentClip == nullptr) return 0.0f;
  const int count = m_pCurrentClip->GetMeshFrameCount();
  return count > 0 ? static_cast<float>(m_pCurrentClip->GetCurrentFrame()) / static_cast<float>(count) : 0.0f;
}

float CWorldUnit::GetAnimDuration() { return m_pCurrentClip != nullptr ? m_pCurrentClip->GetDuration() : 0.0f; }

const std::string& CWorldUnit::GetAnimName() {
  return m_pCurrentClip != nullptr ? m_pCurrentClip->GetName() : CRenderObject3D::GetAnimName();
}

float CWorldUnit::GetAnimFrameTime() { return m_pCurrentClip != nullptr ? m_pCurrentClip->GetFrameTime() : 0.0f; }

// --- Death and standards ----------------------------------------------------------------------

void CWorldUnit::Dead() {
  // Unit[name].Animation.Death is read first: a missing entry fails before anything changes.
  const nScript::Table units("Unit");
  const nScript::Table death = units.GetTable(m_sName.c_str()).GetTable("Animation").GetTable("Death");
  m_bDead = true;
  ReleaseAllSets();
  CRefPtr<StackAnim> set(new StackAnim(death, "creature", &m_pCurrentClip, "Death"));
  m_Sets["Death"] = set;
  m_pCurrentSet = set.Get();
  set->Next(false);
  if (m_pCurrentClip != nullptr) {
    const int last = std::max(0, m_pCurrentClip->GetMeshFrameCount() - 1);
    m_pCurrentClip->m_nCurrentFrame = last;
    if (m_pCurrentClip->GetMesh() != nullptr) m_pCurrentClip->GetMesh()->m_nCurrentFrame = last;
    if (!m_bBoxTaken) TakeBox();
  }
  m_pStandard.Release();
  m_nLodLimit = LOD_LIMIT_DEAD;
  LeaveSounds();
  m_sCurrentSetName = "Dead";
  UpdateTransform();
  float pitch = 0.0f;
  float roll = 0.0f;
  TerrainTilt(&pitch, &roll);
  m_vRotation.x = pitch;
  m_vRotation.z = roll;
  m_bRotationDirty = true;
  m_bAligned = true;
}

void CWorldUnit::UnDead() {
  m_bAligned = false;
  m_bDead = false;
  m_vRotation.x = 0.0f;
  m_vRotation.z = 0.0f;
  m_bRotationDirty = true;
  UpdateTransform();
  ReleaseAllSets();
  m_nLodLimit = LOD_LIMIT_ALIVE;
  JoinSounds();
  m_sCurrentSetName.clear();
  m_bFirstPlay = true;
  if (!m_sStandardModel.empty() && !m_pStandard) CreateStandard();
}

void CWorldUnit::SetStandard(const std::string& modelName) {
  if (modelName.empty()) {
    m_pStandard.Release();
  } else if (!m_pStandard) {
    m_sStandardModel = modelName;
    CreateStandard();
  }
  m_sStandardModel = modelName;
}

void CWorldUnit::CreateStandard() {
  CBaseMeshObject3D* mesh = CreateMeshObjectWithEffect(m_sStandardModel, s_pStandardEffect, WORLD_UNIT_MESH_FLAGS);
  if (mesh == nullptr) THROW_GAME_EXCEPTION("WorldUnit:SetStandart - no model " + m_sStandardModel);
  const int frames = std::max(1, mesh->m_nFrameCount);
  ST_NAME_INT4 record;
  record.m_sName = m_sStandardModel;
  record.m_nValues[0] = 0;
  record.m_nValues[1] = 0;
  record.m_nValues[2] = std::max(0, frames - 2);
  record.m_nValues[3] = frames - 1;
  m_pStandard = new CLoopAnimation(record, mesh, true);
  m_pStandard->m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_pStandard->m_bScaleDirty = true;
  const int last = m_pStandard->m_nLast;
  if (last > 0) {
    m_pStandard->m_nCurrentFrame = CrtRand() % last;
    mesh->m_nCurrentFrame = m_pStandard->m_nCurrentFrame;
  }
  if (s_fStandardDistanceSq == 0.0f && s_pCamera != nullptr) {
    const D3DXVECTOR3* corners = mesh->GetBoxCorners();
    // The standard's box doubled along each axis.
    const D3DXVECTOR3 size =
        corners != nullptr ? BoxExtents(corners) * 2.0f : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const float halfTan = std::tan(s_pCamera->m_fFov * WORLD_UNIT_RADIANS / 2.0f);
    const float limit = static_cast<float>(m_nLodLimit);
    if (halfTan > 0.0f)
      s_fStandardDistanceSq = (size.x * size.x + size.y * size.y + size.z * size.z) * 2.0f * limit * limit /
                              (halfTan * halfTan);
  }
}
