#include "tactic/TacticCreature.h"

CTacticCreature::CTacticCreature(const std::string& unitName, nScript::Table& battleParams, int index,
                                 CTacticTroop* troop)
    : CRenderObject3D(std::string(), nullptr), CShadowObject(false), m_nIndex(index), m_pTroop(troop) {
  m_sName = unitName;
  m_BattleParams = battleParams;
}

CTacticCreature::CTacticCreature() : CRenderObject3D(std::string(), nullptr), CShadowObject(false) {}

CTacticCreature::CTacticCreature(nScript::TableGet& /*args*/) : CTacticCreature() {}

CTacticCreature::~CTacticCreature() noexcept(false) = default;

void CTacticCreature::Update(float elapsedMs) { CRenderObject3D::Update(elapsedMs); }
void CTacticCreature::Render() {}
void CTacticCreature::OnLostDevice() {}
void CTacticCreature::OnResetDevice() {}
void CTacticCreature::FixedUpdate() { CRenderObject3D::FixedUpdate(); }
float CTacticCreature::GetAnimProgress() { return 0.0f; }
float CTacticCreature::GetAnimDuration() { return 0.0f; }
const std::string& CTacticCreature::GetAnimName() { return CRenderObject3D::GetAnimName(); }
float CTacticCreature::GetAnimFrameTime() { return 0.0f; }
void CTacticCreature::ApplyPosition() { CRenderObject3D::ApplyPosition(); }
void CTacticCreature::ComposeWorld() { CRenderObject3D::ComposeWorld(); }

void CTacticCreature::SetHealth(int health) { m_nHealth = health; }
void CTacticCreature::SetPendingDamage(int damage, bool critical) {
  m_nPendingDamage = damage;
  m_bCritical = critical;
}
void CTacticCreature::UpdateAliveFlag() { m_bHealthBarShown = GetLiveHealth() > 0; }
void CTacticCreature::Kill() {}
bool CTacticCreature::IsDeadOrDying() const { return m_nState == CS_DEAD || GetLiveHealth() == 0; }

void CTacticCreature::SetCell(int cell) { m_nCell = cell; }
void CTacticCreature::FreeCell() {}
void CTacticCreature::PlaceNear(int cell) { m_nCell = cell; }
int CTacticCreature::GetSide() const { return 0; }
bool CTacticCreature::IsHostileTo(int side) const { return (GetSide() == 1) != (side == 1); }
float CTacticCreature::GetBoxHeight() const { return 0.0f; }
float CTacticCreature::GetBoxWidth() const { return 0.0f; }
bool CTacticCreature::PickBox(const D3DXVECTOR3&, const D3DXVECTOR3&) { return false; }
bool CTacticCreature::IntersectRay(const D3DXVECTOR3&, const D3DXVECTOR3&) { return false; }

void CTacticCreature::MoveTo(int, CTrajectoryMove*, CWidthFind*, int) {}
void CTacticCreature::StartAttack(CTacticCreature*, int) {}
void CTacticCreature::StartShot(CTacticCreature*, int) {}
void CTacticCreature::StartCast(const D3DXVECTOR3&) {}
int CTacticCreature::GetHitOffset(CTacticCreature*) const { return 0; }
void CTacticCreature::StartDefenseFrom(CTacticCreature*, int) {}
void CTacticCreature::StartDefense(float, float, int) {}
void CTacticCreature::LaunchArrow() {}
void CTacticCreature::Die() {}
void CTacticCreature::SetIdle() {}
void CTacticCreature::PlayVictory() {}
int CTacticCreature::Resurrect(int health, int) { return health; }
void CTacticCreature::Teleport(int, int) {}
void CTacticCreature::AlignDeathPose(float) {}
std::string CTacticCreature::DamageText() const { return std::string(); }

int CTacticCreature::LuaAddHealth(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaSubHealth(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaGetPos(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaSubscribeDefense(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaUnsubscribeDefense(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaGetHeight(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaGetWidth(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaPlayDefense(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaSetSubHealth(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaBattleInfo(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaGetCritKeyCast(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaDropDownSpell(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaAfterChangeSpeed(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaAfterChangeRange(nScript::TableGet&) { return 0; }
int CTacticCreature::LuaSetHealthBar(nScript::TableGet&) { return 0; }

const ST_LUA_METHOD<CTacticCreature>* CTacticCreature::LuaMethods() {
  static const ST_LUA_METHOD<CTacticCreature> methods[] = {
      {"AddHealth", &CTacticCreature::LuaAddHealth},
      {"SubHealth", &CTacticCreature::LuaSubHealth},
      {"GetPos", &CTacticCreature::LuaGetPos},
      {"SubscribeDefense", &CTacticCreature::LuaSubscribeDefense},
      {"UnsubscribeDefense", &CTacticCreature::LuaUnsubscribeDefense},
      {"GetHeight", &CTacticCreature::LuaGetHeight},
      {"GetWidth", &CTacticCreature::LuaGetWidth},
      {"PlayDefense", &CTacticCreature::LuaPlayDefense},
      {"SetSubHealth", &CTacticCreature::LuaSetSubHealth},
      {"BattleInfo", &CTacticCreature::LuaBattleInfo},
      {"GetCritKeyCast", &CTacticCreature::LuaGetCritKeyCast},
      {"DropDownSpell", &CTacticCreature::LuaDropDownSpell},
      {"AfterChangeSpeed", &CTacticCreature::LuaAfterChangeSpeed},
      {"AfterChangeRange", &CTacticCreature::LuaAfterChangeRange},
      {"SetHealthBar", &CTacticCreature::LuaSetHealthBar},
      {nullptr, nullptr},
  };
  return methods;
}

void RegisterTacticCreatureClass() { CLuaClass<CTacticCreature>::Register("TacticCreature"); }
void CTacticCreature::SetAnimSet(E_ANIM_SET, StackAnim*) {}
