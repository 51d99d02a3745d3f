// The forest of the test scene's world.
#include "core/Singleton.h"
#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "script/KWLuaRecords.h"
#include "terrain/Forest.h"
#include "terrain/ForestsCreator.h"
#include "terrain/TreeMassive.h"

void CTestScene::MakeForest() {
  if (m_pForest != nullptr) return;
  KWForest forests;
  forests.Read();
  // A continent without forests shows none.
  if (forests.m_Forests.empty()) return;
  KWTreesProperties properties;
  properties.Read();
  CForestsCreator().Run();
  m_pForest = new NForest::Forest(properties, forests);
  AddObject(m_pForest);
}

void CTestScene::FinishForest() {
  if (m_pForest == nullptr || m_pForest->IsFinished()) return;
  m_pForest->FinishAdding();
  // The player's tree distances, once the engine has them, replace the effect's.
  const CEngine* engine = CSingleton<CEngine>::m_instance;
  if (engine != nullptr && engine->m_fTreeDist[0] > 1.0f) m_pForest->GetMassive()->SetDistances(engine->m_fTreeDist);
}
