#include "tactic/TacticCreature.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <vector>

#include "core/Collector.h"
#include "core/GameException.h"
#include "core/TruncateToInt.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/UnitShadow.h"
#include "platform/D3DX9Core.h"
#include "render/Frustum.h"
#include "render/RenderDevice.h"
#include "render/iHeightMap.h"
#include "script/LuaGate.h"
#include "sound/UnitSoundManager.h"
#include "tactic/AroundGex.h"
#include "tactic/Arrow.h"
#include "tactic/GexField.h"
#include "tactic/HealthBar3D.h"
#include "tactic/TacticHooks.h"
#include "tactic/TacticTroop.h"
#include "world/CalcLodFactor.h"

namespace {

// Unit[name].Animation[key] when it is a table; an empty handle otherwise.
nScript::Table CreatureAnimationList(const nScript::Table& animations, const char* key) {
  if (animations.IsEmpty() || animations.GetType(key) != LUA_TTABLE) return nScript::Table();
  return animations.GetTable(key);
}

// A text field; "" when the table or the field holds no text (a unit table without its
// materials plays no blow sounds, a missing trail file makes a trail of nothing).
std::string CreatureText(const nScript::Table& table, const char* key) {
  if (table.IsEmpty()) return std::string();
  const int type = table.GetType(key);
  return type == LUA_TSTRING || type == LUA_TNUMBER ? table.GetString(key) : std::string();
}

}  // namespace

nScript::Table CTacticCreature::GlobalTable(const char* name) {
  lua_State* L = nScript::g_pLuaState;
  nScript::CLuaGate::GetGlobal(L, name);
  nScript::Table table = lua_istable(L, -1) ? nScript::Table(-1) : nScript::Table();
  lua_pop(L, 1);
  return table;
}

nScript::Table CTacticCreature::AnimationTable() const {
  const nScript::Table units = GlobalTable("Unit");
  if (units.IsEmpty() || units.GetType(m_sName.c_str()) != LUA_TTABLE) return nScript::Table();
  const nScript::Table unit = units.GetTable(m_sName.c_str());
  if (unit.GetType("Animation") != LUA_TTABLE) return nScript::Table();
  return unit.GetTable("Animation");
}

// --- Life cycle -------------------------------------------------------------------------------

CTacticCreature::CTacticCreature(const std::string& unitName, nScript::Table& battleParams, int index,
                                 CTacticTroop* troop)
    : CRenderObject3D(std::string(), nullptr), CShadowObject(false), m_nIndex(index), m_pTroop(troop) {
  m_sName = unitName;
  m_bLoaded = true;
  NoteLive(true);
  m_BattleParams = battleParams;
  // A negative maximum would make every ratio negative: no health at all is 0.
  m_nMaxHealth = std::max(0, TruncateToInt(battleParams.GetNumber("Health")));
  SetHealth(m_nMaxHealth);
  battleParams.SetNumber("TabHealth", static_cast<float>(m_nMaxHealth));
  UpdateHealthRatio();
  if (troop != nullptr && !troop->m_troopTable.IsEmpty() && troop->m_troopTable.GetType("Units") == LUA_TTABLE) {
    const nScript::Table units = troop->m_troopTable.GetTable("Units");
    if (units.GetType(index + 1) == LUA_TTABLE) m_UnitEntry = units.GetTable(index + 1);
  }
  RegisterPlayDefense();
  ++s_nLiveCount;
  m_pField = CGexField::m_instance;

  LoadAnimationSets();
  m_nLod = 2;
  if (m_pMoveSet && !m_pMoveSet->GetEntries().empty()) {
    const D3DXVECTOR3* corners = m_pMoveSet->GetEntries().front().m_pAnimation->GetBoxCorners();
    if (corners != nullptr) std::copy(corners, corners + 8, m_LocalBox);
  }
  std::copy(m_LocalBox, m_LocalBox + 8, m_WorldBox);
  m_nState = CS_IDLE;

  // A creature made without a device (tools, logic tests) draws no shadow and no bar.
  if (g_pD3DDevice != nullptr) {
    m_pShadow = CUnitShadow::ForFigure(&m_pCurrentAnimation, this).release();
    m_pHealthBar = new CHealthBar3D(this);
  }
  JoinUnitSounds(true);

  m_nShotObjectIndex = TruncateToInt(battleParams.GetNumber("RangeAttackObjectID"));
  m_sAttackMaterial = CreatureText(battleParams, "AttackMaterial");
  m_sDefenseMaterial = CreatureText(battleParams, "DefenseMaterial");
  m_sShotEffectFile = CreatureText(battleParams, "RangeAttackObjectPSP");
  if (troop != nullptr && troop->m_bRanged) MakeArrow();
  ReadBlood();

  m_nPendingDamage = 0;
  m_bCritical = false;
  m_sCriticalText = CreatureText(GlobalTable("LocalTexts"), "tCriticalHit");
  m_nTimer = 0;
  m_nTiltSteps = 0;
}

CTacticCreature::CTacticCreature() : CRenderObject3D(std::string(), nullptr), CShadowObject(false) {}

CTacticCreature::CTacticCreature(nScript::TableGet& /*args*/) : CTacticCreature() {}

CTacticCreature::~CTacticCreature() noexcept(false) {
  LeaveUnitSounds();
  delete m_pShadow;
  m_pShadow = nullptr;
  m_pHealthBar.Release();
  m_pArrow.Release();
  m_pCurrentAnimation = nullptr;
  m_pCurrentSet = nullptr;
  for (E_ANIM_SET which : {AS_WAIT, AS_MOVE, AS_VICTORY, AS_ATTACK, AS_SHOT, AS_DEFENSE, AS_DEATH, AS_CAST})
    SetRef(which) = nullptr;
  if (m_bLoaded) {
    --s_nLiveCount;
    NoteLive(false);
  }
}

CRefPtr<StackAnim>& CTacticCreature::SetRef(E_ANIM_SET which) {
  switch (which) {
    case AS_WAIT: return m_pWaitSet;
    case AS_MOVE: return m_pMoveSet;
    case AS_VICTORY: return m_pVictorySet;
    case AS_ATTACK: return m_pAttackSet;
    case AS_SHOT: return m_pShotSet;
    case AS_DEFENSE: return m_pDefenseSet;
    case AS_DEATH: return m_pDeathSet;
    case AS_CAST: break;
  }
  return m_pCastSet;
}

void CTacticCreature::SetAnimSet(E_ANIM_SET which, StackAnim* set) {
  CRefPtr<StackAnim>& slot = SetRef(which);
  if (slot.Get() == m_pCurrentSet && set != m_pCurrentSet) {
    m_pCurrentSet = nullptr;
    m_pCurrentAnimation = nullptr;
  }
  slot = set;
}

StackAnim* CTacticCreature::MakeSet(const nScript::Table& list, const std::string& effectName, const char* tag) {
  if (list.IsEmpty()) return new StackAnim(&m_pCurrentAnimation);
  return new StackAnim(list, effectName, &m_pCurrentAnimation, tag);
}

void CTacticCreature::LoadAnimationSets() {
  const std::string effect = GetSide() == 1 ? "CreatureEnemy" : "Creature";
  const nScript::Table animations = AnimationTable();
  m_pWaitSet = MakeSet(CreatureAnimationList(animations, "WaitTactical"), effect, "WaitTactical");
  m_pCurrentSet = m_pWaitSet.Get();
  m_pCurrentSet->Next(true);
  m_pMoveSet = MakeSet(CreatureAnimationList(animations, "MoveTactical"), effect, "MoveTactical");
  m_pAttackSet = MakeSet(CreatureAnimationList(animations, "Attack"), effect, "Attack");
  m_pShotSet = MakeSet(CreatureAnimationList(animations, "RangeAttack"), effect, "RangeAttack");
  m_pDefenseSet = MakeSet(CreatureAnimationList(animations, "Defense"), effect, "Defense");
  const bool deathTactical = !animations.IsEmpty() && animations.GetType("DeathTactical") == LUA_TTABLE;
  m_pDeathSet = MakeSet(CreatureAnimationList(animations, deathTactical ? "DeathTactical" : "Death"), effect,
                        "DeathTactical");
  const bool cast = !animations.IsEmpty() && animations.GetType("Cast") != LUA_TNIL;
  m_pCastSet = MakeSet(CreatureAnimationList(animations, cast ? "Cast" : "CastTactical"), effect, "CastTactical");
}

void CTacticCreature::MakeArrow() {
  if (!m_pShotSet || m_pShotSet->GetEntries().empty()) return;
  CSimpleAnimation* shot = m_pShotSet->GetEntries().front().m_pAnimation.Get();
  m_pArrow = new Arrow(shot->GetMesh(), m_nShotObjectIndex, shot->GetCritKey(), this, m_sShotEffectFile);
  if (CCollector* list = GetBattleList()) list->AddObjectNotOwned(m_pArrow.Get());
}

void CTacticCreature::ReadBlood() {
  if (m_BattleParams.GetType("Blood") != LUA_TTABLE) return;
  const nScript::Table blood = m_BattleParams.GetTable("Blood");
  const int count = blood.GetSize();
  for (int k = 1; k <= count; ++k) {
    if (blood.GetType(k) != LUA_TTABLE) continue;
    const nScript::Table entry = blood.GetTable(k);
    ST_BLOOD_ENTRY record;
    record.m_nDelay = std::max(0, TruncateToInt(entry.GetNumber(1)));
    record.m_fHeight = entry.GetNumber(2);
    record.m_fAngle = entry.GetNumber(3);
    record.m_sFile = entry.GetString(4);
    m_Blood.push_back(record);
  }
}

void CTacticCreature::JoinUnitSounds(bool listed) {
  NSound::UnitSoundManager* sounds = NSound::UnitSoundManager::Instance();
  if (sounds == nullptr) return;
  sounds->AddUnit(this, listed, false);
  m_bInSounds = true;
}

void CTacticCreature::LeaveUnitSounds() {
  NSound::UnitSoundManager* sounds = NSound::UnitSoundManager::Instance();
  if (m_bInSounds && sounds != nullptr) sounds->RemoveUnit(this);
  m_bInSounds = false;
}

void CTacticCreature::PlayInteraction(CTacticCreature* attacker, CTacticCreature* target) {
  NSound::UnitSoundManager* sounds = NSound::UnitSoundManager::Instance();
  if (sounds != nullptr && attacker != nullptr && target != nullptr) sounds->PlayInteractionSound(attacker, target);
}

// --- Health -----------------------------------------------------------------------------------

void CTacticCreature::UpdateHealthRatio() {
  m_fHealthRatio = m_nMaxHealth > 0 ? static_cast<float>(GetLiveHealth()) / static_cast<float>(m_nMaxHealth) : 0.0f;
}

void CTacticCreature::SetHealth(int health) {
  health = std::clamp(health, 0, m_nMaxHealth);
  m_nHealth = health;
  m_fHealthRatio = m_nMaxHealth > 0 ? static_cast<float>(health) / static_cast<float>(m_nMaxHealth) : 0.0f;
  if (health == 0) m_bHealthBarShown = false;
  if (!m_UnitEntry.IsEmpty() && m_UnitEntry.GetType("BattleParams") == LUA_TTABLE)
    m_UnitEntry.GetTable("BattleParams").SetNumber("Health", static_cast<float>(health));
  m_nPendingDamage = 0;
  m_bCritical = false;
}

void CTacticCreature::SetPendingDamage(int damage, bool critical) {
  m_bCritical = critical;
  m_nPendingDamage = std::min(damage, m_nHealth);
}

int CTacticCreature::GetLiveHealth() const {
  const long long live = static_cast<long long>(m_nHealth) - m_nPendingDamage;
  return static_cast<int>(std::clamp<long long>(live, INT_MIN, INT_MAX));
}

void CTacticCreature::UpdateAliveFlag() { m_bHealthBarShown = GetLiveHealth() > 0; }

void CTacticCreature::Kill() {
  SetHealth(0);
  m_fHealthRatio = 0.0f;
  FreeCell();
  if (m_pTroop != nullptr) m_pTroop->RemoveCreature(m_nIndex);
  m_nPendingDamage = 0;
}

bool CTacticCreature::IsDeadOrDying() const { return m_nState == CS_DEAD || GetLiveHealth() == 0; }

// --- Place and geometry -----------------------------------------------------------------------

void CTacticCreature::SetCell(int cell) {
  if (m_pField == nullptr || !m_pField->IsInside(cell)) return;
  if (m_pField->IsInside(m_nCell) && m_pField->GetCell(m_nCell).pOccupant == this) {
    ST_GEX_CELL& old = m_pField->GetCell(m_nCell);
    old.pOccupant = nullptr;
    old.bFree = true;
  }
  m_nCell = cell;
  ST_GEX_CELL& record = m_pField->GetCell(cell);
  record.pOccupant = this;
  record.bFree = false;
  SetGroundPosition(record.x, record.z);
}

void CTacticCreature::FreeCell() {
  if (m_pField == nullptr || !m_pField->IsInside(m_nCell)) return;
  ST_GEX_CELL& record = m_pField->GetCell(m_nCell);
  record.pOccupant = nullptr;
  record.bFree = true;
}

void CTacticCreature::PlaceNear(int cell) {
  if (m_pField == nullptr || !m_pField->IsInside(cell)) return;
  if (m_pField->GetCell(cell).bFree) {
    SetCell(cell);
    return;
  }
  // Breadth first from the cell, each cell visited once, so a field without a free cell
  // ends the search instead of circling for ever.
  if (CAroundGex::GetTable() == nullptr) return;
  const CAroundGex around;
  std::vector<bool> seen(static_cast<std::size_t>(m_pField->GetCellCount()), false);
  std::deque<int> queue{cell};
  seen[static_cast<std::size_t>(cell)] = true;
  while (!queue.empty()) {
    const int from = queue.front();
    queue.pop_front();
    const int* neighbours = around.Around(from);
    for (int i = 0; i < CAroundGex::DIRECTIONS; ++i) {
      const int next = neighbours[i];
      if (!m_pField->IsInside(next) || seen[static_cast<std::size_t>(next)]) continue;
      if (m_pField->GetCell(next).bFree) {
        SetCell(next);
        return;
      }
      seen[static_cast<std::size_t>(next)] = true;
      queue.push_back(next);
    }
  }
}

int CTacticCreature::GetSide() const { return m_pTroop != nullptr ? m_pTroop->GetSide() : 0; }

bool CTacticCreature::IsHostileTo(int side) const { return (GetSide() == 1) != (side == 1); }

float CTacticCreature::GetBoxHeight() const { return m_LocalBox[4].y - m_LocalBox[0].y; }

float CTacticCreature::GetBoxWidth() const {
  return std::max(m_LocalBox[2].x - m_LocalBox[0].x, m_LocalBox[1].x - m_LocalBox[0].x);
}

bool CTacticCreature::PickBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  if (!m_bInFrustum || m_pCurrentAnimation == nullptr || m_pCurrentAnimation->GetMesh() == nullptr) return false;
  return m_pCurrentAnimation->GetMesh()->PickBox(origin, direction, m_WorldBox);
}

bool CTacticCreature::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  if (!m_bInFrustum || m_pCurrentAnimation == nullptr || m_pCurrentAnimation->GetMesh() == nullptr) return false;
  return m_pCurrentAnimation->GetMesh()->IntersectRay(origin, direction, m_mWorld,
                                                       m_pCurrentAnimation->GetCurrentFrame());
}

void CTacticCreature::ApplyPosition() {
  m_vPosition.y = iHeightMap::GetTerrainHeight(m_vPosition.x, m_vPosition.z);
  CRenderObject3D::ApplyPosition();
}

void CTacticCreature::ComposeWorld() {
  CRenderObject3D::ComposeWorld();
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&m_WorldBox[i], &m_LocalBox[i], &m_mWorld);
}

// --- Frame ------------------------------------------------------------------------------------

void CTacticCreature::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  m_bInFrustum = s_pFrustum != nullptr && s_pFrustum->IsBoxVisible(m_WorldBox);
  if (m_pHealthBar) m_pHealthBar->Update(elapsedMs);
}

void CTacticCreature::Render() {
  if (!m_bInFrustum) return;
  // The shadow first: its plane lies on the ground under the creature drawn over it.
  if (m_pShadow != nullptr) m_pShadow->Render();
  SetWorldTransform();
  m_nLod = CalcLodFactor(m_vPosition, BoxExtents(m_LocalBox), m_vScale);
  if (m_pCurrentAnimation != nullptr) m_pCurrentAnimation->DrawMeshPasses(m_nLod);
  if (m_bHealthBarShown && m_pHealthBar) m_pHealthBar->Render();
}

void CTacticCreature::OnLostDevice() {
  if (m_pShadow != nullptr) m_pShadow->OnLostDevice();
}

void CTacticCreature::OnResetDevice() {
  if (m_pShadow != nullptr) m_pShadow->OnResetDevice();
}

float CTacticCreature::GetAnimProgress() {
  if (m_pCurrentAnimation == nullptr) return 0.0f;
  const int count = m_pCurrentAnimation->GetMeshFrameCount();
  return count > 0 ? static_cast<float>(m_pCurrentAnimation->GetCurrentFrame()) / static_cast<float>(count) : 0.0f;
}

float CTacticCreature::GetAnimDuration() {
  return m_pCurrentAnimation != nullptr ? m_pCurrentAnimation->GetDuration() : 0.0f;
}

const std::string& CTacticCreature::GetAnimName() {
  return m_pCurrentAnimation != nullptr ? m_pCurrentAnimation->GetName() : CRenderObject3D::GetAnimName();
}

float CTacticCreature::GetAnimFrameTime() {
  return m_pCurrentAnimation != nullptr ? m_pCurrentAnimation->GetFrameTime() : 0.0f;
}
