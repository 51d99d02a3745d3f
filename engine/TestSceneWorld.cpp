// The world map's ground, water and a walking figure in a test scene (see TestScene.h).
#include <cmath>

#include "core/Singleton.h"
#include "core/TruncateToInt.h"
#include "engine/TestBattle.h"
#include "engine/TestScene.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/CreateMeshObject.h"
#include "render/Camera.h"
#include "render/ShadowManager.h"
#include "script/KWLuaRecords.h"
#include "terrain/Continent.h"
#include "terrain/GrassMap.h"
#include "terrain/Water.h"

namespace {

// The continent the test scene shows and its entry in the world configuration.
constexpr const char* WORLD_CONTINENT = "Continent1";
// Counts from 0, so Continent1 is entry 0.
constexpr std::size_t WORLD_CONTINENT_INDEX = 0;
constexpr float RADIANS_TO_DEGREES = 57.29578f;

}  // namespace

void CTestScene::ShowWorld() {
  if (m_bWorldMade) return;
  m_bWorldMade = true;
  if (m_Table.GetType("World") == LUA_TTABLE) {
    // The configuration's records (grass, forests, flares) are those of the current
    // continent, as the world level's reading of the configuration selects them.
    g_nCfgContinent = TruncateToInt(nScript::Table("WorldLevel").GetNumber("curContinent"));
    // Must precede the loop, because MakeSky returns at once while no time has been made. It scans
    // the whole list itself, so the place of the sky kinds in the list does not matter to it.
    MakeTime();
    const nScript::Table kinds = m_Table.GetTable("World");
    // The kinds are made in list order, and that order can matter: MakeFlares adds nothing while
    // no CSun instance exists.
    for (int i = 1; i <= kinds.GetSize(); ++i) {
      const std::string kind = kinds.GetString(i);
      if (kind == "sky" || kind == "sun" || kind == "clouds") {
        MakeSky(kind);
      } else if (kind == "continent") {
        MakeContinent();
      } else if (kind == "grass") {
        MakeNodeGrass();
        MakeTufts();
        MakeButterflies();
      } else if (kind == "forest") {
        MakeForest();
      } else if (kind == "water") {
        MakeWater();
      } else if (kind == "flares") {
        MakeFlares();
      } else {
        THROW_GAME_EXCEPTION("TestScenes." + m_sName + ".World: unknown kind '" + kind + "'");
      }
    }
  }
  if (m_Table.GetType("Walker") == LUA_TTABLE) MakeWalker();
  // Runs after the whole list, and does nothing if no forest was made or it is already finished.
  FinishForest();
  if (m_pContinent != nullptr) m_pContinent->Retesselate();
  if (m_Table.GetType("Battle") == LUA_TTABLE) m_pBattle = std::make_unique<CTestBattle>(this, m_Table.GetTable("Battle"));
}

// The shadow manager is made and set current first, since the continent's constructor takes a
// plain pointer to it. The scene keeps the ownership.
void CTestScene::MakeContinent() {
  if (m_pContinent != nullptr) return;
  m_pShadows = std::make_unique<CShadowManager>();
  m_pShadows->SetCurrent();
  m_pContinent = new CContinent(this, m_pShadows.get(), WORLD_CONTINENT);
  AddObject(m_pContinent);
  m_ReflectList.push_back(m_pContinent);
}

void CTestScene::MakeWater() {
  if (m_pWater != nullptr) return;
  KWWater records;
  records.Read();
  // With index 0 this throws only for an empty list, before the record is taken by reference.
  if (records.m_Waters.size() <= WORLD_CONTINENT_INDEX)
    THROW_GAME_EXCEPTION("WorldLevel.Water has no record of the test scene's continent");
  const ST_CFG_WATER& record = records.m_Waters[WORLD_CONTINENT_INDEX];
  m_pWater = new CWater(record.m_sName, record.m_nReflectionSize, this, &m_ReflectList);
  AddObject(m_pWater);
  // The position from before the move is saved here and stored as the previous one after
  // SetPosition.
  const D3DXVECTOR3 previous = m_pWater->m_vPosition;
  m_pWater->SetPosition(D3DXVECTOR3(record.m_fValues[0], record.m_fValues[1], record.m_fValues[2]));
  m_pWater->m_vPreviousPosition = previous;
  m_pWater->m_vRotation.y = record.m_fValues[3];
  m_pWater->m_bRotationDirty = true;
  m_pWater->UpdateNow();
}

// The walker's list holds two strings for the mesh, the speed in map units per second, the path as
// a list of points, and the scale.
void CTestScene::MakeWalker() {
  const nScript::Table walker = m_Table.GetTable("Walker");
  m_fWalkSpeed = walker.GetNumber(3, 0.0f);
  const nScript::Table path = walker.GetTable(4);
  for (int i = 1; i <= path.GetSize(); ++i) {
    const nScript::Table point = path.GetTable(i);
    m_WalkPath.emplace_back(point.GetNumber(1, 0.0f), point.GetNumber(2, 0.0f));
  }
  // Walk takes the front of the path without a check, so an empty path has to stop here.
  if (m_WalkPath.empty()) THROW_GAME_EXCEPTION("TestScenes." + m_sName + ".Walker has no path");
  m_pWalker = CreateMeshObject(walker.GetString(1), walker.GetString(2), 11);
  const float scale = walker.GetNumber(5, 1.0f);
  m_pWalker->m_vScale = D3DXVECTOR3(scale, scale, scale);
  m_pWalker->m_bScaleDirty = true;
  AddObject(m_pWalker);
  s_pWalkerScene = this;
  // A step of no time places the figure at the start of the path and turns it along the first leg.
  Walk(0.0f);
}

// Moves the figure back and forth along its path. With the path (0, 0) to (10, 0) and speed 5,
// three seconds give 15 walked of a round of 20; that is past the length 10, so the figure stands
// 20 - 15 = 5 along, at (5, 0), heading back with a yaw of -90 degrees.
void CTestScene::Walk(float elapsedMs) {
  if (m_pWalker == nullptr) return;
  float length = 0.0f;
  for (std::size_t i = 1; i < m_WalkPath.size(); ++i) {
    const D3DXVECTOR2 leg = m_WalkPath[i] - m_WalkPath[i - 1];
    length += D3DXVec2Length(&leg);
  }
  m_bWalking = length > 0.0f && m_fWalkSpeed > 0.0f;
  if (m_bWalking) m_fWalked = std::fmod(m_fWalked + m_fWalkSpeed * elapsedMs / 1000.0f, 2.0f * length);
  // There and back: the second half of the round walks the path backwards.
  float along = m_fWalked <= length ? m_fWalked : 2.0f * length - m_fWalked;
  // These values hold for a path of a single point: the figure stands there with yaw 0.
  D3DXVECTOR2 at = m_WalkPath.front(), heading(0.0f, 1.0f);
  for (std::size_t i = 1; i < m_WalkPath.size(); ++i) {
    D3DXVECTOR2 leg = m_WalkPath[i] - m_WalkPath[i - 1];
    const float legLength = D3DXVec2Length(&leg);
    // Two equal points in a row make a leg without direction, and dividing by its length would
    // fail.
    if (legLength <= 0.0f) continue;
    heading = leg / legLength;
    // The last leg takes whatever distance is left, and fmin keeps a rounding surplus from
    // carrying the figure past the end.
    if (along <= legLength || i + 1 == m_WalkPath.size()) {
      at = m_WalkPath[i - 1] + heading * std::fmin(along, legLength);
      break;
    }
    along -= legLength;
  }
  if (m_fWalked > length) heading = -heading;
  m_pWalker->SetGroundPosition(at);
  // With x as the first argument, yaw 0 faces +z and 90 faces +x.
  m_pWalker->m_vRotation.y = std::atan2(heading.x, heading.y) * RADIANS_TO_DEGREES;
  m_pWalker->m_bRotationDirty = true;
  m_pWalker->UpdateNow();

  if (m_Table.GetType("Camera") == LUA_TTABLE) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    // Only the target follows the figure; the camera's rotation and distance are passed back as
    // they are.
    camera->SetOrbit(m_pWalker->m_vPosition, *camera->GetRotation(), camera->m_fDistance);
    camera->UpdateNow();
  }
}

// The pointers are only cleared here, not deleted, as their objects were handed to AddObject. With
// m_pWalker null, a later Walk returns at once.
void CTestScene::ReleaseWorld() {
  // Another scene may have made its walker since, and its entry must stay.
  if (s_pWalkerScene == this) s_pWalkerScene = nullptr;
  if (m_bGrassMapMade) KillSingleton<CGrassMap>();
  m_bGrassMapMade = false;
  m_NodeGrass.clear();
  m_pWalker = nullptr;
  m_pWater = nullptr;
  m_pTufts = nullptr;
  m_pForest = nullptr;
  m_pContinent = nullptr;
}

// Answers for the scene that made a walker last; on false, out is left untouched.
bool CTestScene::WalkerPosition(D3DXVECTOR3& out) {
  if (s_pWalkerScene == nullptr || s_pWalkerScene->m_pWalker == nullptr) return false;
  out = s_pWalkerScene->m_pWalker->m_vPosition;
  return true;
}

bool CTestScene::WalkerMoving() { return s_pWalkerScene != nullptr && s_pWalkerScene->m_bWalking; }
