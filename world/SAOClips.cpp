#include "world/SAOClips.h"

#include <algorithm>
#include <array>

#include "core/GameException.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "script/LuaGate.h"
#include "script/VM.h"

namespace {

constexpr std::array<const char*, 11> kBoundNames = {
    "saoMagicBarrier",       "saoCastle01GateDoors", "saoSuspensionBridge",       "saoGateToZ13_Doors",
    "saoCastle14GateDoors",  "saoCastle19GateDoors", "saoBridgeBroken3",          "saoCastle21GateDoors",
    "saoBridgeToVarnholt",   "saoBridgeToVarnholtBroken", "saoCastle06GateDoors",
};
constexpr std::array<const char*, 4> kShipNames = {"saoHeroShip2", "saoCont2Ship1", "saoCont2Ship2", "saoCont2Ship3"};

template <std::size_t N>
bool SAOClipsNameIn(const std::array<const char*, N>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == n; });
}

// The clip list under key, or an empty set when the key holds no table.
std::unique_ptr<StackAnim> SAOClipsSet(const nScript::Table& animation, const char* key, const std::string& effect,
                                       CSimpleAnimation** slot) {
  if (animation.GetType(key) != LUA_TTABLE) return std::make_unique<StackAnim>(slot);
  return std::make_unique<StackAnim>(animation.GetTable(key), effect, slot, std::string());
}

}  // namespace

nScript::Table SAOClips::Describe(const std::string& name) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) THROW_GAME_EXCEPTION("SAO '" + name + "': no script state");
  nScript::CLuaGate::GetGlobal(L, "SAO");
  const bool haveTable = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!haveTable) THROW_GAME_EXCEPTION("SAO '" + name + "': no table SAO");
  const nScript::Table all("SAO");
  if (all.GetType(name.c_str()) != LUA_TTABLE) THROW_GAME_EXCEPTION("no table SAO." + name);
  nScript::Table entry = all.GetTable(name.c_str());
  if (entry.GetType("Animation") != LUA_TTABLE) THROW_GAME_EXCEPTION("no table SAO." + name + ".Animation");
  return entry;
}

SAOClips::SAOClips(const std::string& name, const std::string& effectName, CSimpleAnimation** slot)
    : m_ppSlot(slot) {
  const nScript::Table entry = Describe(name);
  const nScript::Table animation = entry.GetTable("Animation");
  m_pActive = SAOClipsSet(animation, "Active", effectName, slot);
  m_pTransition = SAOClipsSet(animation, "Talk", effectName, slot);
  m_pInactive = SAOClipsSet(animation, "Inactive", effectName, slot);
  m_fViewDistance = entry.GetNumber("ViewDistance", 0.0f);
  m_bEnabled = entry.GetBool("Enabled", false);
  Play(m_pActive.get(), true);
}

SAOClips::~SAOClips() noexcept(false) {
  // The slot must not keep a clip of the sets that go now.
  if (m_ppSlot != nullptr) *m_ppSlot = nullptr;
}

void SAOClips::Play(StackAnim* set, bool randomStart) {
  m_pCurrentSet = set;
  set->Next(randomStart);
}

void SAOClips::Active() {
  Play(m_pActive.get(), true);
  m_nTalkMode = TM_IDLE;
  m_bActived = true;
}

void SAOClips::Inactive() {
  m_bActived = false;
  m_nInactiveCount = 0;
  if (m_pTransition->GetNext() == nullptr) {
    // Nothing to play between the states: the transition has ended already.
    ++m_nInactiveCount;
    Action();
    return;
  }
  Play(m_pTransition.get(), false);
  m_nTalkMode = TM_TRANSITION;
}

void SAOClips::Action() {
  Play(m_pInactive.get(), false);
  m_nTalkMode = TM_IDLE;
}

void SAOClips::Step() {
  if (*m_ppSlot != nullptr) (*m_ppSlot)->FixedUpdate();
  if (m_pCurrentSet != nullptr) m_pCurrentSet->Update();
  CSimpleAnimation* current = *m_ppSlot;
  if (m_nTalkMode == TM_TRANSITION && current != nullptr && current->IsFinished()) {
    ++m_nInactiveCount;
    Action();
  }
}

bool SAOClips::IsOverlay(const std::string& name) { return name == kBoundNames[0]; }
bool SAOClips::KeepsBindings(const std::string& name) { return SAOClipsNameIn(kBoundNames, name); }
bool SAOClips::IsReflected(const std::string& name) { return SAOClipsNameIn(kShipNames, name); }
bool SAOClips::CastsShadow(const std::string& name) { return name != "saoLiftCabinUp" && name != "saoLiftCabinDown"; }
