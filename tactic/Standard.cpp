#include "tactic/Standard.h"

#include <cmath>

#include "core/AnsiLower.h"
#include "core/Collector.h"
#include "core/GameException.h"
#include "core/UtilityFunctions.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/LoopAnimation.h"
#include "mesh/ParticleSystem.h"
#include "mesh/SkinMeshObject.h"
#include "mesh/UnitShadow.h"
#include "platform/CRuntime.h"
#include "render/CalcBoxCorners.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/Frustum.h"
#include "render/RenderDevice.h"
#include "render/iHeightMap.h"
#include "script/LuaArrayRecords.h"
#include "script/Table.h"
#include "tactic/CreatureInfo.h"
#include "tactic/GexField.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticHooks.h"
#include "tactic/TacticTroop.h"

const D3DXVECTOR3 CStandard::PICK_MIN(-1.26715f, 6.98175f, -0.27895f);
const D3DXVECTOR3 CStandard::PICK_MAX(1.14535f, 13.01635f, 0.21965f);

namespace {

constexpr float kDegrees = 0.0174533f;
// The glow is updated as far as the camera may be from the field.
constexpr float kGlowDistance = 15000.0f;
constexpr float kGlowFirstUpdateMs = 33.0f;

// The corners carried by the matrix.
void Transform(const D3DXVECTOR3* corners, const D3DXMATRIX& matrix, D3DXVECTOR3 out[8]) {
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&out[i], &corners[i], &matrix);
}

// The flag model that Standard[name].TacticalFileName names, lower-cased; every fault named.
SkinMeshObject* LoadFlagMesh(const std::string& name) {
  const nScript::Table standards = CTacticCreature::GlobalTable("Standard");
  if (standards.IsEmpty()) THROW_GAME_EXCEPTION("Standard: the Lua table Standard is missing (banner '" + name + "')");
  if (standards.GetType(name.c_str()) != LUA_TTABLE)
    THROW_GAME_EXCEPTION("Standard: no entry '" + name + "' in the Lua table Standard");
  const nScript::Table entry = standards.GetTable(name.c_str());
  if (entry.GetType("TacticalFileName") != LUA_TSTRING)
    THROW_GAME_EXCEPTION("Standard: Standard." + name + " has no TacticalFileName");
  std::string file = entry.GetString("TacticalFileName");
  if (file.empty()) THROW_GAME_EXCEPTION("Standard: Standard." + name + ".TacticalFileName is empty");
  AnsiLowerInPlace(file);
  return new SkinMeshObject(file, "standard");
}

}  // namespace

// --- Forwards ---------------------------------------------------------------------------------

void CStandard::ReCallEventAttack::OnEvent(nEvent::NullInfo& /*info*/) {
  if (m_pTroop == nullptr) return;
  nEvent::NullInfo raised;
  m_pTroop->m_evAttack.Raise(raised);
}

void CStandard::ReCallEventDefense::OnEvent(evCreatureInfo& /*info*/) {
  if (m_pTroop == nullptr) return;
  nEvent::NullInfo raised;
  m_pTroop->m_evDefense.Raise(raised);
}

void CStandard::RaiseAttackEvent() {
  nEvent::NullInfo info;
  m_AttackForward.OnEvent(info);
}

void CStandard::RaiseDefenseEvent() {
  evCreatureInfo info;
  m_DefenseForward.OnEvent(info);
}

// --- Life cycle -------------------------------------------------------------------------------

bool CStandard::CanCarry(const CTacticTroop* troop) { return troop != nullptr && troop->CountLive() > 0; }

CStandard::CStandard(const std::string& name, CTacticTroop* troop, CTacticTroop** currentTroop)
    : CRenderObject3D(std::string()), CShadowObject(false), m_pTroop(troop), m_ppCurrentTroop(currentTroop) {
  // Refused before anything is loaded: the bearer is one of the live creatures.
  if (!CanCarry(troop)) THROW_GAME_EXCEPTION("Standard: banner '" + name + "' for a troop without live creatures");
  SkinMeshObject* mesh = LoadFlagMesh(name);
  // The flag keeps its own copy of the effect, to be changed for this banner alone.
  m_pFlagEffect = mesh->MakeEffectChangeable("Standard");
  if (m_pFlagEffect == nullptr) m_pFlagEffect = mesh->MakeEffectChangeable("standard");
  // A plain model names no effect per part: the whole flag draws with the model's own
  // effect, which then becomes a copy of this banner's (the distance fade changes it).
  if (m_pFlagEffect == nullptr) {
    mesh->LoadEffect("standard", true);
    m_pFlagEffect = mesh->GetEffect();
  }
  if (mesh->m_nFrameCount < MIN_FRAME_COUNT) {
    const int frames = mesh->m_nFrameCount;
    delete mesh;
    THROW_GAME_EXCEPTION("Standard: the flag model of banner '" + name + "' has " + std::to_string(frames) +
                         " frames, fewer than " + std::to_string(MIN_FRAME_COUNT));
  }
  Build(mesh);
}

CStandard::CStandard(CBaseMeshObject3D* flagMesh, CTacticTroop* troop, CTacticTroop** currentTroop)
    : CRenderObject3D(std::string()), CShadowObject(false), m_pTroop(troop), m_ppCurrentTroop(currentTroop) {
  if (flagMesh == nullptr) THROW_GAME_EXCEPTION("Standard: no flag model");
  if (!CanCarry(troop)) {
    delete flagMesh;
    THROW_GAME_EXCEPTION("Standard: banner for a troop without live creatures");
  }
  if (flagMesh->m_nFrameCount < MIN_FRAME_COUNT) {
    const int frames = flagMesh->m_nFrameCount;
    delete flagMesh;
    THROW_GAME_EXCEPTION("Standard: the flag model has " + std::to_string(frames) + " frames, fewer than " +
                         std::to_string(MIN_FRAME_COUNT));
  }
  Build(flagMesh);
}

void CStandard::Build(CBaseMeshObject3D* flagMesh) {
  m_pFlagMesh = flagMesh;
  // The flag animation: waving loop over every frame but the last, driven by the banner.
  const int frames = flagMesh->m_nFrameCount;
  ST_NAME_INT4 record;
  record.m_sName = std::string();
  record.m_nValues[0] = 0;
  record.m_nValues[1] = 0;
  record.m_nValues[2] = frames - 2;
  record.m_nValues[3] = frames - 1;
  m_pFlag = new CLoopAnimation(record, flagMesh, true);
  m_pFlag->m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_pFlag->m_bScaleDirty = true;

  // What may fail comes first (the glow's file, the shadow's device objects), so that a
  // refused banner leaves no trace on its troop or bearer.
  auto* glow = new NParticleSystem::CParticleSystem(std::string(), nullptr, false);
  try {
    glow->LoadFromFile(GLOW_FILE);
    // A banner made without a device (tools, logic tests) casts no shadow.
    m_pShadow = CUnitShadow::ForFigure(flagMesh, m_pFlag.Get()).release();
  } catch (...) {
    delete glow;
    throw;
  }

  m_AttackForward.m_pTroop = m_pTroop;
  m_DefenseForward.m_pTroop = m_pTroop;
  // One of the first half of the live creatures, rounded up.
  const int live = m_pTroop->CountLive();
  const int half = static_cast<int>(static_cast<float>(live + 1) * 0.5f);
  AttachBearer(m_pTroop->m_live[static_cast<std::size_t>(CrtRand() % half)]);
  m_pTroop->SetStandard(this);

  const int start = CrtRand() % RANDOM_START_FRAMES;
  m_pFlag->m_nCurrentFrame = start;
  flagMesh->m_nCurrentFrame = start;
  m_nPhase = PHASE_WAVING;
  m_fOffset = CGexField::C;  // the hex cell's circumradius
  m_bFollowing = true;

  if (const D3DXVECTOR3* corners = m_pFlag->GetBoxCorners())
    SetBox(new DrawableBBox(this, corners, DrawableBBox::EOT_OBJECT));

  glow->Start(0, 0.0f);
  glow->SetUpdateDistanceSq(kGlowDistance * kGlowDistance);
  glow->Start(0, 0.0f);
  glow->Update(kGlowFirstUpdateMs);
  glow->Hide();
  const float* colour = m_pTroop->GetSide() == 1 ? ENEMY_GLOW : PLAYER_GLOW;
  glow->m_Color0.Set(D3DXCOLOR(colour[0], colour[1], colour[2], colour[3]));
  m_pGlow = glow;
  if (CCollector* list = GetBattleList()) {
    list->AddObject(glow);
  } else {
    m_bOwnsGlow = true;
  }

  m_nTiltWindow = 0;
  CalcBoxCorners(PICK_MIN, PICK_MAX, m_PickBox);
}

CStandard::~CStandard() noexcept(false) {
  delete m_pShadow;
  m_pShadow = nullptr;
  m_pFlag.Release();
  m_pFlagMesh = nullptr;
  if (m_bOwnsGlow) delete m_pGlow;
  m_pGlow = nullptr;
  if (m_pTroop != nullptr && m_pTroop->m_pStandard == this) m_pTroop->SetStandard(nullptr);
}

void CStandard::ForgetTroop() {
  // The creatures went first (the level's list holds them before the engine): their events
  // went with them, so the bearer is not touched.
  m_pBearer = nullptr;
  m_pTroop = nullptr;
  m_ppCurrentTroop = nullptr;
  m_AttackForward.m_pTroop = nullptr;
  m_DefenseForward.m_pTroop = nullptr;
}

// --- Bearer -----------------------------------------------------------------------------------

void CStandard::AttachBearer(CTacticCreature* creature) {
  m_pBearer = creature;
  if (creature == nullptr) return;
  creature->m_AttackEvent.Subscribe(&m_AttackForward, &ReCallEventAttack::OnEvent);
  creature->m_DefenseEvent.Subscribe(&m_DefenseForward, &ReCallEventDefense::OnEvent);
}

void CStandard::DetachBearer() {
  if (m_pBearer == nullptr) return;
  m_pBearer->m_AttackEvent.RemoveListener(&m_AttackForward, &ReCallEventAttack::OnEvent);
  m_pBearer->m_DefenseEvent.RemoveListener(&m_DefenseForward, &ReCallEventDefense::OnEvent);
  m_pBearer = nullptr;
}

void CStandard::SetBearer(CTacticCreature* creature) {
  if (creature == nullptr) return;
  // The forwards leave the fallen bearer, so that a bearer that rises again does not
  // forward twice.
  DetachBearer();
  AttachBearer(creature);
  m_bFollowing = true;
  const int start = CrtRand() % RANDOM_START_FRAMES;
  m_pFlag->m_nCurrentFrame = start;
  m_pFlagMesh->m_nCurrentFrame = start;
  m_nPhase = PHASE_WAVING;
  m_nTiltWindow = 0;
  m_vRotation.x = 0.0f;
  m_vRotation.z = 0.0f;
  m_bRotationDirty = true;
}

CTacticCreature* CStandard::LastStanding() const {
  for (std::size_t i = m_pTroop->m_live.GetCount(); i-- > 0;) {
    CTacticCreature* creature = m_pTroop->m_live[i];
    if (creature->GetLiveHealth() != 0) return creature;
  }
  return nullptr;
}

// --- The fixed step ---------------------------------------------------------------------------

int CStandard::GetFrame() const { return m_pFlag.Get() != nullptr ? m_pFlag->m_nCurrentFrame : 0; }

float CStandard::GetModelHeight() const {
  const D3DXVECTOR3* corners = m_pFlag.Get() != nullptr ? m_pFlag->GetBoxCorners() : nullptr;
  return corners != nullptr ? corners[4].y - corners[0].y : 0.0f;
}

void CStandard::StartFall() {
  m_nPhase = PHASE_FALLEN;
  m_pFlag->m_nCurrentFrame = WAVE_END_FRAME;
  // The flag's footprint (the bottom of its box) laid on the terrain where it stands. The
  // pitch and roll turn the flag before its yaw, so the footprint is taken in the flag's own
  // axes at its drawn size, and placed on the ground by the yaw and the place alone: the
  // heights are then read where the corners really stand, and a footprint of the model's
  // size under heights read twice as far apart would tilt the fallen flag twice as steeply
  // as the ground, its far end up in the air.
  float pitch = 0.0f;
  float roll = 0.0f;
  float height = 0.0f;
  if (const D3DXVECTOR3* box = m_pFlag->GetBoxCorners()) {
    ComposeFlag();
    const D3DXVECTOR3& size = m_pFlag->m_vScale;
    D3DXVECTOR3 footprint[4] = {box[0], box[1], box[3], box[2]};
    for (D3DXVECTOR3& corner : footprint) corner = D3DXVECTOR3(corner.x * size.x, 0.0f, corner.z * size.z);
    D3DXMATRIX yaw, at, placed;
    D3DXMatrixRotationY(&yaw, m_vRotation.y * kDegrees);
    D3DXMatrixTranslation(&at, m_vPosition.x, m_vPosition.y, m_vPosition.z);
    D3DXMatrixMultiply(&placed, &yaw, &at);
    AlignToTerrain(footprint, m_vPosition, placed, &pitch, &roll, &height);
  }
  m_nTiltWindow = TILT_WINDOW;
  m_fPitchStep = pitch / static_cast<float>(TILT_WINDOW);
  m_fRollStep = roll / static_cast<float>(TILT_WINDOW);
}

void CStandard::UpdateGlow() {
  const bool acting = m_ppCurrentTroop != nullptr && *m_ppCurrentTroop == m_pTroop;
  if (acting == m_bGlowing) return;
  m_bGlowing = acting;
  if (m_pGlow == nullptr) return;
  if (acting) {
    m_pGlow->Show();
  } else {
    m_pGlow->Hide();
  }
}

void CStandard::UpdateBearer() {
  if (m_pTroop->CountLive() > 0) {
    if (m_pBearer == nullptr || m_pBearer->GetState() == CS_DEAD || m_pBearer->GetLiveHealth() <= 0) {
      DetachBearer();
      AttachBearer(LastStanding());
    }
  } else {
    m_bFollowing = false;
  }
}

void CStandard::Follow() {
  if (!m_bFollowing || m_pBearer == nullptr) return;
  const float yaw = m_pBearer->m_vRotation.y;
  D3DXMATRIX scale, side, away, turn, at;
  D3DXMatrixScaling(&scale, m_vScale.x, m_vScale.y, m_vScale.z);
  D3DXMatrixRotationY(&side, SIDE_ANGLE * kDegrees);
  D3DXMatrixTranslation(&away, 0.0f, 0.0f, m_fOffset);
  D3DXMatrixRotationY(&turn, (yaw - SIDE_ANGLE) * kDegrees);
  const D3DXVECTOR3& bearer = m_pBearer->m_vPosition;
  D3DXMatrixTranslation(&at, bearer.x, bearer.y, bearer.z);
  D3DXMATRIX world = scale * side * away * turn * at;
  world._42 = iHeightMap::GetTerrainHeight(world._41, world._43);
  m_mWorld = world;
  m_vPosition = D3DXVECTOR3(world._41, world._42, world._43);
  m_bPositionDirty = true;
  if (m_pGlow != nullptr) m_pGlow->m_OriginPos.Set(m_vPosition);
  m_vRotation.y = yaw;
  m_bRotationDirty = true;
}

void CStandard::FixedUpdate() {
  ++m_pFlag->m_nCurrentFrame;
  if (m_nPhase == PHASE_WAVING) {
    if (m_pFlag->m_nCurrentFrame >= WAVE_END_FRAME) {
      if (m_pTroop->CountLive() > 0) {
        m_pFlag->m_nCurrentFrame = 1;
      } else {
        StartFall();
      }
    }
  }
  if (m_nPhase == PHASE_FALLEN) {
    if (m_pFlag->m_nCurrentFrame < FALL_LAST_FRAME + 1) {
      if (m_pFlag->m_nCurrentFrame + m_nTiltWindow >= FALL_LAST_FRAME) {
        m_vRotation.x += m_fPitchStep;
        m_vRotation.z += m_fRollStep;
        m_bRotationDirty = true;
      }
    } else {
      m_pFlag->m_nCurrentFrame = FALL_LAST_FRAME;
    }
  }
  m_pFlagMesh->m_nCurrentFrame = m_pFlag->m_nCurrentFrame;
  UpdateGlow();
  UpdateBearer();
  Follow();
  // The flag's matrices follow at once, so that picking between draws sees the new place.
  ComposeFlag();
  // In view: the flag's box carried by the banner's world matrix.
  const D3DXVECTOR3* box = m_pFlag->GetBoxCorners();
  if (box != nullptr && s_pFrustum != nullptr) {
    D3DXVECTOR3 corners[8];
    Transform(box, m_mWorld, corners);
    m_bFlagVisible = s_pFrustum->IsBoxVisible(corners);
  } else {
    m_bFlagVisible = false;
  }
}

// --- Drawing and picking ----------------------------------------------------------------------

void CStandard::ComposeFlag() {
  m_pFlag->m_vPosition = m_vPosition;
  m_pFlag->m_vRotation = m_vRotation;
  m_pFlag->m_vScale = m_vScale * 2.0f;
  m_pFlag->m_bPositionDirty = m_pFlag->m_bRotationDirty = m_pFlag->m_bScaleDirty = true;
  m_pFlag->UpdateTransform();
}

void CStandard::Render() {
  ComposeFlag();
  m_pFlag->SetWorldTransform();
  const D3DXVECTOR3* box = m_pFlag->GetBoxCorners();
  if (box == nullptr || s_pFrustum == nullptr) return;
  D3DXVECTOR3 corners[8];
  Transform(box, m_pFlag->m_mWorld, corners);
  if (s_pFrustum->IsBoxVisible(corners)) m_pFlag->Render();
}

void CStandard::RenderShadow() {
  if (m_bFlagVisible && m_pShadow != nullptr) m_pShadow->Render();
}

void CStandard::OnLostDevice() {
  if (m_pShadow != nullptr) m_pShadow->OnLostDevice();
}

void CStandard::OnResetDevice() {
  if (m_pShadow != nullptr) m_pShadow->OnResetDevice();
}

CEffect* CStandard::GetEffect() { return m_pFlagEffect; }

bool CStandard::PickFlag(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  D3DXVECTOR3 corners[8];
  Transform(m_PickBox, m_pFlag->m_mWorld, corners);
  return m_pFlagMesh->PickBox(origin, direction, corners);
}

bool CStandard::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  if (!m_bFlagVisible) return false;
  return m_pFlagMesh->IntersectRay(origin, direction, m_pFlag->m_mWorld, m_pFlag->m_nCurrentFrame);
}

bool CStandard::IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  if (!m_bFlagVisible) return false;
  return m_pFlagMesh->IntersectRayReversed(origin, direction, m_pFlag->m_mWorld, m_pFlag->m_nCurrentFrame);
}
