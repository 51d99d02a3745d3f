#pragma once
// The turn engine of one battle. It owns the troops of both armies, builds the order in
// which they act, keeps the phase of the current turn and runs one step of it every frame,
// shows the turn banner, tells the Lua battle screen (GUIScene.TacticLevel) who acts, asks
// the Lua table TacticAI for the enemy's orders and decides victory and defeat.
//
// It reaches the level that owns it directly, also for the ends of the battle and the game
// menu; without a level (tests, the Lua class factory) the level's parts are left out. The
// automatic camera is the settings' option (CConfig).
//
// Troops are addressed by a global index: index i (0-based) is hero troop i when i is below
// the hero troop count, else enemy troop i - hero troop count. Lua sees the same numbering
// 1-based. Every call into Lua is unprotected: a script error ends the process.
#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/NullInfo.h"
#include "core/RefPtr.h"
#include "core/SimpleStack.h"
#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"
#include "gui/CursorTexture.h"
#include "gui/GUIScene.h"
#include "script/Function.h"
#include "script/LuaMethod.h"
#include "script/Table.h"
#include "script/iScriptable.h"
#include "tactic/AroundGex.h"
#include "tactic/BattleArmies.h"
#include "tactic/Spell.h"
#include "tactic/TacticTroop.h"

class CCamera;
class CContinent;
class CCursor;
class CDistanceTransparency;
class CEffect;
class CGexField;
class CInput;
class CMapHeight;
class CMovingTroop;
class CRenderObject;
class CRenderString;
class CStandard;
class CTacticCreature;
class CTacticLevel;
class CTacticTroop;
class CUsualCollector;
class CWidthFind;
class StandardList;
class UpdateRenderList;

namespace nScript {
class TableGet;
}
namespace nSpell {
class iSpell;
}

// The phases of a turn; each frame runs the step of the current one.
enum E_TACTIC_PHASE : int {
  TP_PLAYER_TURN = 0,          // a hero troop waits for a command
  TP_ENEMY_TURN = 1,           // asks Lua for the enemy troop's command
  TP_FORCED_ATTACK = 2,        // a troop of another side attacks the first enemy troop
  TP_PLAYER_MOVE = 3,          // the player's troop walks
  TP_PLAYER_ATTACK = 4,        // the player's melee or shot runs
  TP_ENEMY_MOVE = 5,           // the enemy troop walks
  TP_ENEMY_ATTACK = 6,         // the enemy melee or shot runs
  TP_FORCED_MOVE = 7,          // the forced troop walks
  TP_FORCED_ATTACK_MOVE = 8,   // the forced troop's melee runs
  TP_PLAYER_SPELL = 9,         // the player's spell or teleport runs
  TP_ENEMY_SPELL = 10,         // the enemy's spell runs
  TP_VICTORY = 11,             // the hero's victory animation runs
  TP_OPENING = 12,             // the camera flies around the field before the first turn
  TP_TROOP_SPELLS = 13,        // the per-turn steps of the spells on the current troop run
};

class CTacticAI : public CUpdateObject, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CTacticAI>* LuaMethods();

  // Makes a spell by its script name through the spells manager. It may throw
  // CGameException or answer null for a name it cannot make.
  static nSpell::iSpell* CreateManagedSpell(const std::string& name);
  // Test seam: production code never sets it; tests put a factory of stand-in spells here.
  static inline nSpell::iSpell* (*s_testSeamCreateSpell)(const std::string& name) = &CreateManagedSpell;

  // One entry of the turn order.
  struct ST_TURN_ENTRY {
    CTacticTroop* troop = nullptr;
    int state = 0;  // TS_*
  };
  enum E_TURN_STATE : int {
    TS_NOT_ACTED = 0,  // has not acted in this cycle
    TS_WAITING = 1,    // waits (the Wait command)
    TS_ACTED = 2,      // has acted or acts now
  };
  // Values of the click action (what the next left click does).
  enum E_CLICK_ACTION : int {
    CA_NOTHING = 0,
    CA_MOVE = 2,
    CA_FRIEND = 3,
    CA_ATTACK = 4,
    CA_ATTACK_STANDARD = 5,
  };
  // The eight cursor pictures, in this order.
  enum E_CURSOR_PICTURE : int {
    CP_DEFAULT = 0,
    CP_USE,
    CP_MOVE,
    CP_MOVE_INACTIVE,
    CP_ATTACK,
    CP_ATTACK_INACTIVE,
    CP_CAST_SPELL,
    CP_CAST_SPELL_INACTIVE,
    CP_COUNT
  };
  static const char* const s_cursorNames[CP_COUNT];

  // The battle: the enemy army's Lua table, the continent (ground picking), the owning
  // level, the battle centre and the level's banner list. Ends in TP_OPENING.
  CTacticAI(nScript::Table& enemyArmy, CContinent* continent, CTacticLevel* level, float x, float y, float z,
            StandardList* standards);
  // The Lua class factory's engine: no troops, nothing else.
  CTacticAI();
  explicit CTacticAI(nScript::TableGet& args);
  ~CTacticAI() noexcept(false) override;
  CTacticAI(const CTacticAI&) = delete;
  CTacticAI& operator=(const CTacticAI&) = delete;

  void Push() override;

  // One frame: the blink, the step of the current phase, the GUI enable or disable.
  void Update(float elapsedMs) override;
  // What the last step of the GUI walk returned in the last Update.
  int GetLastGuiResult() const { return m_nLastGuiResult; }

  // --- Turn order and the end of a turn ---
  void SortTurnOrder();
  // Sorts again after a speed change; the current entry follows its troop.
  void ResortTurnOrder();
  // Ends the current troop's turn and starts the next one, or ends the battle.
  void NextTroop();
  // The Wait command: from cycle 2 on the troop acts after the others of the cycle.
  void DelayCurrentTroop();
  // Kills every live enemy creature, then NextTroop. Safe on an engine without troops.
  void KillEnemyArmy();
  // Drops an aimed spell or teleport; true when a pending spell was dropped.
  bool ResetTurnState();
  // Runs the next per-turn spell step of the current troop, or hands the turn to its side.
  void ApplyTroopSpells();
  // The step of TP_FORCED_ATTACK.
  void ForcedAttack();
  // True when no hostile creature stands beside any creature of the troop.
  bool IsFreeOfEnemies(CTacticTroop* troop) const;
  // Hands the turn to the camera when the automatic camera is on.
  void AutoCameraTo(CTacticTroop* troop, CTacticTroop* target, bool ranged);
  // Whether the settings' automatic camera ("AutoCamera") is on: the camera flies to the
  // acting troop. Off without settings.
  static bool IsAutoCamera();

  // --- The enemy's turn ---
  // The step of TP_ENEMY_TURN: asks TacticAI.EnemyTurn and carries out its answer.
  void EnemyTurn();
  // Walks the current troop toward hero troop p (0-based) as far as it reaches.
  void MoveToTroop(int heroTroop);
  // The enemy's cast of the spell of that name on a troop (tactic/TacticAISpells.cpp).
  // False when the spell cannot be made (unknown script, missing SpellAct entry, the
  // manager throwing or answering null): the error is logged naming the spell and nothing
  // is cast; the caller makes the troop pass.
  bool CastEnemySpell(const std::string& name, CTacticTroop* target);

  // --- Spell casting (tactic/TacticAISpells.cpp) ---
  // The spell book returned with GUIScene.SpellBook.SelectedSpell: drops what was aimed and
  // makes that spell the pending one ("spA05_Teleport" aims in two steps).
  void CastSelectedSpell();
  // The Intelligence a cast costs: GetSpellIntelligence(Spell[name].Level), truncated; 0
  // when the function, the entry or a finite answer is missing.
  int GetSpellIntelligence(nSpell::iSpell* spell);
  // The hover while a spell is pending: on a creature (also a banner's bearer), and on the
  // ground (hit: the ray met the ground at the engine's ground point and target cell).
  void SpellHoverCreature(CTacticCreature* creature);
  void SpellHoverGround(bool hit);
  // A left click with click action 4 while a spell is pending: the cast, or a teleport
  // step. True when the click was used.
  bool SpellClick();
  // The ordinary cast on the hovered creature or the ground (the click cast and the Lua
  // method CastCurSpell). Does nothing without a pending spell. The spell is forgotten
  // right after its Cast: it deletes itself or belongs to its troop from then on.
  void CastPendingSpell();
  // The teleport's two steps: the troop to move (the hovered creature's), its destination
  // (the target cell). The first does nothing without a hovered creature.
  void TeleportFirstStep();
  void TeleportSecondStep();
  // Every creature of the troop pays the spell's Intelligence cost.
  void PayIntelligence(CTacticTroop* troop, int cost);
  // The teleport effects leave the level's render list and are deleted.
  void DropTeleportEffects();

  // --- Weights of an attack for the enemy's choice (tactic/TacticAIWeights.cpp) ---
  // Whether the attacker's melee (or shot) on the target's first creature kills every live
  // creature of the target.
  bool KillsWholeTroop(CTacticTroop* attacker, CTacticTroop* target, bool melee);
  // The weight of a melee (CalcWD) or a shot (CalcWRD) of the current troop on troop i
  // (global, 1-based); 0 for an index outside 1 .. total troop count.
  float CalcWD(int index1);
  float CalcWRD(int index1);

  // --- The player's turn (tactic/TacticAIInput.cpp) ---
  void ProcessPlayerInput();
  // The ray under the cursor: returns its origin and fills its direction.
  D3DXVECTOR3 PickCell(D3DXVECTOR3& direction);
  void UpdateUnitInfo(CTacticCreature* creature);
  void ShowExpectedDamage(CTacticTroop* troop, CTacticCreature* creature, bool melee, bool forSpell);

  // --- Lua methods (tactic/TacticAILua.cpp); a troop index outside 1 .. total troop count
  // answers false, 0 or nil ---
  int LuaLifeTroop(nScript::TableGet& args);
  int LuaIsEnemy(nScript::TableGet& args);
  int LuaIsHeroTroop(nScript::TableGet& args);
  int LuaQnLive(nScript::TableGet& args);
  int LuaNameTroop(nScript::TableGet& args);
  int LuaCalcWD(nScript::TableGet& args);
  int LuaCalcWRD(nScript::TableGet& args);
  int LuaGetBP(nScript::TableGet& args);
  int LuaSpellCasted(nScript::TableGet& args);
  int LuaCastCurSpell(nScript::TableGet& args);
  int LuaFactHealth(nScript::TableGet& args);
  int LuaWillMove(nScript::TableGet& args);
  int LuaIsNotMaxHealth(nScript::TableGet& args);
  int LuaHaveDeadUnits(nScript::TableGet& args);

  // --- Helpers kept with the class ---
  static bool AreCreaturesAdjacent(const CTacticCreature* a, const CTacticCreature* b);
  static bool AreTroopsAdjacent(const CTacticTroop* a, const CTacticTroop* b);
  bool HasFreeNeighbour(const CTacticTroop* troop) const;
  bool TouchesFlaggedCell(const std::uint8_t* flags, int flagCount, const CTacticTroop* troop) const;
  static bool IsNearShooter(const CTacticTroop* troops, int count, const CTacticTroop* troop);
  float ThreatWeight(const CTacticTroop* troop) const;
  // Global index, 1-based; null outside 1 .. total troop count.
  CTacticTroop* TroopByGlobalIndex(int index1) const;
  // Global index, 0-based; null outside.
  CTacticTroop* TroopAt(int index0) const;
  // The 0-based global index of a troop of this engine, -1 for another.
  int GlobalIndexOf(const CTacticTroop* troop) const;
  bool IsOpeningRunning() const { return m_fFlyTime >= 0.0f; }
  static int LiveHealth(const CTacticTroop* troop);
  bool SecondListStep();

  // The turn order's sort keys.
  static int TroopSpeed(const CTacticTroop* troop);
  static int TroopPriority(const CTacticTroop* troop);

  // The two armies for the end-of-battle screens: each troop's unit name and live count as
  // StartTurns found them (the placing) and as they stand now, in troop order.
  ST_BATTLE_ARMIES GetBattleArmies() const;
  // Remembers each troop's unit name and live count (StartTurns does it).
  void RecordArmiesAtPlacing();

  int GetHeroTroopCount() const { return m_nHeroTroops; }
  int GetEnemyTroopCount() const { return m_nEnemyTroops; }
  CTacticTroop& HeroTroop(int i) const { return m_heroTroops[static_cast<std::size_t>(i)]; }
  CTacticTroop& EnemyTroop(int i) const { return m_enemyTroops[static_cast<std::size_t>(i)]; }
  // Takes over troops made elsewhere (tests, set-ups that make their own troops); the
  // engine's own troops are made by the battle constructor.
  void AdoptTroops(std::unique_ptr<CTacticTroop[]> hero, int heroCount, std::unique_ptr<CTacticTroop[]> enemy,
                   int enemyCount);
  int GetTotalTroopCount() const { return GetHeroTroopCount() + GetEnemyTroopCount(); }
  int GetPhase() const { return m_nPhase; }
  int GetCycle() const { return m_nCycle; }
  CTacticTroop* GetCurrentTroop() const { return m_pCurrentTroop; }
  // The turn order entry of the current troop; null before the order exists.
  ST_TURN_ENTRY* GetCurrentEntry();
  float GetBlinkLevel() const { return m_fBlinkLevel; }
  // Restarts the blink cycle (level 1, hold 500 ms).
  void RestartBlink();
  // Sets the banner's text and colour texture (no banner: nothing).
  void SetBanner(const std::string& text, const char* colourTexture);
  const std::string& GetBannerText() const { return m_sBannerText; }

  // Starts the battle over troops already made (the battle constructor's steps 8 and 9,
  // 12 and 18: the turn order, the targets, the screen's table). Used by the battle
  // constructor and by set-ups that make their own troops.
  void StartTurns();
  // Reads FlyCameraBeforeBattle and puts the camera in orbit around the battle centre.
  void StartOpening();

  // --- Data, in the order of the engine's data model ---
  CGexField* m_pField = nullptr;
  float m_fRadiusSq = 0.0f;
  CContinent* m_pContinent = nullptr;
  CTacticLevel* m_pLevel = nullptr;
  ArmyList m_heroAtPlacing;
  ArmyList m_enemyAtPlacing;
  std::unique_ptr<CTacticTroop[]> m_heroTroops;
  int m_nHeroTroops = 0;
  std::unique_ptr<CTacticTroop[]> m_enemyTroops;
  int m_nEnemyTroops = 0;
  CTacticTroop* m_pCurrentTroop = nullptr;
  CInput* m_pInput = nullptr;
  CCursor* m_pCursor = nullptr;
  CCamera* m_pCamera = nullptr;
  CMapHeight* m_pMapHeight = nullptr;
  float m_fCentreX = 0.0f;
  float m_fCentreY = 0.0f;
  float m_fCentreZ = 0.0f;
  std::uint8_t m_bWaitKey = 0;
  std::uint8_t m_bSkipKey = 0;
  int m_nPhase = TP_OPENING;
  int m_nClickAction = CA_NOTHING;
  D3DXVECTOR3 m_vGroundPoint{0.0f, 0.0f, 0.0f};
  unsigned m_nTargetCell = 0;
  CTacticCreature* m_pHoveredCreature = nullptr;
  CStandard* m_pHoveredStandard = nullptr;
  CTacticTroop* m_pSpellTargetTroop = nullptr;
  CTacticCreature* m_pSpellTargetCreature = nullptr;
  CSimpleStack<ST_INFO_SORT<CTacticCreature*, float>> m_creaturePicks{0};
  CSimpleStack<ST_INFO_SORT<CStandard*, float>> m_standardPicks{0};
  CMovingTroop* m_pMovingTroop = nullptr;
  std::unique_ptr<CWidthFind> m_pPathFinder;
  CRefPtr<GUIScene> m_pUnitInfoScene;
  CAroundGex m_Around;
  bool m_bSpellPending = false;
  CTacticCreature* m_pHeroCreature = nullptr;
  nSpell::iSpell* m_pPendingSpell = nullptr;
  int m_nCycle = 1;
  bool m_bMayShoot = false;
  float m_fBlinkLevel = 1.0f;
  float m_fBlinkHold = 500.0f;
  std::vector<CStandard*> m_standards;
  CRefPtr<CCursorTexture> m_pCursorPictures[CP_COUNT];
  CSimpleStack<CTacticTroop*> m_secondList{16};
  CTacticTroop* m_pHoverTroop = nullptr;
  int m_nSecondListPos = 0;
  bool m_bSecondListWait = false;
  CDistanceTransparency* m_pDistanceTransparency = nullptr;
  nScript::Table m_screenTable;
  nScript::Function m_screenUpdate;
  nScript::Function m_screenNextTroop;
  nScript::Table m_infoTable;
  CTacticCreature* m_pInfoCreature = nullptr;
  std::vector<ST_TURN_ENTRY> m_turnOrder;
  // Index of the current entry in the turn order; -1 before the order exists.
  int m_nCurrentEntry = -1;
  float m_fFlySpeed = 0.0f;
  float m_fFlyTime = -1.0f;
  float m_fHoverDelay = 500.0f;
  bool m_bTeleportMode = false;
  bool m_bTeleportFirstStep = true;
  nScript::Table m_teleportTable;
  UpdateRenderList* m_pTeleportEffects = nullptr;
  CEffect* m_pTeleportGlow = nullptr;
  // Ten spell effects the engine keeps ready; a battle binds none of them.
  CSimpleStack<CSpell> m_spellEffects{10};

  // The turn banner, shared for the whole battle.
  std::unique_ptr<CRenderString> m_pBanner;
  std::string m_sBannerText;
  // Set by the battle constructor: only a battle's engine tears the battle's singletons down.
  bool m_bBattle = false;
  int m_nLastGuiResult = 0;
  // The level's victory has been called (once per battle).
  bool m_bVictoryCalled = false;

  // The blink level that the 3D health bars read for the damage preview.
  static inline float s_fBlinkFactor = 1.0f;

 private:
  // Gives the turn to the current troop's side (NextTroop's step 9).
  void HandTurnToSide();
  // The turn order's "comes before" rule.
  static bool ComesBefore(const ST_TURN_ENTRY& a, const ST_TURN_ENTRY& b);
  // UpdateTargets for every troop of the order, then the current troop (the player's side).
  void UpdateAllTargets();
  void ShowCursor(int picture);
  void FollowMouse();
  void SetScreenBool(const char* key, bool value);
  void CallScreen(const char* function, int number);
  // The side 0 / side 1 banner of the current troop.
  void ShowTurnBanner();
  // Creates the banner string (a device and fonts are needed; without them, no banner).
  void MakeBanner();
  // The battle constructor's steps: the troops from TacticLevel's two army arrays, the
  // arrival particles of the hero's troops, the banners, the "UnitInfo" screen.
  void MakeTroops();
  void ShowArrivals();
  void MakeStandards(nScript::Table& enemyArmy, StandardList* standards);
  void MakeUnitInfoScreen();
  void UpdateBlink(float elapsedMs);
  void UpdateOpening(float elapsedMs);
};

// Registers the Lua class "GUISceneClass" for the engine (the engine's class list calls it
// after the tactical level's registration of the same name, so this one holds the global).
void RegisterTacticAIClass();
