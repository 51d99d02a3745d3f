// CEngine: construction, the start-up in its fixed order, the script set-up, and the
// shutdown in its fixed order. Steps whose subsystem does not exist yet are named at their
// place with the subsystem they wait for.
#include <cstdio>

#include "core/CommandLine.h"
#include "core/Config.h"
#include "core/Console.h"
#include "core/FileSystem.h"
#include "core/FileSystemArchive.h"
#include "core/GameException.h"
#include "core/GlobalCollector.h"
#include "core/GlobalTimer.h"
#include "core/Input.h"
#include "core/ProcessGlobals.h"
#include "engine/Engine.h"
#include "engine/EngineHosts.h"
#include "engine/LuaInit.h"
#include "engine/TestScene.h"
#include "gui/Cursor.h"
#include "gui/MessageManager.h"
#include "mesh/FrameMeshCalc.h"
#include "mesh/MO3DManager.h"
#include "mesh/ParticleSystem.h"
#include "mesh/SkeletonMO3DManager.h"
#include "mesh/SkinAnimationManager.h"
#include "platform/DxErr.h"
#include "platform/Window.h"
#include "render/BackBufferTexture.h"
#include "render/BinkFile.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "render/CameraScript.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/PlayVideoClip.h"
#include "render/RenderDevice.h"
#include "render/TextureManager.h"
#include "render/TextureUpdator.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/LuaLayer.h"
#include "script/LuaStackGuard.h"
#include "script/ReadCursorDat.h"
#include "script/ReadRenderInfo.h"
#include "script/SaveFile.h"
#include "script/Serializator.h"
#include "script/Table.h"
#include "script/VM.h"
#include "script/WinConsole.h"
#include "tactic/TacticLevel.h"
#include "terrain/MapHeight.h"

namespace {

// Deletes a Singleton<T> instance made by its create function and clears the pointer.
template <class T>
void KillInstance() {
  T* instance = T::m_instance;
  T::m_instance = nullptr;
  delete instance;
}

}  // namespace

CEngine::CEngine() = default;

CEngine::~CEngine() noexcept(false) {
  // The editor's link line goes first; the editor utilities themselves go in Shutdown, after
  // the scenes and before the scripts.
  DropEditorLinkLine();
  Shutdown();
  CEngineHosts::Remove();
  KillInstance<Serializator>();
  if (g_pD3DDevice != nullptr) {
    g_pD3DDevice->Release();
    g_pD3DDevice = nullptr;
  }
  if (m_pD3D != nullptr) {
    m_pD3D->Release();
    m_pD3D = nullptr;
  }
}

std::string CEngine::IntToString(int value) {
  static char buffer[16];  // one process-wide buffer, as the archive numbering expects
  std::snprintf(buffer, sizeof(buffer), "%d", value);
  return std::string(buffer);
}

void CEngine::ResolutionIndex(unsigned width, unsigned height, int& index) {
  // Each match overwrites the last: 1280 x 1024 first gives 2, then 3.
  if (width == 800) index = 0;
  if (width == 1024) index = 1;
  if (width == 1280) index = 2;
  if (width == 1280 && height == 1024) index = 3;
  if (width == 1600) index = 4;
}

void CEngine::ResolutionSize(int index, std::uint32_t& width, std::uint32_t& height) {
  static constexpr std::uint32_t SIZES[5][2] = {{800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200}};
  const bool known = index >= 0 && index < 5;
  width = known ? SIZES[index][0] : 800;
  height = known ? SIZES[index][1] : 600;
}

void CEngine::Init(const std::string& commandLine) {
  nCfg::CommandLine::m_instance = new nCfg::CommandLine(commandLine);
  if (WinConsole::Instance() == nullptr) new WinConsole;  // open count 0; becomes the instance
  m_pConfig = CSingleton<CConfig>::Instance();
  m_bShowCredits = false;
  // A run with "-nologo" has no main menu: it starts on the world level.
  // Recording and replaying input start as any other run, with the videos and the menu, so
  // that a recording can go through every screen.
  m_bNoMenu = commandLine == "-nologo";
  // The lower layers' hosts, before anything that could ask them exists.
  CEngineHosts::Install();

  StartSound();

  m_pFileSystem = CSingleton<CFileSystem>::Instance();
  m_pFileSystem->OpenArchives(m_pConfig->m_sExeDir + "Resource.pak");
  new fs::FileSystemArchive;  // becomes the instance
  Serializator::m_instance = new Serializator;
  // A save killed half-way last time left its temporary files: they go at start-up.
  nScript::RemoveSaveTemporaries(Serializator::SaveFolder());

  InitScripts();
  CreateDevice();

  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  // The window shows black at once instead of whatever was under it while the rest of the
  // start-up (and the first video's decoder) loads.
  g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
  D3DDISPLAYMODE mode{};
  g_pD3DDevice->GetDisplayMode(0, &mode);
  m_pConfig->QueryDisplayMode(mode.Width, mode.Height);
  StaticInit();

  // Input mode, compared with the whole command line: exactly "-save" records, exactly
  // "-replay" plays "input.dat" back.
  const int inputMode = commandLine == "-save" ? IM_RECORD : commandLine == "-replay" ? IM_PLAYBACK : IM_LIVE;
  m_pInput = CSingleton<CInput>::Instance();
  m_pInput->Init(inputMode);

  // The editor utilities read "enableEditor"; with the editor on the run goes straight to
  // the world map, configured for editing.
  MakeEditorUtils();
  if (IsEditorOn()) {
    m_bNoMenu = true;
    // The dialog kit learns of the device only when its window can exist.
    MakeDialogResources();
  }
  RunWorldLevelScript();

  m_pCamera = CSingleton<CCamera>::Instance();
  m_pCamera->SetScreenOrtho(static_cast<float>(m_pConfig->m_nWidth), static_cast<float>(m_pConfig->m_nHeight));
  m_pCamera->m_fFov = 80.0f;
  m_pCamera->m_fZNear = 1.0f;
  m_pCamera->m_fZFar = 30000.0f;
  m_pCamera->m_fAspect = 1.3333333f;
  m_pCamera->m_bProjectionChanged = true;
  m_pCamera->m_bOnGround = false;
  m_pCamera->m_fHeight = 0.0f;
  m_pCamera->m_bNeedTgHeight = false;

  new EffectManager;  // becomes the instance
  CSingleton<CReadCursorDat>::Instance()->Read();
  m_pCursor = CSingleton<CCursor>::Instance();

  // Start-up videos, unless "-nologo" or the editor is on: the window raised to the top as
  // it stands, the system cursor hidden, the three videos at the screen size.
  if (commandLine != "-nologo" && !IsEditorOn()) {
    SetActiveWindow(g_hWnd);
    ShowCursor(FALSE);
    for (const char* video : {"StudioLogo.bik", "logo.bik", "intro.bik"})
      PlayVideoClip(video, m_pConfig->m_nWidth, m_pConfig->m_nHeight);
  }

  m_pDefaultEffect = EffectManager::Instance()->GetShared(IsEditorOn() ? "DefaultEdit" : "Default");
  RunDefaultEffect();
  ApplyLights();
  NParticleSystem::CParticleSystem::CreateSharedBuffers(5000, 4);

  int clearColour = 0;
  m_pDefaultEffect->GetInt("dwClearColor", &clearColour);
  m_dwClearColor = static_cast<D3DCOLOR>(clearColour);
  m_dwDefaultClearColor = m_dwClearColor;
  MakeEditorLinkLine();
  m_bNewGame = true;

  // First scene: the main menu; with "-nologo" or the editor the world level.
  BuildFirstScene();
  m_pCurrentScene->Activate(nullptr);

  m_dGamma = m_pConfig->m_dGamma;
  m_pTimer->Start();
  m_pPrevScene = nullptr;
}

void CEngine::InitScripts() {
  if (nScript::VM::Instance() == nullptr) new nScript::VM;  // becomes the instance
  nScript::VM* vm = nScript::VM::Instance();
  vm->DoFile("LocalTexts");
  vm->DoFile("Config");

  const nScript::Table config("Config");
  config.SetNumber("ScreenWidth", static_cast<float>(m_pConfig->m_nWidth));
  config.SetNumber("ScreenHeight", static_cast<float>(m_pConfig->m_nHeight));
  config.SetString("GamePath", m_pConfig->m_sExeDir.c_str());
  // The display's size: the options screen offers no screen size larger than it.
  config.SetNumber("DisplayWidth", static_cast<float>(GetSystemMetrics(SM_CXSCREEN)));
  config.SetNumber("DisplayHeight", static_cast<float>(GetSystemMetrics(SM_CYSCREEN)));

  vm->DoFile("Serialize");
  nScript::CLuaGate::Register(nScript::g_pLuaState, "_PlayMovie", CLuaGuard::Call<LuaPlayMovie>);
  nScript::CLuaGate::Register(nScript::g_pLuaState, "_PlaySound", CLuaGuard::Call<LuaPlaySound>);
  nScript::CLuaGate::Register(nScript::g_pLuaState, "_StopSound", CLuaGuard::Call<LuaStopSound>);
  if (Serializator* serializator = Serializator::Instance()) serializator->RegisterLua();
  CSingleton<lua::CLua>::Instance();

  CLuaInit luaInit;
  luaInit.RegisterAll();
  RegisterLuaFunctions();

  m_pRenderInfo = CSingleton<CReadRenderInfo>::Instance();
  m_pRenderInfo->Load();

  vm->DoFile("worldlevel");
  WriteOptionsToScripts();
  CreateSoundManagers();
}

void CEngine::PushOrCreateTable(lua_State* L, int parentIndex, const char* name) {
  const int parent = lua::AbsoluteStackIndex(L, parentIndex);
  nScript::CLuaGate::GetField(L, parent, name);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  nScript::CLuaGate::SetField(L, parent, name);
}

void CEngine::WriteOptionsToScripts() {
  lua_State* L = nScript::g_pLuaState;
  lua::CLuaStackGuard guard(L);
  PushOrCreateTable(L, LUA_GLOBALSINDEX, "GUIScene");
  PushOrCreateTable(L, -1, "Options");
  PushOrCreateTable(L, -1, "Param");
  const struct {
    const char* name;
    bool value;
  } params[] = {
      {"Grass", m_pConfig->m_bGrass != 0},
      {"Shadow", m_pConfig->m_bShadow != 0},
      {"Reflection", m_pConfig->m_bReflection != 0},
      {"AutoCamera", m_pConfig->m_bAutoCamera != 0},
      {"Grid", m_pConfig->m_bGrid != 0},
      {"Shadow_Units", m_pConfig->m_bShadowUnits != 0},
  };
  for (const auto& param : params) {
    lua_pushboolean(L, param.value);
    nScript::CLuaGate::SetField(L, -2, param.name);
  }
  lua_pop(L, 1);  // Param; Options stays on top
  WriteWindowModeToScripts();

  m_nTexQuality = static_cast<int>(m_pConfig->m_nTexQuality);
  m_bFullScreen = m_pConfig->m_bFullScreen != 0;
  ResolutionIndex(m_pConfig->m_nWidth, m_pConfig->m_nHeight, m_nResolution);

  lua_pushnumber(L, m_nResolution);
  nScript::CLuaGate::SetField(L, -2, "Resolution");
  lua_pushnumber(L, static_cast<float>(m_pConfig->m_dGamma));
  nScript::CLuaGate::SetField(L, -2, "Gamma");
}

void CEngine::WriteWindowModeToScripts() {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return;
  lua::CLuaStackGuard guard(L);
  PushOrCreateTable(L, LUA_GLOBALSINDEX, "GUIScene");
  PushOrCreateTable(L, -1, "Options");
  PushOrCreateTable(L, -1, "Param");
  lua_pushboolean(L, g_hWnd != nullptr && IsFullScreenWindow(g_hWnd) != FALSE);
  nScript::CLuaGate::SetField(L, -2, "IsFullScreen");
}

void CEngine::ReleaseScripts() {
  KillSingleton<lua::CLua>();
  KillInstance<nScript::VM>();
  KillSingleton<CReadRenderInfo>();
  m_pRenderInfo = nullptr;
}

void CEngine::RebuildScripts(const std::string& keepText) {
  // The hero the player chose lives in the scripts: it goes over into the new state.
  std::string heroType;
  {
    lua_State* L = nScript::g_pLuaState;
    nScript::CLuaGate::GetGlobal(L, "heroType");
    if (lua_type(L, -1) == LUA_TSTRING) heroType = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  // The camera's flight and path players hold script handles of the old state.
  KillSingleton<CameraScript>();
  KillSingleton<CameraInterpolator>();
  // The editor utilities belong to the old state (its `e`, its script): they go with it and
  // are made again in the new one.
  KillEditorUtils();
  ReleaseScripts();
  InitScripts();
  lua_State* L = nScript::g_pLuaState;
  if (!heroType.empty()) {
    lua_pushstring(L, heroType.c_str());
    nScript::CLuaGate::SetGlobal(L, "heroType");
  }
  if (!keepText.empty())
    nScript::VM::Instance()->DoBuffer(keepText.data(), static_cast<int>(keepText.size()), "Serialize");
  MakeEditorUtils();
  // InitScripts ran "worldlevel"; the editor's configuration of the world map goes over it.
  if (IsEditorOn()) RunWorldLevelScript();
}

void CEngine::StaticInit() {
  m_pTimer = CSingleton<CGlobalTimer>::Instance();
  CSingleton<CGlobalCollector>::Instance();
  for (int i = 0; i < 4; ++i) m_fTreeDist[i] = m_pConfig->m_fTreeDist[i];
  m_nState = ES_UPDATE;
  CSingleton<CMO3DManager>::Instance();
  new TextureUpdator;  // becomes the instance
  CBackBufferTexture::s_pFrameCounter = &m_nFrame;
  CSingleton<CBackBufferTexture>::Instance()->Init();
  m_pConsole = CSingleton<CConsole>::Instance();
}

void CEngine::Shutdown() {
  // 1. Scenes: the running battle's, the world level, the stand-in world and the main menu,
  // each screen with the scene that owns it.
  DeleteScenes();

  // The battle's level goes with the scenes (DeleteScenes released its battle).
  KillSingleton<CTacticLevel>();
  // The editor utilities: no scene holds them any more, and the script state they belong to
  // still exists. The dialog kit's resources go with them, while the textures they share
  // with the game are still there.
  KillEditorUtils();
  DropDialogResources();

  // 2. The back-buffer texture, then the message manager (no scene holds it any more).
  KillSingleton<CBackBufferTexture>();
  CBackBufferTexture::s_pFrameCounter = nullptr;
  if (CMessageManager* messages = CSingleton<CMessageManager>::m_instance) messages->m_pCollector = nullptr;
  KillSingleton<CMessageManager>();
  KillSingleton<CGlobalCollector>();
  KillSingleton<CReadCursorDat>();
  KillSingleton<CCursor>();
  m_pCursor = nullptr;
  KillSingleton<CCamera>();
  m_pCamera = nullptr;
  KillSingleton<CInput>();
  m_pInput = nullptr;
  KillSingleton<CGlobalTimer>();
  m_pTimer = nullptr;
  KillSingleton<CMO3DManager>();
  // The last skinned object deletes the skin cache; one left by a failed construction goes
  // here, before the registry its meshes leave.
  KillSingleton<NSkinAnimation::CSkinAnimationManager>();
  KillSingleton<NSkinAnimation::CSkeletonMO3DManager>();
  FrameMeshCalc::Destroy();
  KillSingleton<CFileSystem>();
  m_pFileSystem = nullptr;

  // 3. The camera's flight and path players (they hold script handles), then the scripts and
  // the height map.
  KillSingleton<CameraScript>();
  KillSingleton<CameraInterpolator>();
  ReleaseScripts();
  KillSingleton<CMapHeight>();

  // 4. The default effect and the effect manager.
  if (m_pDefaultEffect != nullptr) {
    m_pDefaultEffect->Release();
    m_pDefaultEffect = nullptr;
  }
  KillInstance<EffectManager>();
  // The texture nodes go after everything that holds textures: the models' materials, the
  // effects and the objects the scripts owned (their GUI elements go with the scripts).
  KillSingleton<CManager<CTextureNode>>();

  // 5. Nothing stays bound on the device.
  if (g_pD3DDevice != nullptr) {
    g_pD3DDevice->SetIndices(nullptr);
    for (UINT i = 0; i < 8; ++i) {
      g_pD3DDevice->SetStreamSource(i, nullptr, 0, 0);
      g_pD3DDevice->SetTexture(i, nullptr);
    }
  }

  // 6. The texture updator and the shared particle buffers.
  KillInstance<TextureUpdator>();
  NParticleSystem::CParticleSystem::ReleaseSharedBuffers();

  // 7, 8. The sound managers, the 3D and the 2D sound systems; then the sound device that
  // the videos share closes.
  StopSound();
  NBinkFile::CBinkFile::DisableSound();

  // 9.
  KillInstance<fs::FileSystemArchive>();
  KillInstance<WinConsole>();
  KillInstance<nCfg::CommandLine>();
  // 10. The dialog kit let go of the device with the editor (step 1).
}

void CreateEngine() { CSingleton<CEngine>::Instance(); }

void KillEngine() { KillSingleton<CEngine>(); }
