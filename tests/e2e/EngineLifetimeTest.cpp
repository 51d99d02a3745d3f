// What the engine builds and lets go of as a whole: every engine-wide service is gone after
// the shutdown, in the shutdown's order as far as two witnesses inside it see; and the script
// state rebuilt under a running engine (as the continent change and the new game rebuild it)
// is a fresh state with the start-up scripts and classes again, on which the game goes on
// drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CommandLine.h"
#include "core/FileSystem.h"
#include "core/FileSystemArchive.h"
#include "core/GlobalCollector.h"
#include "core/GlobalTimer.h"
#include "core/Input.h"
#include "core/UpdateObject.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "gui/MessageManager.h"
#include "mesh/FrameMeshCalc.h"
#include "mesh/MO3DManager.h"
#include "mesh/ParticleSystem.h"
#include "mesh/SkeletonMO3DManager.h"
#include "mesh/SkinAnimationManager.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "render/CameraScript.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/TextureManager.h"
#include "render/TextureUpdator.h"
#include "render/VideoClip.h"
#include "screens/MainMenuScene.h"
#include "script/LuaLayer.h"
#include "script/ReadCursorDat.h"
#include "script/ReadRenderInfo.h"
#include "script/Serializator.h"
#include "script/VM.h"
#include "script/WinConsole.h"
#include "sound/AmbientSoundManager.h"
#include "sound/MusicManager.h"
#include "sound/Sound.h"
#include "sound/Sound3D.h"
#include "sound/UnitSoundManager.h"
#include "terrain/MapHeight.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

struct ST_SERVICE {
  const char* name;
  std::function<bool()> alive;
  bool early = false;  // may go before its place, with its last user
};

template <class T>
ST_SERVICE Service(const char* name, bool early = false) {
  return {name, [] { return T::m_instance != nullptr; }, early};
}

// Every engine-wide service the shutdown deletes, in the shutdown's order.
std::vector<ST_SERVICE> Services() {
  return {
      Service<CEngine>("CEngine"),
      Service<CBackBufferTexture>("CBackBufferTexture"),
      Service<CMessageManager>("CMessageManager"),
      Service<CGlobalCollector>("CGlobalCollector"),
      Service<CReadCursorDat>("CReadCursorDat"),
      Service<CCursor>("CCursor"),
      Service<CCamera>("CCamera"),
      Service<CInput>("CInput"),
      Service<CGlobalTimer>("CGlobalTimer"),
      Service<CMO3DManager>("CMO3DManager"),
      Service<NSkinAnimation::CSkinAnimationManager>("CSkinAnimationManager", true),
      Service<NSkinAnimation::CSkeletonMO3DManager>("CSkeletonMO3DManager"),
      Service<FrameMeshCalc>("FrameMeshCalc"),
      Service<CFileSystem>("CFileSystem"),
      Service<CameraScript>("CameraScript"),
      Service<CameraInterpolator>("CameraInterpolator"),
      Service<lua::CLua>("lua::CLua"),
      Service<nScript::VM>("nScript::VM"),
      {"the Lua state", [] { return nScript::g_pLuaState != nullptr; }},
      Service<CReadRenderInfo>("CReadRenderInfo"),
      Service<CMapHeight>("CMapHeight"),
      Service<EffectManager>("EffectManager"),
      Service<CManager<CTextureNode>>("CManager<CTextureNode>"),
      Service<TextureUpdator>("TextureUpdator"),
      {"the shared particle buffers",
       [] { return NParticleSystem::CParticleSystem::GetSharedBufferCount() != 0; }},
      Service<NSound::MusicManager>("MusicManager"),
      Service<NSound::UnitSoundManager>("UnitSoundManager"),
      Service<NSound::AmbientSoundManager>("AmbientSoundManager"),
      {"the 3D sound system", [] { return NSound::Sound3D::IsInitialized(); }},
      {"the sound system", [] { return NSound::Sound::IsSystemStarted(); }},
      Service<fs::FileSystemArchive>("fs::FileSystemArchive"),
      Service<WinConsole>("WinConsole"),
      Service<nCfg::CommandLine>("nCfg::CommandLine"),
      Service<Serializator>("Serializator"),
      {"the Direct3D device", [] { return g_pD3DDevice != nullptr; }},
  };
}

std::vector<bool> Alive() {
  std::vector<bool> alive;
  for (const ST_SERVICE& service : Services()) alive.push_back(service.alive());
  return alive;
}

// What was alive when the global collector deleted its objects, and when the Lua state closed.
std::vector<bool> g_AtCollector, g_AtLuaClose;

class CCollectorProbe : public CUpdateObject {
 public:
  using CUpdateObject::CUpdateObject;
  ~CCollectorProbe() noexcept(false) override { g_AtCollector = Alive(); }
};

int LuaCloseProbe(lua_State*) {
  g_AtLuaClose = Alive();
  return 0;
}

// Everything up to the named service is gone, everything after it is still there.
void ExpectCut(const std::vector<bool>& alive, const std::string& cut) {
  SCOPED_TRACE("while " + cut + " goes");
  const std::vector<ST_SERVICE> services = Services();
  ASSERT_EQ(alive.size(), services.size());
  bool before = true;
  for (std::size_t i = 0; i < services.size(); ++i) {
    if (before) {
      EXPECT_FALSE(alive[i]) << services[i].name << " is still there";
    }
    if (!before && !services[i].early) {
      EXPECT_TRUE(alive[i]) << services[i].name << " went before";
    }
    if (services[i].name == cut) before = false;
  }
}

// The start-up videos are skipped as a player pressing Space would, as soon as each takes
// the key (after 20 frames).
void SkipVideo(unsigned shown) {
  if (shown != 21) return;
  InjectKey("Space", true);
  InjectKey("Space", false);
}

}  // namespace

TEST(EngineLifetime, EveryServiceIsGoneAfterTheShutdownInItsOrder) {
  const std::vector<ST_SERVICE> services = Services();
  g_AtCollector.clear();
  g_AtLuaClose.clear();
  {
    CEngineHarness game({.extraFiles = {}});
    game.Start();
    // The heroes' scene loads skinned models; the camera's flight and path players are
    // made by their users.
    InjectKey("Return", true);
    InjectKey("Return", false);
    ASSERT_TRUE(game.RunUntil([&] { return game.Engine()->GetCurrentScene()->GetName() == "Heroes"; }, 50));
    ASSERT_TRUE(game.RunFrames(4));
    CSingleton<CameraScript>::Instance();
    CSingleton<CameraInterpolator>::Instance();
    CSingleton<CMessageManager>::Instance();
    CSingleton<CMapHeight>::Instance();
    for (const ST_SERVICE& service : services) EXPECT_TRUE(service.alive()) << service.name << " was never made";

    // Two witnesses of the order: an object of the global collector and a value of the state.
    new CCollectorProbe("probe", CSingleton<CGlobalCollector>::m_instance);
    lua_State* L = game.Lua();
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, LuaCloseProbe);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, "shutdown probe");
  }
  for (const ST_SERVICE& service : services) EXPECT_FALSE(service.alive()) << service.name << " outlived the shutdown";
  ExpectCut(g_AtCollector, "CGlobalCollector");
  ExpectCut(g_AtLuaClose, "nScript::VM");
}

TEST(EngineLifetime, RebuiltScriptsAreAFreshStateWithTheStartUpScriptsAndClassesAndTheMenuDrawsAgain) {
  CVideoClip::s_testSeamFrameShown = &SkipVideo;
  CEngineHarness game({.commandLine = ""});
  game.Start();
  CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
  CEngine* engine = game.Engine();
  ASSERT_NE(engine->GetMainMenu(), nullptr);
  ASSERT_TRUE(game.RunFrames(6));
  const std::vector<std::uint32_t> before = game.BackBuffer();
  const lua_State* oldState = game.Lua();
  game.LuaRun("LeftOver = 1; Config.ScreenWidth = 1; WorldLevel.curContinent = 7; GUIScene.Options.Gamma = 9");

  // As a rebuild does it: the scenes go first (they hold handles into the old state).
  CMainMenuScene* menu = engine->m_pMainMenu;
  engine->m_pMainMenu = nullptr;
  engine->m_pCurrentScene = nullptr;
  delete menu;
  engine->ReleaseScripts();
  EXPECT_EQ(nScript::g_pLuaState, nullptr);
  EXPECT_EQ(CSingleton<CReadRenderInfo>::m_instance, nullptr);
  engine->InitScripts();

  ASSERT_NE(game.Lua(), nullptr);
  EXPECT_NE(game.Lua(), oldState);
  EXPECT_EQ(game.LuaString("LeftOver"), "nil");
  // "Config", "MainInit", "worldlevel" and the engine's options ran again.
  EXPECT_EQ(game.LuaNumber("Config.ScreenWidth"), 480);
  EXPECT_EQ(game.LuaNumber("WorldLevel.curContinent"), 1);
  EXPECT_EQ(game.LuaNumber("GUIScene.Options.Gamma"), 1.0);
  EXPECT_EQ(game.LuaString("type(clone)"), "function");
  EXPECT_NE(engine->m_pRenderInfo, nullptr);
  // The classes, the table objects, the engine's functions and the sound managers again.
  for (const char* global : {"Image.new", "Button.new", "GUISceneClass.new", "String", "LuaWrapper", "ExitGame",
                             "_PlaySound", "Serializator", "MusicManager.SetState", "AmbientSoundManager"}) {
    EXPECT_NE(game.LuaString(global), "nil") << global;
  }
  EXPECT_EQ(game.LuaNumber("LuaWrapper():Vec3Length({x = 3, y = 4, z = 0})"), 5);

  // The game goes on: a new main menu on the new state looks as the old one did.
  engine->GoToMainMenu(false);
  ASSERT_TRUE(game.RunFrames(7));
  ASSERT_NE(engine->GetMainMenu(), nullptr);
  EXPECT_EQ(engine->GetCurrentScene(), engine->GetMainMenu());
  const std::vector<std::uint32_t> after = game.BackBuffer();
  ASSERT_EQ(after.size(), before.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < after.size(); ++i) differ += after[i] != before[i] ? 1 : 0;
  EXPECT_LT(differ, after.size() / 100) << "of " << after.size() << " pixels";
  std::size_t unlike = 0;
  for (std::uint32_t pixel : after) unlike += pixel != after[0] ? 1 : 0;
  EXPECT_GT(unlike, after.size() / 4) << "the menu is not drawn";
}
