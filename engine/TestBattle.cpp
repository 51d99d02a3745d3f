// The battle ground of a test scene (see TestBattle.h).
#include "engine/TestBattle.h"

#include <cstdint>
#include <vector>

#include "core/GameException.h"
#include "core/Scene.h"
#include "core/Singleton.h"
#include "render/RenderObject.h"
#include "script/VM.h"
#include "tactic/AroundGex.h"
#include "tactic/GexField.h"
#include "tactic/PlacingTroop.h"
#include "tactic/TacticHooks.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tactic/ViewMove.h"
#include "terrain/MapHeight.h"

CTestBattle::CTestBattle(CScene* scene, const nScript::Table& battle) : m_pScene(scene) {
  const nScript::Table centre = battle.GetTable("Centre");
  const float x = centre.GetNumber(1, 0.0f), z = centre.GetNumber(2, 0.0f);
  CMapHeight* heights = CSingleton<CMapHeight>::Instance();
  const float y = heights != nullptr ? heights->GetHeight(x, z) : 0.0f;
  m_pField = CSingleton<CGexField>::Instance();
  m_pField->Init(x, y, z, battle.GetNumber("Radius", 100.0f));
  CAroundGex::BuildTable();
  m_pScene->AddObjectNotOwned(m_pField);
  if (battle.GetBool("Grid", false)) m_pField->Show();

  m_pMoves = new ViewMove();
  Singleton<ViewMove>::m_instance = m_pMoves;
  m_pScene->AddObjectNotOwned(m_pMoves);

  // The battle's shared hooks (those of a real battle) route into this scene.
  s_pCurrent = this;
  SetBattleScene(m_pScene);

  // The battle's table with its placing tables (the world level runs it when it starts) and
  // the battle's rules: the distances of moves and shots, and the damage of blows.
  nScript::VM::Instance()->DoFile("TacticLevel");
  nScript::VM::Instance()->DoFile("tacticAI");
  MakeSide(0, battle.GetTable("Hero"));
  MakeSide(1, battle.GetTable("Enemy"));
  CPlacingTroop placing({m_Troops[0].get(), m_nTroops[0]}, {m_Troops[1].get(), m_nTroops[1]});
}

CTestBattle::~CTestBattle() {
  if (s_pCurrent == this) {
    s_pCurrent = nullptr;
    if (GetBattleScene() == m_pScene) SetBattleScene(nullptr);
  }
  m_Troops[0].reset();
  m_Troops[1].reset();
  m_pScene->RemoveObject(m_pMoves);
  Singleton<ViewMove>::m_instance = nullptr;
  delete m_pMoves;
  m_pScene->RemoveObject(m_pField);
  CAroundGex::FreeTable();
  KillSingleton<CGexField>();
}

CTacticTroop& CTestBattle::GetTroop(int side, int index) const { return m_Troops[side][index]; }

void CTestBattle::MakeSide(int side, const nScript::Table& troops) {
  const int count = troops.GetSize();
  if (count > CTacticTroop::MAX_TROOPS)
    THROW_GAME_EXCEPTION("Battle: more than 11 troops on side " + std::to_string(side));
  m_nTroops[side] = count;
  m_Troops[side] = std::make_unique<CTacticTroop[]>(count);
  for (int i = 0; i < count; ++i) {
    nScript::Table troop = troops.GetTable(i + 1);
    CTacticTroop& made = m_Troops[side][i];
    made.Init(troop, i, side);
    // The creatures live in the scene, as in a battle they live in the level.
    for (std::size_t k = 0; k < made.m_live.GetCount(); ++k) m_pScene->AddObject(made.m_live[k]);
  }
}
