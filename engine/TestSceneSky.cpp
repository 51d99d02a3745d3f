// The calendar, the time of day, the sky, sun, clouds and flares of the test scene's world.
// The scene makes the clock and the time of day of WorldLevel.curContinent and updates them
// with its objects; the sky, the sun and the clouds are the singletons the time of day
// feeds, shown by the scene; the flares are the scene's own. All of them go with the world.
#include "core/Singleton.h"
#include "engine/TestScene.h"
#include "script/KWLuaRecords.h"
#include "script/Table.h"
#include "terrain/Clock.h"
#include "terrain/Clouds.h"
#include "terrain/Flares.h"
#include "terrain/Sky.h"
#include "terrain/Sun.h"
#include "terrain/TimeManager.h"

void CTestScene::MakeTime() {
  if (m_bTimeMade) return;
  // Only a scene that shows a sky kind runs the day.
  const nScript::Table kinds = m_Table.GetTable("World");
  bool sky = false;
  for (int i = 1; i <= kinds.GetSize(); ++i) {
    const std::string kind = kinds.GetString(i);
    sky = sky || kind == "sky" || kind == "sun" || kind == "clouds" || kind == "flares";
  }
  if (!sky) return;
  m_bTimeMade = true;
  // The clock first: the time of day reads it after it moved.
  AddObjectNotOwned(CSingleton<CClock>::Instance());
  AddObjectNotOwned(nTime::TimeManager::Instance());
}

void CTestScene::MakeSky(const std::string& kind) {
  if (!m_bTimeMade) return;
  if (kind == "sky") {
    CSky* sky = CSingleton<CSky>::Instance();
    AddObjectNotOwned(sky);
    m_ReflectList.push_back(sky);
  } else if (kind == "clouds") {
    CClouds* clouds = CSingleton<CClouds>::Instance();
    AddObjectNotOwned(clouds);
    m_ReflectList.push_back(clouds);
  } else {
    AddObjectNotOwned(CSingleton<CSun>::Instance());
  }
  nTime::TimeManager::Instance()->HandOutTextures();
}

void CTestScene::MakeFlares() {
  CSun* sun = CSingleton<CSun>::m_instance;
  if (sun == nullptr) return;
  AddObject(new CFlares(sun));
}

void CTestScene::ReleaseTime() {
  if (!m_bTimeMade) return;
  m_bTimeMade = false;
  m_ReflectList.remove(CSingleton<CSky>::m_instance);
  m_ReflectList.remove(CSingleton<CClouds>::m_instance);
  // The time of day first: it takes its textures back from the sky, the clouds and the sun.
  KillSingleton<nTime::TimeManager>();
  KillSingleton<CSky>();
  KillSingleton<CClouds>();
  KillSingleton<CSun>();
  KillSingleton<CClock>();
}
