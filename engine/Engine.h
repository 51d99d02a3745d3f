#pragma once
// The application object: one singleton that owns the device, the engine services and the
// scenes, creates them in a fixed order at start-up (Init) and deletes them in a fixed order
// at the end (Shutdown, from the destructor). Each idle turn of the message loop calls Frame,
// whose state machine runs an update, a render or one scene switch.
//
// The implementation is split by concern: EngineStartup.cpp (construction, Init, scripts,
// shutdown), EngineFrame.cpp (the frame, scene switches, window messages), EngineDevice.cpp
// (device creation and reset, gamma, screenshots), EngineScenes.cpp (the first scene, the
// main menu and the stand-in world), EngineSettings.cpp ("graphic.cfg"), EngineModes.cpp
// (window modes, the default states, the product logo, mouse messages from the input),
// EngineLua.cpp (the global Lua functions), EngineSaves.cpp (the engine's side of saved games).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/Event.h"
#include "core/NullInfo.h"
#include "core/Singleton.h"
#include "engine/TimedViews.h"
#include "gui/DXUTDialogResourceManager.h"
#include "platform/D3D9Device.h"
#include "platform/WinTypes.h"

class CCamera;
class CConfig;
class CConsole;
class CCursor;
class CEffect;
class CFileSystem;
class CGlobalTimer;
class CInput;
class CReadRenderInfo;
class CScene;
namespace NSound {
class AmbientSoundManager;
class MusicManager;
class Sound2D;
class UnitSoundManager;
}  // namespace NSound
class CTestScene;
class CMainMenuScene;
class CWorldLevel;

// The frame state machine: what the next Frame does.
enum E_ENGINE_STATE : std::int32_t {
  ES_QUIT = 0,              // nothing; the loop ends
  ES_UPDATE = 1,            // Update, then ES_RENDER
  ES_RENDER = 2,            // Render, then ES_UPDATE
  ES_MAIN_MENU = 3,         // replace the world by a new main menu
  ES_EXIT = 4,              // raise g_evGameExit; the loop ends
  ES_RETURN_SCENE = 5,      // switch to the current scene's next scene, keeping a way back
  ES_NEXT_SCENE = 6,        // switch to the current scene's next scene and resume it
  ES_CHANGE_CONTINENT = 7,  // rebuild the scripts and load a continent
  ES_NEW_GAME = 8,          // rebuild the scripts and start a new game
};

// Raised once when the game loop ends through ES_EXIT; listeners drop their state.
extern nEvent::Event<nEvent::NullInfo> g_evGameExit;

class CEngine : public CSingleton<CEngine> {
 public:
  CEngine();
  // Shutdown, then the saved-game driver, the device and the Direct3D object.
  ~CEngine() noexcept(false) override;

  // The whole start-up; throws CGameException on failure.
  void Init(const std::string& commandLine);
  // Builds the Lua side; also run again when the scripts are rebuilt.
  void InitScripts();
  // Deletes the Lua layer and the state, in this order.
  void ReleaseScripts();
  // The services that do not depend on the scripts.
  void StaticInit();
  // Deletes scenes and services; called by the destructor.
  void Shutdown();

  // --- The frame (EngineFrame.cpp) ---------------------------------------------------------
  // One idle turn of the message loop; false ends the loop.
  bool Frame();
  void Update();
  void Render();
  // The current scene's Render once, with the camera's mode forgotten first.
  void RenderCurrentScene();
  // Window messages for the current scene; true when it handled the message.
  bool MsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void SetActive(bool active);
  void GoToMainMenu(bool showCredits);

  // --- The device (EngineDevice.cpp) -------------------------------------------------------
  // Survives a lost device: everything lets go of the device, it is reset, everything comes
  // back. Returns true; throws when the reset fails.
  bool ResetDevice();
  // The gamma ramp of m_dGamma on the device.
  void ApplyGamma();
  // Saves render target 0 as "ScreenShots/ScreenShot<n>.jpg" beside the executable, with the
  // first number whose file does not exist.
  void TakeScreenshot();
  // The scene drawn once into the back-buffer texture under the checkers (after a reset).
  void DrawBackdrop(CScene* scene);
  // The present parameters of the settings (used by Init and ResetDevice).
  D3DPRESENT_PARAMETERS BuildPresentParameters(bool fullScreen, UINT width, UINT height) const;

  // --- Window modes, default states, the product logo, mouse messages (EngineModes.cpp) ------
  // Flips the settings' full-screen switch and resets the device into that mode.
  void ToggleFullScreen();
  // A lighter reset into a mode: what holds device resources lets go, the device is reset
  // (full screen at width x height, or windowed at the settings' place and size) and they
  // come back; the scenes are not told. Throws when the reset fails.
  void ResetDeviceWithMode(UINT width, UINT height, bool fullScreen);
  // The default device state again: the default effect's passes once.
  void RestoreRenderStates();
  // Plays "ProductLogo.bik" at the screen size.
  void PlayStartLogo();
  // The input's buffered mouse state as window messages for the current scene: a
  // WM_MOUSEMOVE at the cursor when the mouse moved, then one message per buffered button
  // event with the MK_ flags of the held buttons, Shift and Ctrl; an event the scene
  // handles is marked consumed (BC_NONE) in the input's list.
  void SynthesizeMouseMessages();

  // --- Sound (EngineSound.cpp) -------------------------------------------------------------
  // The 2D and 3D sound systems (silent without a sound device), the interface sounds' volume
  // and the listener's camera.
  void StartSound();
  // Music, unit sounds and ambient sounds, made when absent, registered with Lua and given
  // their volumes from the settings.
  void CreateSoundManagers();
  // The scene's collector takes the music and ambient managers, borrowed, when no scene holds
  // them: the stand-in world keeps the music going.
  void LendSoundManagers(CScene* scene);
  // A scene opened over the main menu borrows the music and ambient managers from it (unless
  // it holds them already): the menu's music and ambience go on.
  void LendMenuSoundManagers(CScene* scene);
  // The managers, then the 3D and the 2D sound systems.
  void StopSound();
  // The ambient sound manager of a continent that goes (the terrain host's answer): the
  // engine whose sound runs keeps its volume for the next manager and forgets the one
  // deleted; a manager no running engine holds is just deleted.
  static void ReleaseContinentAmbientSound(NSound::AmbientSoundManager* manager);
  // The 2D sounds' master volume: the stored level while the window is active, else 0.
  void SetSoundActive(bool active);
  // The shared 2D sound of the file at the unit sounds' volume, `loops` times from its start.
  void PlaySound(const std::string& name, int loops);
  // "_PlaySound" (file name, loop count), "_StopSound" (file name), "PlayMenuMusic" ().
  static int LuaPlaySound(lua_State* L);
  static int LuaStopSound(lua_State* L);
  static int LuaPlayMenuMusic(lua_State* L);

  // --- Settings (EngineSettings.cpp) -------------------------------------------------------
  // Writes "graphic.cfg" from the options of the scripts; effective at the next start. False
  // when the file could not be written.
  bool ApplySettings();

  // --- Saved games (EngineSaves.cpp) -------------------------------------------------------
  // Draws the current scene once into a width x height target and returns it as a JPEG file.
  bool RenderSaveThumbnail(int width, int height, std::string* jpeg);
  // The emergency save "g_log" (the engine's core host runs it for the exception filter): only
  // while a world level exists; a failure is given up.
  static void EmergencySaveGame();
  // The name of the army that attacks the hero, from the last loaded save, kept here until the
  // world level holds it.
  static const std::string& GetAttackingArmyName();

  // --- Lua (EngineLua.cpp) ------------------------------------------------------------------
  // Registers the engine's global functions whose services exist.
  void RegisterLuaFunctions();
  // "_PlayMovie" (file name): the video full screen at the settings' screen size.
  static int LuaPlayMovie(lua_State* L);

  // The decimal text of the number.
  static std::string IntToString(int value);

  // Resolution index of a screen size: 0 = 800x600 ... 4 = 1600x1200; no match leaves
  // `index` as it is.
  static void ResolutionIndex(unsigned width, unsigned height, int& index);
  // The screen size of a resolution index; any other index gives 800 x 600.
  static void ResolutionSize(int index, std::uint32_t& width, std::uint32_t& height);

  CScene* GetCurrentScene() const { return m_pCurrentScene; }
  CScene* GetPrevScene() const { return m_pPrevScene; }
  E_ENGINE_STATE GetState() const { return m_nState; }
  void SetState(E_ENGINE_STATE state) { m_nState = state; }
  // The colour every frame starts from.
  void SetClearColor(D3DCOLOR colour);
  CTestScene* GetFirstScene() const { return m_pTestScene.get(); }
  // The world level while one exists (the level's own engine pointer).
  static CWorldLevel* GetWorldLevel();
  // Tests that show the environment alone set this before the start: a run without the menu
  // and a new game then start the first test scene instead of the world level.
  static inline bool s_bStandInWorld = false;
  CMainMenuScene* GetMainMenu() const { return m_pMainMenu; }
  // True when the run started without the main menu ("-nologo", or the editor): it starts
  // on the world level (or the first test scene); "Exit to menu" still opens the menu.
  bool HasNoMenu() const { return m_bNoMenu; }
  // Whether the world editor is on (the editor utilities read "enableEditor" at each build of
  // the scripts; the world level switches it off when it goes).
  static bool IsEditorOn();

  float m_fSavedTreeDist[4] = {};
  float m_fTreeDist[4] = {};
  double m_dGamma = 0.0;
  int m_nResolution = 0;
  int m_nTexQuality = 0;
  CConfig* m_pConfig = nullptr;
  IDirect3D9* m_pD3D = nullptr;
  CScene* m_pCurrentScene = nullptr;
  CScene* m_pPrevScene = nullptr;
  CMainMenuScene* m_pMainMenu = nullptr;  // the main menu while it exists
  CReadRenderInfo* m_pRenderInfo = nullptr;
  CGlobalTimer* m_pTimer = nullptr;
  CInput* m_pInput = nullptr;
  CCursor* m_pCursor = nullptr;  // the game-drawn mouse cursor
  CEffect* m_pDefaultEffect = nullptr;
  CFileSystem* m_pFileSystem = nullptr;
  CCamera* m_pCamera = nullptr;
  NSound::MusicManager* m_pMusicManager = nullptr;
  NSound::UnitSoundManager* m_pUnitSoundManager = nullptr;
  NSound::AmbientSoundManager* m_pAmbientSoundManager = nullptr;
  NSound::Sound2D* m_pLastSound = nullptr;  // the last 2D sound the engine played or stopped
  CConsole* m_pConsole = nullptr;
  D3DCOLOR m_dwClearColor = 0;
  bool m_bFullScreen = false;
  std::uint32_t m_nFrame = 0;
  E_ENGINE_STATE m_nState = ES_QUIT;
  bool m_bShowCredits = false;
  std::string m_sSaveName;
  bool m_bNewGame = false;
  int m_nContinent = 0;

 private:
  // Direct3D, the present parameters and the device, tried in the fixed order.
  void CreateDevice();
  // The default effect's passes once: the default device state.
  void RunDefaultEffect();
  // Global ambient and lights of the render information on the device.
  void ApplyLights();
  // The first scene: the main menu, or the first test scene in a run without the menu.
  void BuildFirstScene();
  // The first test scene, standing in for the world level in the tests of the environment.
  void BuildStandInWorld();
  // The world level of a new game (the hero of `heroType`) or of a saved game, current; the
  // stand-in instead when the tests ask for it.
  void BuildWorldLevel(const std::string& saveName);
  // Deletes the world level when one exists; the current and previous scenes forget it.
  void DeleteWorldLevel();
  // The scripts built again; the text, when not empty, runs in the new state first.
  void RebuildScripts(const std::string& keepText);
  void DeleteFirstScene();
  // A new main menu, loaded, holding the music and ambient managers; not yet activated.
  void BuildMainMenu();
  // Deletes the main menu (with the screens opened over it); the current and previous scenes
  // that were among them are forgotten.
  void DeleteMainMenu();
  // True for the main menu and the screens opened over it.
  bool MenuOwns(const CScene* scene) const;
  // The switch states of Frame.
  void SwitchToMainMenu();
  // Captures the menu under the shade and opens the credits over it (ExitGame with credits).
  void OpenCreditsOverMenu();
  void SwitchReturnScene();
  void SwitchNextScene();
  void SwitchNewGame();
  // A new world level for m_nContinent (ES_CHANGE_CONTINENT).
  void SwitchContinent();
  // Every scene goes: the running battle's, the world level (with the screens it and its
  // screens opened), the first test scene and the main menu; the current and previous scenes
  // are forgotten, never deleted as such.
  void DeleteScenes();
  // Key commands of the engine itself: Print Screen and Pause.
  void HandleKeyCommands();
  // Sets the named global table's field to a new table when it holds none; leaves the
  // table on top of the stack.
  static void PushOrCreateTable(lua_State* L, int parentIndex, const char* name);
  void WriteOptionsToScripts();
  // GUIScene.Options.Param.IsFullScreen: whether the window covers the display now (the
  // options screen shows the game as it runs, not the setting a reset has not applied yet).
  static void WriteWindowModeToScripts();
  // The world editor (EngineEditor.cpp; the layers below reach it through the editor host,
  // engine/EngineEditorHost.h): its utilities made in the current script state (the old
  // ones deleted first) and deleted; their link line made and dropped with the device;
  // "worldlevelEdit" with the editor on, else "worldlevel".
  void MakeEditorUtils();
  void KillEditorUtils();
  void MakeEditorLinkLine();
  void DropEditorLinkLine();
  void RunWorldLevelScript();
  // The dialog kit's shared skin, font and effect (the editor's window draws with them),
  // made with the editor on and kept with the device.
  void MakeDialogResources();
  void DialogResourcesLost();
  void DialogResourcesReset();
  void DropDialogResources();

  // The first test scene, standing in for the world level until it exists.
  std::unique_ptr<CTestScene> m_pTestScene;
  std::unique_ptr<CDXUTDialogResourceManager> m_pDialogResources;
  CTimedViews m_TimedViews;  // the view CORVANEX_TIME_VIEW asks the frame timing for
  bool m_bNoMenu = false;
  D3DCOLOR m_dwDefaultClearColor = 0;  // the default effect's, put back for the stand-in world
};

// The create and kill functions of the engine-owned singletons.
void CreateEngine();
void KillEngine();
