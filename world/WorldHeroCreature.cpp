/*
 * Makes a creature follow the walking hero at a slot of the formation. Each FixedUpdate advances
 * the clip, turns the formation offset into a world slot, picks one of three states (idle, walk to
 * the slot, catch up along the hero's heading) and then moves by the clip's root motion. The idle
 * and walk sets both work on the shared m_pClip, which drawing, effect, box and shadow also use.
 * ComposeWorld fills the box that visibility, radius and height are read from.
 */
#include "world/WorldHeroCreature.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "mesh/CreateMeshObject.h"
#include "mesh/BaseMeshObject3D.h"
#include "platform/CRuntime.h"
#include "mesh/LoopAnimation.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "mesh/UnitShadow.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/Frustum.h"
#include "render/iHeightMap.h"
#include "script/LuaArrayRecords.h"
#include "script/Table.h"
#include "world/CalcLodFactor.h"
#include "world/Hero.h"
#include "world/ReleaseCollideObject.h"

namespace {

constexpr float CREATURE_RADIANS_PER_DEGREE = 0.0174533f;
// Squared, to compare without a root: 500 units.
constexpr float CREATURE_DRAW_DISTANCE_SQ = 250000.0f;
// In the creature's own space; Render passes it through the creature's world matrix, so the
// standard turns with the creature.
const D3DXVECTOR3 CREATURE_STANDARD_OFFSET(2.0f, 0.0f, 2.0f);

// The yaw (degrees) that looks from one point to another in the plane.
float CreatureYaw(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  // The arguments are x then z, so 0 looks along +z and 90 along +x; a target straight along -x
  // gives -90, which becomes 270.
  float yaw = std::atan2(to.x - from.x, to.z - from.z) * 57.29578f;
  if (yaw < 0.0f) yaw += 360.0f;
  return yaw;
}

// The first clip of a set, or null.
CSimpleAnimation* FirstClip(StackAnim* set) {
  if (set == nullptr || set->GetEntries().empty()) return nullptr;
  return set->GetEntries()[0].m_pAnimation.Get();
}

// The root travel along z from the clip's first frame to the frame (held inside the track);
// 0 without a track.
float ClipTravelZ(CSimpleAnimation* clip, int frame) {
  const D3DXVECTOR3* track = clip->GetTrackPoints();
  if (track == nullptr || clip->GetMesh() == nullptr || clip->GetMesh()->GetTrackLength() <= 0) return 0.0f;
  const int last = clip->GetMesh()->GetTrackLength() - 1;
  const int first = std::clamp(clip->GetFirstFrame(), 0, last);
  // The result is signed, negative when the track runs toward -z; callers square it or take its
  // absolute value.
  return track[std::clamp(frame, first, last)].z - track[first].z;
}

}  // namespace

CWorldHeroCreature::CWorldHeroCreature(const std::string& name)
    : CRenderObject3D(name), CShadowObject(true), m_sCreature(name), m_pHero(CHero::Instance()) {
  // The first living creature fetches the effect that all creatures' standards share, and the last
  // one destroyed releases it.
  if (s_nLiveCount++ == 0) s_pStandardEffect = EffectManager::Instance()->GetShared("standard");
  const nScript::Table animation = nScript::Table("Unit").GetTable(name.c_str()).GetTable("Animation");
  m_pIdle = std::make_unique<StackAnim>(animation.GetTable("WaitWorld"), "creature", &m_pClip, name);
  m_pWalk = std::make_unique<StackAnim>(animation.GetTable("MoveWorld"), "creature", &m_pClip, name);
  // The walk starts once the slot is farther than the first walk clip travels up to its
  // critical key.
  CSimpleAnimation* walk = FirstClip(m_pWalk.get());
  const float travel = walk != nullptr ? ClipTravelZ(walk, walk->GetCritKey()) : 0.0f;
  m_fWalkStartSq = travel * travel;
  m_bFast = m_pHero != nullptr && WalksFast(walk, FirstClip(m_pHero->GetClipSet(CHero::CS_MOVE)));
  m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_bScaleDirty = true;
  // The shadow gets the address of m_pClip rather than the clip, since the current clip changes
  // with the sets.
  m_pShadow = CUnitShadow::ForFigure(&m_pClip, this);
  // A mover among the world's objects, registered while the collision grid is ready.
  NCollisionDetection::CollisionManager* collisions = NCollisionDetection::CollisionManager::m_instance;
  if (collisions != nullptr && collisions->IsInitialised()) {
    m_pCollide = new NCollisionDetection::CollideObject(this, false, 0, true, false);
    // Remembered so that the destructor releases the collide object with the manager it was made
    // under.
    m_pCollisionManager = collisions;
  }
  PlaySet(m_pIdle.get());
}

CWorldHeroCreature::~CWorldHeroCreature() noexcept(false) {
  ReleaseCollideObject(m_pCollide, m_pCollisionManager);
  // The shadow refers to m_pClip, so it goes before the sets that own the clips.
  m_pShadow.reset();
  m_pStandard = nullptr;
  m_pIdle.reset();
  m_pWalk.reset();
  if (--s_nLiveCount == 0 && s_pStandardEffect != nullptr) {
    s_pStandardEffect->Release();
    s_pStandardEffect = nullptr;
  }
}

bool CWorldHeroCreature::WalksFast(CSimpleAnimation* walk, CSimpleAnimation* heroWalk) {
  if (walk == nullptr) return false;
  const float heroTravel = heroWalk != nullptr ? ClipTravelZ(heroWalk, heroWalk->GetLastFrame()) : 0.0f;
  // With a hero travel of 3 a creature's walk must cover more than 6 to count as fast. A missing
  // hero clip counts as 0, so any travel at all is then fast.
  return std::fabs(ClipTravelZ(walk, walk->GetLastFrame())) > 2.0f * std::fabs(heroTravel);
}

void CWorldHeroCreature::SetStandard(const std::string& modelName) {
  CBaseMeshObject3D* mesh = CreateMeshObjectWithEffect(modelName, s_pStandardEffect, 1);
  const int frames = mesh->m_nFrameCount;
  ST_NAME_INT4 record;
  record.m_sName = modelName;
  record.m_nValues[0] = 0;
  record.m_nValues[1] = 0;
  record.m_nValues[2] = frames - 1;
  record.m_nValues[3] = frames;
  m_pStandard = new CLoopAnimation(record, mesh, true);
  // A random start frame keeps equal standards from waving in step; the check avoids a remainder
  // by zero.
  if (frames > 0) m_pStandard->m_nCurrentFrame = CrtRand() % frames;
}

void CWorldHeroCreature::RemoveStandard() { m_pStandard = nullptr; }

void CWorldHeroCreature::PlaceInFormation(const D3DXVECTOR3& offset, const D3DXVECTOR3& base, float yaw) {
  m_vOffset = offset;
  const float a = yaw * CREATURE_RADIANS_PER_DEGREE;
  const float c = std::cos(a);
  const float s = std::sin(a);
  // The same rotation as the slot in FixedUpdate, so a creature placed here starts on its slot. At
  // yaw 90 an offset of (0, 0, -3) lands 3 units toward -x.
  SetGroundPosition(base.x + offset.x * c + offset.z * s, base.z - offset.x * s + offset.z * c);
}

void CWorldHeroCreature::StartFadeIn(int frames) {
  if (frames <= 0) return;
  m_bFading = true;
  m_nFadeFrames = frames;
  m_fFadeStep = 255.0f / static_cast<float>(frames);
}

void CWorldHeroCreature::PlaySet(StackAnim* set) {
  m_pCurrentSet = set;
  set->Next(true);
}

bool CWorldHeroCreature::IsHeroWalking() const {
  return (m_pHero->GetMotionState() == 2 || m_pHero->IsWalking()) && !m_pHero->IsInTown();
}

bool CWorldHeroCreature::IsAheadOfHero(const D3DXVECTOR3& p) const {
  const float a = m_pHero->m_vRotation.y * CREATURE_RADIANS_PER_DEGREE;
  // The dot product with the heading (sin, cos): positive in front of the hero, while a point
  // exactly level with it does not count.
  return (p.x - m_pHero->m_vPosition.x) * std::sin(a) + (p.z - m_pHero->m_vPosition.z) * std::cos(a) > 0.0f;
}

float CWorldHeroCreature::DistanceSqXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b) const {
  return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
}

void CWorldHeroCreature::StepOnGround() {
  D3DXVECTOR2 step(0, 0);
  if (m_pClip != nullptr) step = m_pClip->GetShift(m_fTargetYaw);
  // A fast creature that is far from the hero adds the hero's own last root shift to its step,
  // along its target yaw, so the gap does not grow by the hero's pace.
  if (m_bFast && m_nState != FOLLOW_IDLE && DistanceSqXZ(m_vPosition, m_pHero->m_vPosition) > FAST_BEHIND_SQ) {
    const float a = m_fTargetYaw * CREATURE_RADIANS_PER_DEGREE;
    step += D3DXVECTOR2(std::sin(a), std::cos(a)) * m_pHero->GetLastRootShiftZ();
  }
  if (step.x != 0.0f || step.y != 0.0f) MoveOnGround(step);
}

void CWorldHeroCreature::UpdateFade() {
  if (!m_bFading) return;
  CEffect* effect = GetEffect();
  // Counted down even when there is no effect, so the fade always ends on time.
  --m_nFadeFrames;
  if (m_nFadeFrames <= 0) {
    m_bFading = false;
    // All bits set, which is full alpha and white.
    if (effect != nullptr) effect->SetInt("dwTFactor", -1);
    return;
  }
  // Alpha rises as the frames left fall: with 50 frames the step is 5.1, so the first update gives
  // 5 and the 49th gives 249.
  const int alpha = static_cast<int>(255.0f - m_fFadeStep * static_cast<float>(m_nFadeFrames));
  if (effect != nullptr) effect->SetInt("dwTFactor", static_cast<int>(static_cast<unsigned>(alpha & 0xFF) << 24));
}

void CWorldHeroCreature::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  // Set and clip are advanced before the state is chosen; PlaySet below may still switch the set,
  // and StepOnGround reads whatever clip is then current.
  if (m_pCurrentSet != nullptr) m_pCurrentSet->Update();
  if (m_pClip != nullptr) m_pClip->FixedUpdate();
  UpdateFade();

  const D3DXVECTOR3& hero = m_pHero->m_vPosition;
  const float a = m_pHero->m_vRotation.y * CREATURE_RADIANS_PER_DEGREE;
  const float c = std::cos(a);
  const float s = std::sin(a);
  m_vSlot = D3DXVECTOR3(hero.x + m_vOffset.x * c + m_vOffset.z * s, hero.y, hero.z - m_vOffset.x * s + m_vOffset.z * c);
  const bool heroWalks = IsHeroWalking();

  // Passed by the walking hero: catch up along its way. The back line runs through the
  // hero along its heading; the distance to it is the sideways distance.
  if (heroWalks && m_nState != FOLLOW_CATCH_UP && IsAheadOfHero(m_vPosition)) {
    // The offset projected on the hero's right-hand axis (c, -s); at yaw 0 this is simply the
    // difference in x.
    const float sideways = std::fabs((m_vPosition.x - hero.x) * c - (m_vPosition.z - hero.z) * s);
    if (sideways < PASS_LINE_DISTANCE && DistanceSqXZ(m_vPosition, hero) < PASS_NEAR_SQ) {
      m_nState = FOLLOW_CATCH_UP;
      PlaySet(m_pWalk.get());
    }
  }

  const float slotSq = DistanceSqXZ(m_vSlot, m_vPosition);
  switch (m_nState) {
    case FOLLOW_IDLE:
      // All distances here are squared. Being off the slot is not enough to start: the slot must
      // also be far away, or the creature ahead of the hero.
      if (heroWalks && slotSq > m_fWalkStartSq && (slotSq > SLOT_FAR_SQ || IsAheadOfHero(m_vPosition))) {
        m_nState = FOLLOW_WALK;
        PlaySet(m_pWalk.get());
      }
      RotateTo(CreatureYaw(m_vPosition, hero), TURN_STEPS);
      break;
    case FOLLOW_WALK:
    case FOLLOW_CATCH_UP:
      // Also reached in the same step as a switch to catching up, so a creature already at its
      // slot goes back to idle here.
      if (!heroWalks || slotSq < SLOT_REACHED_SQ) {
        m_nState = FOLLOW_IDLE;
        PlaySet(m_pIdle.get());
        break;
      }
      // Catching up keeps parallel to the hero's heading instead of aiming at the slot.
      RotateTo(m_nState == FOLLOW_WALK ? CreatureYaw(m_vPosition, m_vSlot) : m_pHero->m_vRotation.y, 0);
      break;
    default:
      break;
  }
  StepOnGround();
}

void CWorldHeroCreature::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  // Without a frustum the creature counts as hidden, and neither it nor its shadow is drawn.
  m_bVisible = s_pFrustum != nullptr && s_pFrustum->IsBoxVisible(m_vBox);
  if (m_pStandard) m_pStandard->Update(elapsedMs);
}

void CWorldHeroCreature::ComposeWorld() {
  CRenderObject3D::ComposeWorld();
  const D3DXVECTOR3* corners = m_pClip != nullptr ? m_pClip->GetBoxCorners() : nullptr;
  for (int i = 0; i < 8; ++i) {
    // Without a clip all eight corners fall on the creature's origin, which makes radius and
    // height 0.
    const D3DXVECTOR3 local = corners != nullptr ? corners[i] : D3DXVECTOR3(0, 0, 0);
    D3DXVec3TransformCoord(&m_vBox[i], &local, &m_mWorld);
  }
  // Must follow the loop above, because GetRadius measures the fresh box.
  if (m_pCollide != nullptr) m_pCollide->SetRadius(GetRadius());
  D3DXMatrixTranslation(&m_mStandard, CREATURE_STANDARD_OFFSET.x, CREATURE_STANDARD_OFFSET.y,
                        CREATURE_STANDARD_OFFSET.z);
}

void CWorldHeroCreature::Render() {
  if (!m_bVisible || m_pClip == nullptr || s_pCamera == nullptr) return;
  if (DistanceSqXZ(s_pCamera->m_vPosition, m_vPosition) >= CREATURE_DRAW_DISTANCE_SQ) return;
  SetWorldTransform();
  const D3DXVECTOR3 extents = m_vBox[6] - m_vBox[0];
  m_pClip->DrawMeshPasses(CalcLodFactor(m_vPosition, extents, m_vScale));
  if (m_pStandard) {
    D3DXMATRIX world = m_mStandard * m_mWorld;
    // The matrix product gives the standard's x and z; its height is replaced by the terrain's
    // there, so it stands on the ground on a slope too.
    world._42 = iHeightMap::GetTerrainHeight(world._41, world._43);
    m_pStandard->m_mWorld = world;
    m_pStandard->SetWorldTransform();
    m_pStandard->DrawMeshPasses(0);
  }
}

float CWorldHeroCreature::GetRadius() {
  // Half the distance between corners 0 and 3 of the world box, so it grows with the creature's
  // scale.
  const D3DXVECTOR3 d = m_vBox[3] - m_vBox[0];
  return D3DXVec3Length(&d) * 0.5f;
}

float CWorldHeroCreature::GetHeight() { return m_vBox[4].y - m_vBox[0].y; }

CEffect* CWorldHeroCreature::GetEffect() { return m_pClip != nullptr ? m_pClip->GetEffect() : nullptr; }

void CWorldHeroCreature::RenderShadow() {
  // Uses the visibility from Update but not the draw distance that Render checks.
  if (m_bVisible && m_pShadow != nullptr) m_pShadow->Render();
}
