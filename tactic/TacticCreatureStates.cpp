// The creature's state machine: the starts that the turn engine and the movement planner
// call, and the fixed step that plays them by the clips' frames.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/Scene.h"
#include "core/UtilityFunctions.h"
#include "gui/HealthUpper.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/ParticleSystem.h"
#include "mesh/SimpleAnimation.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "render/TextManager.h"
#include "sound/Sound.h"
#include "sound/Sound2D.h"
#include "sound/UnitSoundManager.h"
#include "tactic/Arrow.h"
#include "tactic/Blood.h"
#include "tactic/GexField.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticHooks.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tactic/TimeLine.h"
#include "tactic/TrajectoryMove.h"
#include "tactic/WidthFind.h"
#include "world/Hero.h"

namespace {

// The first live creature of the troop whose turn it is in the running battle; null.
CTacticCreature* CurrentBattleCreature() {
  // Each link of the chain may be missing (no level, no AI, no current troop), and an empty m_live
  // is checked before its first entry is read.
  CTacticLevel* level = CTacticLevel::Current();
  CTacticAI* ai = level != nullptr ? level->GetTacticAI() : nullptr;
  CTacticTroop* troop = ai != nullptr ? ai->GetCurrentTroop() : nullptr;
  return troop != nullptr && troop->m_live.GetCount() > 0 ? troop->m_live[0] : nullptr;
}

constexpr float CREATURE_DEGREES = 57.29578f;
constexpr float CREATURE_RADIANS = 0.0174533f;
// The rising effect's particles are updated at any distance a battle field can have.
constexpr float RISE_UPDATE_DISTANCE = 15000.0f;
constexpr float RISE_FIRST_UPDATE_MS = 33.0f;

// The clip's frame, shown at once.
void CreatureShowFrame(CSimpleAnimation* clip, int frame) {
  if (clip == nullptr) return;
  // The frame is written to the clip and to its mesh, as each keeps its own m_nCurrentFrame;
  // setting just one would leave the two apart.
  clip->m_nCurrentFrame = frame;
  if (clip->m_pMesh != nullptr) clip->m_pMesh->m_nCurrentFrame = frame;
}

// A script's or planner's step count: negative counts are 0.
int CreatureSteps(int delay) { return std::max(0, delay); }

}  // namespace

// --- Helpers ----------------------------------------------------------------------------------

void CTacticCreature::PlaySet(StackAnim* set, bool randomStart) {
  // A null set leaves the old clip playing and m_bClipStarted unset; the callers still change the
  // state. When a set does start, the flag makes FixedUpdate skip advancing the clip if the start
  // came from inside its state switch.
  if (set == nullptr) return;
  m_pCurrentSet = set;
  set->Next(randomStart);
  m_bClipStarted = true;
}

// A missing clip counts as being at its key, and ClipFinished counts it as over. A creature
// without animations thus still raises its attack, lands its blow and leaves the state instead of
// waiting for a frame that never comes.
bool CTacticCreature::ClipAtKey() const { return m_pCurrentAnimation == nullptr || m_pCurrentAnimation->IsAtCritKey(); }

bool CTacticCreature::ClipFinished() const {
  return m_pCurrentAnimation == nullptr || m_pCurrentAnimation->m_pMesh == nullptr ||
         m_pCurrentAnimation->IsFinished();
}

// Steps from the start of the set's next clip to its key frame.
int CTacticCreature::NextKey(const StackAnim* set) const {
  // A clip that runs from frame 10 with its key at 25 gives 15. A missing clip, or a key before
  // the first frame, gives 0.
  CSimpleAnimation* next = set != nullptr ? set->GetNext() : nullptr;
  return next != nullptr ? std::max(0, next->GetCritKey() - next->GetFirstFrame()) : 0;
}

float CTacticCreature::YawToward(float x, float z) const {
  // atan2(x, z) measures from the +z axis, and the half turn added below makes the model's front
  // look at the point. For a point straight along -x the angle is -90 degrees, made 270, then 450,
  // which normalizes to 90.
  float angle = std::atan2(x - m_vPosition.x, z - m_vPosition.z);
  if (angle < 0.0f) angle += 6.2831855f;
  float degrees = angle * CREATURE_DEGREES + 180.0f;
  NormalizeAngle360(&degrees);
  return degrees;
}

void CTacticCreature::RootMotion(float yaw) {
  if (m_pCurrentAnimation == nullptr || m_pCurrentAnimation->m_pMesh == nullptr) return;
  // The clip's own displacement is turned to the given yaw. The second component of the shift is
  // ground z, not height.
  const D3DXVECTOR2 shift = m_pCurrentAnimation->GetShift(yaw) * ROOT_MOTION_FACTOR;
  MoveOnGround(shift.x, shift.y);
}

std::string CTacticCreature::DamageText() const {
  // Widened before the sign is changed, so negating the lowest int cannot overflow. Negative
  // damage is healing: -5 reads "+5". The critical text is tested first and keeps the number's own
  // sign.
  const long long damage = m_nPendingDamage;
  if (m_bCritical) return m_sCriticalText + " " + std::to_string(damage);
  if (damage < 0) return "+" + std::to_string(-damage);
  return std::to_string(damage);
}

// --- Starts -----------------------------------------------------------------------------------

void CTacticCreature::MoveTo(int targetCell, CTrajectoryMove* trajectory, CWidthFind* pathFinder, int delay) {
  // StepWalk reads the frames through this pointer at every step, so the trajectory must not be
  // rebuilt or destroyed until the walk ends.
  m_pTrajectory = trajectory;
  if (targetCell == m_nCell) {
    m_nState = CS_IDLE;
    return;
  }
  int start = CreatureSteps(delay);
  // The clip the walk plays is the one the move set has chosen to play next.
  CSimpleAnimation* clip = m_pMoveSet ? m_pMoveSet->GetNext() : nullptr;
  if (trajectory != nullptr && pathFinder != nullptr) {
    CSimpleStack<D3DXVECTOR2>& path = pathFinder->Segment(m_nCell, targetCell);
    if (path.GetCount() >= 2 && clip != nullptr)
      trajectory->Build(&path[0], static_cast<unsigned>(path.GetCount()), clip);
    // The walker waits until every cell of its way is free in its slot; a walker asked to
    // go at once waits too when the way is taken.
    if (CTimeLine::m_instance != nullptr && trajectory->GetFrameCount() > 0)
      start = static_cast<int>(CTimeLine::m_instance->ReserveTrajectory(*trajectory, static_cast<unsigned>(start)));
  }
  m_nDelay = start;
  // The delay is counted in the walk's own steps, the slots of the time line: a wait counted
  // in the slower ordinary steps would start the walker late, into cells others now hold.
  m_fStep = WALK_STEP_MS;
  // A delayed walk only notes its set. PlaySet is left to FixedUpdate when the wait ends, so the
  // old clip goes on meanwhile.
  if (start > 0) {
    m_pCurrentSet = m_pMoveSet.Get();
    m_nState = CS_WALK_DELAY;
  } else {
    m_nState = CS_WALK;
    PlaySet(m_pMoveSet.Get());
  }
  // One counter serves both phases: it counts the waiting steps, is cleared by FixedUpdate, then
  // indexes the trajectory's frames. With no frames the state stays as set, and the first StepWalk
  // ends the walk.
  m_nWalkCounter = 0;
  if (trajectory == nullptr || trajectory->GetFrameCount() == 0) return;
  const NTrajectoryMove::ST_FRAME_POS_ANGLE& first = trajectory->GetFrame(0);
  // The trajectory's frame numbers belong to the clip it was built from, so the frame is shown
  // only if that clip is already playing. Position and angle are taken from frame 0 even while the
  // walker still waits.
  if (m_pCurrentAnimation == clip) CreatureShowFrame(clip, first.frame);
  RotateTo(first.angle, TURN_STEPS);
  SetGroundPosition(first.x, first.z);
}

void CTacticCreature::StartAttack(CTacticCreature* target, int delay) {
  m_pTarget = target;
  // The yaw is fixed here, before any wait, and is not computed again when the delay ends. A null
  // target keeps the yaw of the previous action.
  if (target != nullptr) m_fTargetYaw = YawToward(target->m_vPosition.x, target->m_vPosition.z);
  m_nDelay = CreatureSteps(delay);
  if (m_nDelay > 0) {
    m_nDelayCounter = 0;
    m_nState = CS_ATTACK_DELAY;
    return;
  }
  PlaySet(m_pAttackSet.Get());
  RotateTo(m_fTargetYaw, TURN_STEPS);
  m_nState = CS_ATTACK;
}

void CTacticCreature::StartShot(CTacticCreature* target, int delay) {
  m_pTarget = target;
  if (target != nullptr) m_fTargetYaw = YawToward(target->m_vPosition.x, target->m_vPosition.z);
  // Cleared for every shot, so that StepArrowFlight can start the target's reaction once for this
  // arrow.
  m_bReactionStarted = false;
  m_nDelay = CreatureSteps(delay);
  if (m_nDelay > 0) {
    m_nDelayCounter = 0;
    m_nState = CS_SHOT_DELAY;
    return;
  }
  PlaySet(m_pShotSet.Get());
  RotateTo(m_fTargetYaw, TURN_STEPS);
  m_nState = CS_SHOT;
}

void CTacticCreature::StartCast(const D3DXVECTOR3& point) {
  PlaySet(m_pCastSet.Get());
  // A cast has no state of its own: it runs through CS_ATTACK, so m_AttackEvent is raised at the
  // cast clip's key frame and the wait set follows its end.
  m_nState = CS_ATTACK;
  m_fTargetYaw = YawToward(point.x, point.z);
  RotateTo(m_fTargetYaw, CAST_TURN_STEPS);
}

// How many steps after the attack's start the reaction must start for both key frames to meet. An
// attack key at 20 and a defense key at 8 give 12; a reaction slower to its key than the attack
// gives a negative number. The death or defense set is picked by the same health test as in
// ChooseReaction, or the offset would be measured on the wrong clip.
int CTacticCreature::GetHitOffset(CTacticCreature* target) const {
  if (target == nullptr) return NextKey(m_pAttackSet.Get());
  const StackAnim* reaction = target->GetLiveHealth() <= 0 ? target->m_pDeathSet.Get() : target->m_pDefenseSet.Get();
  return NextKey(m_pAttackSet.Get()) - target->NextKey(reaction);
}

void CTacticCreature::ChooseReaction() {
  // Armed again for each reaction; ApplyBlow sets it, so one clip lands one blow.
  m_bBlowApplied = false;
  if (GetLiveHealth() <= 0) {
    // The death clip must be playing before AlignDeathPose, which spreads the tilt over the frames
    // of m_pCurrentAnimation. The yaw is varied by up to 30 degrees either way, and the tilt is
    // computed for that final yaw.
    PlaySet(m_pDeathSet.Get());
    m_fTargetYaw += RandomFloat(-30.0f, 30.0f, 100.0f);
    AlignDeathPose(m_fTargetYaw);
  } else {
    PlaySet(m_pDefenseSet.Get());
  }
}

void CTacticCreature::StartDefenseFrom(CTacticCreature* attacker, int delay) {
  // Only an idle creature reacts; a call that comes during a walk, a blow or another reaction is
  // dropped. A positive delay waits, zero plays from the start, and a negative one opens at the
  // key frame.
  if (m_nState != CS_IDLE) return;
  m_pAttacker = attacker;
  if (attacker != nullptr) m_fTargetYaw = YawToward(attacker->m_vPosition.x, attacker->m_vPosition.z);
  if (delay > 0) {
    m_nDelay = delay;
    m_nDelayCounter = 0;
    m_nState = CS_DEFENSE_DELAY;
    return;
  }
  ChooseReaction();
  // The blow has already arrived, as with the -1 passed by StepArrowFlight, so the lead-in is
  // skipped and the blow is due at the creature's next step.
  if (delay < 0 && m_pCurrentAnimation != nullptr) CreatureShowFrame(m_pCurrentAnimation, m_pCurrentAnimation->GetCritKey());
  // Has to follow ChooseReaction, which may change m_fTargetYaw for a death.
  RotateTo(m_fTargetYaw, TURN_STEPS);
  m_nState = CS_DEFENSE;
}

// Unlike in StartDefenseFrom, the delay counts to the key frame, not to the clip's start, and the
// creature need not be idle. With a key 8 steps in, a delay of 20 waits 12 steps and then plays
// the whole clip; a delay of 5 starts at once, 3 frames into it.
void CTacticCreature::StartDefense(float x, float z, int delay) {
  delay = CreatureSteps(delay);
  m_pAttacker = CurrentBattleCreature();
  m_fTargetYaw = x == KEEP_FACING ? m_vRotation.y : YawToward(x, z);
  // Tells ApplyBlow to play the interaction between attacker and defender itself, once.
  m_bScriptedDefense = true;
  // Read before ChooseReaction, because PlaySet moves the set on and GetNext would then no longer
  // describe the clip being played.
  const int key = NextKey(GetLiveHealth() <= 0 ? m_pDeathSet.Get() : m_pDefenseSet.Get());
  if (delay >= key && delay - key > 0) {
    m_nDelay = delay - key;
    m_nDelayCounter = 0;
    m_nState = CS_DEFENSE_DELAY;
    return;
  }
  ChooseReaction();
  // The key frame comes delay steps from now: the clip starts that much before it.
  if (m_pCurrentAnimation != nullptr && delay < key)
    CreatureShowFrame(m_pCurrentAnimation, m_pCurrentAnimation->GetFirstFrame() + key - delay);
  RotateTo(m_fTargetYaw, TURN_STEPS);
  m_nState = CS_DEFENSE;
}

void CTacticCreature::LaunchArrow() {
  // Without an arrow or a target nothing is launched, but CS_SHOT still goes on to
  // CS_ARROW_FLIGHT, where an absent arrow is treated as one no longer flying.
  if (!m_pArrow || m_pTarget == nullptr) return;
  m_pArrow->Launch(m_pTarget);
  m_nArrowFlightSteps = m_pArrow->GetFlightSteps();
}

void CTacticCreature::Die() {
  // The body rests on the last frame of its fall: FixedUpdate stops advancing the clip in CS_DEAD,
  // though a remaining tilt is still played out.
  if (m_pCurrentAnimation != nullptr) CreatureShowFrame(m_pCurrentAnimation, m_pCurrentAnimation->GetLastFrame());
  m_nState = CS_DEAD;
  LeaveUnitSounds();
  FreeCell();
  // The creature must outlive its removal from the troop: this method and the rest of FixedUpdate
  // go on using its fields.
  if (m_pTroop != nullptr) m_pTroop->RemoveCreature(m_nIndex);
  m_nPendingDamage = 0;
}

void CTacticCreature::SetIdle() {
  PlaySet(m_pWaitSet.Get());
  // A creature that died has left the unit sounds and joins them again here; the flag prevents a
  // second joining.
  if (!m_bInSounds) JoinUnitSounds(false);
  m_nState = CS_IDLE;
}

void CTacticCreature::PlayVictory() {
  const nScript::Table animations = AnimationTable();
  // Without a "Victory" table the set is made with no clips listed, and the state is entered all
  // the same.
  const bool listed = !animations.IsEmpty() && animations.GetType("Victory") == LUA_TTABLE;
  // Either side celebrates with the plain creature effect.
  SetAnimSet(AS_VICTORY, listed ? new StackAnim(animations.GetTable("Victory"), "Creature", &m_pCurrentAnimation, "Victory")
                                : new StackAnim(&m_pCurrentAnimation));
  PlaySet(m_pVictorySet.Get());
  if (CHero::Exists()) {
    // The hero takes the creature's place and facing before the camera move below starts. The old
    // position is saved first, and the dirty flags mark both values as changed.
    CHero* hero = CHero::Instance();
    hero->m_vPreviousPosition = hero->m_vPosition;
    hero->m_vPosition = m_vPosition;
    hero->m_vRotation = m_vRotation;
    hero->m_bPositionDirty = true;
    hero->m_bRotationDirty = true;
  }
  if (CameraInterpolator::m_instance != nullptr && m_pTroop != nullptr)
    CameraInterpolator::m_instance->ToCurrentTroop(m_pTroop, nullptr, false, "ToHeroVictory", false);
  m_nState = CS_VICTORY;
}

int CTacticCreature::Resurrect(int health, int delay) {
  m_nTimer = CreatureSteps(delay) + RESURRECT_TIMER;
  m_bRisen = false;
  SetHealth(health);
  // The damage that killed the creature is cleared along with its preview, so it does not weigh on
  // the new health. The returned value is the health as stored by SetHealth.
  m_nPendingDamage = 0;
  m_nDamagePreview = 0;
  m_nState = CS_RESURRECT;
  return m_nHealth;
}

void CTacticCreature::Teleport(int cell, int delay) {
  // Only noted here: the creature stays where it is until RiseEffect places it near this cell.
  m_nTeleportCell = cell;
  m_nTimer = CreatureSteps(delay) + TELEPORT_TIMER;
  m_bRisen = false;
  m_nState = CS_TELEPORT;
}

void CTacticCreature::AlignDeathPose(float yaw) {
  D3DXMATRIX scale;
  D3DXMATRIX rotation;
  D3DXMATRIX translation;
  D3DXMatrixScaling(&scale, m_vScale.x, m_vScale.y, m_vScale.z);
  D3DXMatrixRotationY(&rotation, yaw * CREATURE_RADIANS);
  D3DXMatrixTranslation(&translation, m_vPosition.x, m_vPosition.y, m_vPosition.z);
  // Row-vector order: scale, then turn, then move. The yaw comes as an argument because the body
  // is still turning toward it, so m_vRotation would give the wrong slope.
  D3DXMATRIX pose = scale * rotation * translation;
  D3DXVECTOR3 footprint[8];
  for (int i = 0; i < 8; ++i) {
    D3DXVec3TransformCoord(&footprint[i], &m_LocalBox[i], &pose);
    // Back to offsets from the creature, with its scale and turn kept.
    footprint[i] -= m_vPosition;
  }
  float pitch = 0.0f;
  float roll = 0.0f;
  float height = 0.0f;
  AlignToTerrain(footprint, m_vPosition, pose, &pitch, &roll, &height);
  // A clip of no frames has no fall to spread the tilt over: the body stays as it is.
  const int frames = m_pCurrentAnimation != nullptr
                         ? m_pCurrentAnimation->GetLastFrame() - m_pCurrentAnimation->GetFirstFrame() + 1
                         : 0;
  if (frames <= 0) {
    m_nTiltSteps = 0;
    m_fPitchStep = 0.0f;
    m_fRollStep = 0.0f;
    return;
  }
  // The tilt grows evenly with the fall: a pitch of 30 over a clip of frames 1 to 60 adds 0.5 a
  // step for 60 steps.
  m_nTiltSteps = frames;
  m_fPitchStep = pitch / static_cast<float>(frames);
  m_fRollStep = roll / static_cast<float>(frames);
}

// --- The blow and the rising effect -----------------------------------------------------------

void CTacticCreature::ShowNumber(const std::string& text, bool died, bool healing) {
  // A battle run without a screen (no scene, or no text to write the number with: the
  // battle pieces driven by hand in tools and fuzzing) shows no number.
  CScene* scene = GetBattleScene();
  if (scene == nullptr || CTextManager::GetCurrent() == nullptr) return;
  const nScript::Table settings = GlobalTable("HealthUpper");
  const float offset = settings.IsEmpty() ? 0.0f : settings.GetNumber("OffsetHeight", 0.0f);
  D3DXVECTOR3 screen(0.0f, 0.0f, 0.0f);
  // Without a camera the number is put at the screen's corner, 0, 0. The head point is already in
  // world space, hence the identity world matrix in the projection.
  if (s_pCamera != nullptr) {
    const D3DXVECTOR3 head(m_vPosition.x, m_vPosition.y + 2.0f * GetBoxHeight() + offset, m_vPosition.z);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVec3Project(&screen, &head, &s_pCamera->m_Viewport, &s_pCamera->GetProjection(), &s_pCamera->GetView(),
                    &identity);
  }
  scene->AddObject(new HealthUpper(screen.x, screen.y, text, died, healing));
}

void CTacticCreature::ApplyBlow() {
  // Set before anything else, so FixedUpdate does not land the same blow again at the clip's end.
  m_bBlowApplied = true;
  const std::string text = DamageText();
  // Computed in 64 bits, then clamped: health 30 less 45 gives 0, and health 90 with -20 of damage
  // is 110, cut to a maximum of 100.
  const long long left = static_cast<long long>(m_nHealth) - m_nPendingDamage;
  SetHealth(static_cast<int>(std::clamp<long long>(left, 0, m_nMaxHealth)));
  ShowNumber(text, m_nHealth == 0, false);
  // The code below reads the attacker's position, so a blow without an attacker is ascribed to the
  // creature itself. CS_IDLE clears the pointer again.
  if (m_pAttacker == nullptr) m_pAttacker = this;
  if (m_bScriptedDefense) {
    PlayInteraction(m_pAttacker, this);
    m_bScriptedDefense = false;
  }
  UpdateHealthRatio();
  // Blood appears once until the creature is idle again, and only if m_Blood names an effect.
  if (!m_bBloodShown) {
    m_bBloodShown = true;
    CCollector* collector = GetBattleScene();
    if (collector != nullptr && !m_Blood.empty()) {
      const D3DXVECTOR3 hit(m_vPosition.x, m_vPosition.y + GetBoxHeight(), m_vPosition.z);
      new CBlood(hit, m_pAttacker->m_vPosition, m_Blood, collector);
    }
  }
  // Raised last, so handlers see the new health; the creature's own listeners hear of it before
  // the global ones.
  evCreatureInfo info(this);
  m_DefenseEvent.Raise(info);
  g_evCreatureDefense.Raise(info);
}

void CTacticCreature::RiseEffect(int cell, const char* particles, const char* sound) {
  // Placement comes first: the effect's origin is taken from m_vPosition below.
  PlaceNear(cell);
  if (CCollector* list = GetBattleList()) {
    auto* system = new NParticleSystem::CParticleSystem(std::string(), nullptr, false);
    try {
      system->LoadFromFile(particles);
    } catch (...) {
      // Until AddObject the system belongs to this method alone, so a failed load must delete it
      // before passing the exception on.
      delete system;
      throw;
    }
    system->Start(0, 0.0f);
    system->SetUpdateDistanceSq(RISE_UPDATE_DISTANCE * RISE_UPDATE_DISTANCE);
    system->Show();
    system->Start(0, 0.0f);
    system->Update(RISE_FIRST_UPDATE_MS);
    system->m_OriginPos.Set(m_vPosition);
    system->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    list->AddObject(system);
  }
  if (NSound::Sound::IsSystemStarted()) {
    NSound::Sound2D* played = NSound::GetSound2D(sound);
    const NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance();
    played->SetVolume(units != nullptr ? units->GetMasterVolume() : 1.0f, false);
    played->Play(1, 0);
  }
}

// --- The fixed step ---------------------------------------------------------------------------

void CTacticCreature::StepWalk() {
  // Raised before use, since MoveTo has already shown frame 0. A trajectory of 10 frames shows 1
  // to 9 in nine steps, and the tenth step ends the walk and restores the ordinary step length.
  ++m_nWalkCounter;
  const int count = m_pTrajectory != nullptr ? static_cast<int>(m_pTrajectory->GetFrameCount()) : 0;
  if (m_nWalkCounter >= count) {
    PlaySet(m_pWaitSet.Get());
    m_fStep = STEP_MS;
    m_nState = CS_IDLE;
    return;
  }
  const NTrajectoryMove::ST_FRAME_POS_ANGLE& point = m_pTrajectory->GetFrame(static_cast<unsigned>(m_nWalkCounter));
  CreatureShowFrame(m_pCurrentAnimation, point.frame);
  RotateTo(point.angle, TURN_STEPS);
  SetGroundPosition(point.x, point.z);
}

void CTacticCreature::StepArrowFlight() {
  // While the arrow flies the archer finishes the shot clip and then waits in the wait set; the
  // state is held until the flight is over.
  if (m_pArrow && m_pArrow->IsFlying()) {
    if (m_pShotSet && m_pShotSet->Contains(m_pCurrentAnimation) && ClipFinished())
      PlaySet(m_pWaitSet.Get());
    else
      RootMotion(m_fTargetYaw);
    return;
  }
  if (m_pWaitSet && m_pWaitSet->Contains(m_pCurrentAnimation)) {
    m_nState = CS_IDLE;
  } else if (ClipFinished()) {
    PlaySet(m_pWaitSet.Get());
    m_nState = CS_IDLE;
  } else if (!m_bReactionStarted) {
    // The shot clip may run for many steps after the flight, so the flag keeps the interaction and
    // the target's reaction to one start.
    m_bReactionStarted = true;
    PlayInteraction(this, m_pTarget);
    if (m_pTarget != nullptr) m_pTarget->StartDefenseFrom(this, -1);
  }
}

void CTacticCreature::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  // Taken before the state and the clip move on, so it holds the progress of the step before.
  m_fLastProgress = GetAnimProgress();
  m_bClipStarted = false;
  switch (m_nState) {
    case CS_IDLE:
      m_bBloodShown = false;
      m_pAttacker = nullptr;
      break;
    case CS_WALK:
      StepWalk();
      break;
    case CS_WALK_DELAY:
      // Counted in m_nWalkCounter, not m_nDelayCounter, and cleared because StepWalk goes on to
      // use it as a frame index.
      if (++m_nWalkCounter >= m_nDelay) {
        m_nWalkCounter = 0;
        m_fStep = WALK_STEP_MS;
        m_nState = CS_WALK;
        PlaySet(m_pCurrentSet);
      }
      break;
    case CS_ATTACK_DELAY:
      // A delay of 3 lets two steps pass and starts the clip in the third. The defense and shot
      // delays count in the same way.
      if (++m_nDelayCounter >= m_nDelay) {
        PlaySet(m_pAttackSet.Get());
        RotateTo(m_fTargetYaw, TURN_STEPS);
        m_nState = CS_ATTACK;
      }
      break;
    case CS_ATTACK:
      // The key is tested before the end, so a clip whose key is its last frame still raises its
      // event before the wait set replaces it.
      if (ClipAtKey()) {
        nEvent::NullInfo info;
        m_AttackEvent.Raise(info);
        if (m_pTarget != nullptr) PlayInteraction(this, m_pTarget);
      }
      if (ClipFinished()) {
        PlaySet(m_pWaitSet.Get());
        m_nState = CS_IDLE;
      } else {
        RootMotion(m_fTargetYaw);
      }
      break;
    case CS_DEFENSE_DELAY:
      if (++m_nDelayCounter >= m_nDelay) {
        ChooseReaction();
        RotateTo(m_fTargetYaw, TURN_STEPS);
        m_nState = CS_DEFENSE;
      }
      break;
    case CS_DEFENSE:
      if (ClipAtKey() && !m_bBlowApplied) ApplyBlow();
      if (ClipFinished()) {
        // A reaction clip without a key frame lands its blow at its end.
        if (!m_bBlowApplied) ApplyBlow();
        if (m_nHealth > m_nPendingDamage) {
          PlaySet(m_pWaitSet.Get());
          m_nState = CS_IDLE;
        } else {
          Die();
        }
      } else {
        RootMotion(m_vRotation.y);
      }
      break;
    case CS_SHOT_DELAY:
      if (++m_nDelayCounter >= m_nDelay) {
        PlaySet(m_pShotSet.Get());
        RotateTo(m_fTargetYaw, TURN_STEPS);
        m_nState = CS_SHOT;
      }
      break;
    case CS_SHOT:
      if (ClipAtKey()) {
        LaunchArrow();
        m_nDelayCounter = 0;
        m_nState = CS_ARROW_FLIGHT;
      }
      // Also runs in the step that launches the arrow; from the next step StepArrowFlight takes
      // over the motion.
      RootMotion(m_fTargetYaw);
      break;
    case CS_VICTORY:
      if (ClipFinished()) m_nState = CS_IDLE;
      break;
    case CS_ARROW_FLIGHT:
      StepArrowFlight();
      break;
    case CS_RESURRECT:
    case CS_TELEPORT: {
      // The test uses the value before the decrement. m_bRisen keeps the effect to one play,
      // though the condition stays true for the rest of the countdown.
      const int before = m_nTimer--;
      // The effect plays once, when the timer passes the rising step (at once for a timer
      // that starts below it).
      if (!m_bRisen && before <= RISE_TIMER) {
        m_bRisen = true;
        if (m_nState == CS_RESURRECT)
          RiseEffect(m_nCell, "spRessurection.psp", "resurrection.wav");
        else
          RiseEffect(m_nTeleportCell, "spTeleport2.psp", "teleport_in.wav");
      }
      if (m_nTimer <= 0) {
        // Only the resurrected creature goes through SetIdle, as it may have to rejoin the unit
        // sounds; the teleported one just starts its wait set at random.
        if (m_nState == CS_RESURRECT) {
          SetIdle();
        } else {
          PlaySet(m_pWaitSet.Get(), true);
          m_nState = CS_IDLE;
        }
      }
      break;
    }
    default:
      break;
  }
  // A clip started in this step shows its first frame until the next one, as a clip
  // started between steps does: a delayed blow or reaction keeps the timing of one
  // started at once, delay steps later.
  if (m_nState != CS_DEAD && !m_bClipStarted) {
    if (m_pCurrentSet != nullptr) m_pCurrentSet->Update();
    if (m_pCurrentAnimation != nullptr) m_pCurrentAnimation->FixedUpdate();
  }
  // Kept outside the clip's condition, so the tilt also advances in the step that starts the death
  // clip and after the state becomes CS_DEAD.
  if (m_nTiltSteps > 0) {
    m_vRotation.x += m_fPitchStep;
    m_vRotation.z += m_fRollStep;
    m_bRotationDirty = true;
    --m_nTiltSteps;
  }
}
