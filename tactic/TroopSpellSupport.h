#pragma once
// The steps that every spell lying on a troop shares: finishing the spell of the same name
// already on the troop, the "CurStandardInfo" chunk that tells a script where the troop's
// banner stands, reading the spell's script tables (every failure names the spell), the turn
// counts read from scripts, and the followers that keep the spell's effect meshes above the
// banner or over the creatures.
//
// A spell owns one CTroopSpellSupport; it holds the followers through counted references and
// the spell's Spell[name] entry, and lets both go when the spell goes.
#include <memory>
#include <string>
#include <vector>

#include "core/RefPtr.h"
#include "platform/D3DX9Math.h"
#include "script/LOTable.h"
#include "script/Table.h"
#include "tactic/Follower.h"

class CRenderObject3D;
class CTacticTroop;

namespace nSpell {

class CTroopSpellSupport {
 public:
  // The most turns a script may give a spell; larger counts are cut down to it.
  static constexpr int MAX_TURNS = 100;
  // The turns of a spell whose script gives none (or no usable number).
  static constexpr int DEFAULT_TURNS = 3;
  // The most followers one spell keeps.
  static constexpr int MAX_FOLLOWERS = 16;

  // The troops of the player's side, for spells that only one of them may bear: the
  // running battle's hero troops (none outside a battle).
  static std::vector<CTacticTroop*> BattlePlayerTroops();
  // Test seam: production code never sets it; tests of troops without a battle name the
  // player's troops here.
  static inline std::vector<CTacticTroop*> (*s_testSeamPlayerTroops)() = &BattlePlayerTroops;

  CTroopSpellSupport() = default;
  ~CTroopSpellSupport() noexcept(false);
  CTroopSpellSupport(const CTroopSpellSupport&) = delete;
  CTroopSpellSupport& operator=(const CTroopSpellSupport&) = delete;

  // Finishes the spell of that name lying on the troop, if any: it leaves the troop's list
  // and is deleted.
  static void FinishSameName(CTacticTroop& troop, const std::string& name);
  // The position of the troop's banner and the height of its model; without a banner, the
  // troop's position and 0.
  static void GetStandardInfo(const CTacticTroop& troop, D3DXVECTOR3& position, float& height);
  // Runs "CurStandardInfo = { x = .., y = .., z = .., height = .. };" for the troop's banner,
  // two decimals each, whatever the process locale.
  static void RunStandardChunk(const CTacticTroop& troop);
  // The chunk's text for that position and height.
  static std::string StandardChunk(const D3DXVECTOR3& position, float height);
  // A turn count from a script's number: truncated toward zero, DEFAULT_TURNS for a value
  // that is absent or no finite number, between 0 and MAX_TURNS.
  static int TurnsFromScript(double value, bool present);
  // The player's troops (s_testSeamPlayerTroops).
  static std::vector<CTacticTroop*> PlayerTroops();

  // Runs the spell's script (name + ".lua").
  static void RunScript(const std::string& name);
  // SpellAct[name] after the script ran; throws when it is no table.
  static nScript::Table SpellActEntry(const std::string& name);
  // table[key] as a double when it is a number.
  static bool NumberField(const nScript::Table& table, const char* key, double& value);
  // The handle of table[key] when it is a table, else an empty handle.
  static nScript::Table SubTable(const nScript::Table& table, const char* key);
  static nScript::Table SubTable(const nScript::Table& table, int index);
  // The live render object at table[key]; null for anything else.
  static CRenderObject3D* MeshOf(const nScript::Table& table, const char* key);
  // Throws "Заклинание <name>: <what>".
  [[noreturn]] static void Fail(const std::string& name, const std::string& what);

  // A follower keeping the object at that offset from the followed one, in the current
  // scene's collector. Null objects, and followers beyond MAX_FOLLOWERS, are left out.
  void Follow(CRenderObject3D* object, CRenderObject3D* followed, const D3DXVECTOR3& offset);
  // Every follower steps down (a spell below this one left the troop).
  void StepDown();
  // Releases every follower.
  void ReleaseFollowers();
  // The spell's entry Spell[name] of the global table Spell, through the older value layer:
  // runs the script (name + ".lua"), takes the entry and checks that Begin and Delete are
  // functions; each failure throws, naming the spell.
  void LoadSpellEntry(const std::string& name);
  bool HasSpellEntry() const { return m_pEntry != nullptr; }
  // Calls Spell[name]:key() when it is a function.
  void CallSpellEntry(const char* key);
  // The handle of Spell[name][key] when it is a table, else an empty handle.
  nScript::Table SpellEntryTable(const char* key);
  // Lets the entry go.
  void ReleaseSpellEntry();

  int GetFollowerCount() const { return static_cast<int>(m_followers.size()); }
  Follower* GetFollower(int index) const;

 private:
  std::vector<CRefPtr<Follower>> m_followers;
  std::unique_ptr<lua::CLOTable> m_pEntry;
};

}  // namespace nSpell
