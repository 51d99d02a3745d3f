#pragma once
// The scenes that stand in for the world level until it exists ("-nologo" and a new game start
// on them): plain screens that a script describes.
// TestScenes[name] in Lua gives the scene its look and its behaviour:
//   Color    ARGB number: the rectangle's colour (nothing is drawn without it)
//   Rect     {x, y, width, height} on the virtual 800 x 600 screen (default: all of it)
//   Update   function(self, elapsedMs), once per engine update
//   OnKey    function(self, keyCode, isDown), for every key event of the input
//   Activate function(self), Resume function(self): when the engine makes the scene current
//   FPS      {x, y, size [, interval, font, texture]}: a frame-rate counter at (x, y) on the
//            virtual screen, text size `size`, written every `interval` seconds (default 1)
//            in the font `font` (default "fCenturyGothic") coloured by `texture` (default
//            "checkers.tga"); made when the scene is first made current
//   Camera   {Target = {x, y, z}, Rotation = {pitch, yaw, roll}, Distance = d}: the camera's
//            orbit, set whenever the scene becomes current
//   Models   {{name, effect, {x, y, z} [, yaw [, scale]]}, ...}: models shown in the scene,
//            made when it first becomes current by the mesh factory (a ".gdl" model name,
//            a layered ".lgdl" or a skinned "mesh.skm;levels;track.ska"); animated models
//            play their whole frame axis over and over
//   World    {"continent", "water"}: the world map's ground and water, made in this order
//            when the scene first becomes current: the continent "Continent1" (over a
//            shadow manager the scene owns), refined around the camera, then the water of
//            WorldLevel.Water[1] at its place and yaw, reflecting the continent
//   Walker   {model, effect, speed, {{x, z}, ...} [, scale]}: a figure standing on the
//            ground walking the path at `speed` units per second, back and forth; the
//            terrain sees it as the hero while the scene lives and the camera's orbit
//            follows it (Camera gives the rotation and distance)
// While the scene is current, objects that scripts create (such as ParticleSystem) join it.
//   Battle   {Centre = {x, z}, Radius = r, Grid = bool, Hero = {troops}, Enemy = {troops}}:
//            the battle's hex field laid on the continent and both armies placed on it
//            (TestBattle.h); made after World
//   GUI      "Name": the entry is not a plain scene but the interface screen GUIScene.Name
//            (its table's Load builds it when it is first opened; it is kept for later
//            openings). It is always opened keeping the way back, and when the screen
//            closes (OnOk, OnCancel, or Escape on a screen with isChild) the engine returns
//            to the scene that opened it
// and it switches scenes through three fields that the scene reads after each update:
//   Next = "Name"  opens TestScenes.Name (ES_RETURN_SCENE with Return = true, so that the
//                  opened scene can come back with Back; ES_NEXT_SCENE otherwise)
//   Back = true    goes back to the scene it was opened from
//   Quit = true    asks for a next scene that does not exist, which ends the game
// TestScenes.First names the scene the engine starts with.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/RefPtr.h"
#include "core/Scene.h"
#include "platform/D3DX9Math.h"
#include "script/Table.h"

class CBaseMeshObject3D;
class CContinent;
class CFPSCounter;
class CGrass;
class CReflRenderObject;
class CShadowManager;
class CTestBattle;
class CWater;
namespace NForest {
class Forest;
}
class GUIScene;
class InstancedGrass;
class CTextManager;

class CTestScene : public CScene {
 public:
  // The scene of TestScenes[name]. The first scene (root null) owns every scene opened from
  // it or from those, one per name; the engine deletes the first scene.
  CTestScene(const std::string& name, CTestScene* root);
  ~CTestScene() noexcept(false) override;

  void Activate(CScene* previousScene) override;
  void Resume() override;
  // Builds a GUI screen asked for by the last switch first.
  CScene* GetNextScene() override;
  void Update(float elapsedMs) override;
  void Render() override;
  void GetScriptTable(nScript::Table& table) override { table = m_Table; }

  // Hands a key event to the script's OnKey.
  void OnKey(std::uint8_t key, bool down);
  // True for this scene and the scenes it owns.
  bool Owns(const CScene* scene) const;

  // The table's field "First": the name of the first scene.
  static std::string FirstSceneName();

  // The counter of the field FPS; null without one or before the first Activate.
  CFPSCounter* GetFPSCounter() const { return m_pFPS.get(); }
  // The objects of the fields World and Walker; null without them or before they are made.
  CContinent* GetContinent() const { return m_pContinent; }
  CWater* GetWater() const { return m_pWater; }
  const std::vector<CGrass*>& GetNodeGrass() const { return m_NodeGrass; }
  InstancedGrass* GetTufts() const { return m_pTufts; }
  CBaseMeshObject3D* GetWalker() const { return m_pWalker; }
  // The walking figure of the test scene that runs one; the engine's terrain host answers
  // for it in place of the hero while HasWalker.
  static bool HasWalker() { return s_pWalkerScene != nullptr; }
  static bool WalkerPosition(D3DXVECTOR3& out);
  static bool WalkerMoving();
  // The field and armies of the field Battle; null without it or before it is made.
  CTestBattle* GetBattle() const { return m_pBattle.get(); }

 private:
  // Calls the script function of that name with self and the numbers pushed by `push`.
  template <class Push>
  void CallScript(const char* function, int nArgs, Push push);
  void CallScript(const char* function);
  // Reads Next, Back and Quit after an update and asks the engine for the switch.
  void ReadSwitch();
  // The scene of that name among the root's, made on first use.
  CTestScene* Open(const std::string& name);
  // The GUI screen of that name among the root's, loaded on first use.
  GUIScene* OpenScreen(const std::string& screen);
  // Draws this scene under the checkered shade into the back-buffer texture: the background
  // of the screen opened over it.
  void CaptureBackdrop();
  // Makes the scene's text manager current, first making it and the counter when FPS asks.
  void ShowFPS();
  // The fields Models (once) and Camera; the scene takes the objects scripts create.
  void ShowModels();
  void ApplyCamera();
  // The fields World and Walker (once); the walker's step and the camera following it.
  void ShowWorld();
  // The calendar and the time of day, before the World kinds (TestSceneSky.cpp).
  void MakeTime();
  // The World kinds, in the order the list gives them: "sky", "sun", "clouds" and "flares"
  // (TestSceneSky.cpp), "grass" (node grass, tufts and butterflies: TestSceneGrass.cpp,
  // TestSceneTufts.cpp, TestSceneButterflies.cpp), "forest" (TestSceneForest.cpp).
  void MakeSky(const std::string& kind);
  void MakeFlares();
  // Deletes the clock, the time of day, the sky, the sun and the clouds (the flares, which
  // the scene owns, must not draw after it).
  void ReleaseTime();
  void MakeNodeGrass();
  void MakeTufts();
  void MakeButterflies();
  void MakeForest();
  // Hands the forest's trees to its billboards once every object of the world exists.
  void FinishForest();
  void MakeContinent();
  void MakeWater();
  void MakeWalker();
  void Walk(float elapsedMs);
  void ReleaseWorld();

  bool m_bModelsMade = false;
  bool m_bWorldMade = false;
  bool m_bTimeMade = false;  // the scene made the clock and the time of day
  std::unique_ptr<CShadowManager> m_pShadows;
  std::unique_ptr<CTestBattle> m_pBattle;  // goes after the scene's objects, its creatures
  std::list<CReflRenderObject*> m_ReflectList;  // outlives the water, which reads it
  CContinent* m_pContinent = nullptr;           // owned by the scene's collector
  CWater* m_pWater = nullptr;                   // owned by the scene's collector
  InstancedGrass* m_pTufts = nullptr;           // owned by the scene's collector
  NForest::Forest* m_pForest = nullptr;         // owned by the scene's collector
  CBaseMeshObject3D* m_pWalker = nullptr;       // owned by the scene's collector
  bool m_bGrassMapMade = false;                 // the grass map singleton is this scene's
  std::vector<CGrass*> m_NodeGrass;             // owned by the scene's collector
  std::vector<D3DXVECTOR2> m_WalkPath;
  float m_fWalkSpeed = 0.0f;
  float m_fWalked = 0.0f;  // distance along the path and back
  bool m_bWalking = false;
  static inline CTestScene* s_pWalkerScene = nullptr;

  CTestScene* m_pRoot;
  CScene* m_pNextScene = nullptr;
  nScript::Table m_Table;
  std::string m_sPendingScreen;  // the GUI screen the last switch asked for, built on demand
  std::map<std::string, std::unique_ptr<CTestScene>> m_Opened;  // the first scene's only
  std::map<std::string, CRefPtr<GUIScene>> m_Screens;           // the first scene's only
  std::unique_ptr<CTextManager> m_pText;  // goes after the counter, whose string it draws
  std::unique_ptr<CFPSCounter> m_pFPS;
};
