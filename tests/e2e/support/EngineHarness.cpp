/*
 * Drives a whole engine inside a test process. The constructor lays out a temporary game folder,
 * Start brings up the platform, the window and the engine on it, and Stop, reached from the
 * destructor, takes them down. RunUntil is the message loop under the stepping, clicking and key
 * methods, which inject input, run a few turns and report whether the loop still lives. A failed
 * frame or a quit message sets m_bEnded, after which no further turn runs. Other methods read the
 * back buffer, the Lua state and the texts of the current screen.
 */
#include "tests/e2e/support/EngineHarness.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <stdexcept>

#include "core/ArchiveWriter.h"
#include "core/Config.h"
#include "core/Console.h"
#include "core/GamePath.h"
#include "core/GlobalTimer.h"
#include "core/GraphicSettings.h"
#include "core/ProcessGlobals.h"
#include "core/UpdateObject.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "gui/Text.h"
#include "platform/EventInjection.h"
#include "platform/D3D9Device.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/RandomSeed.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "render/RenderString.h"
#include "script/LuaGuard.h"
#include "script/VM.h"
#include "tests/support/ContentFile.h"
#include "world/TrChangeScene.h"
#include "world/TriggersManager.h"
#include "world/WorldLevel.h"

namespace {

constexpr const char* CLASS_NAME = "CorvanexEndToEnd";

// The game's window procedure as far as the engine is concerned: the engine first, then
// the system's default handling.
LRESULT HarnessProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  if (engine != nullptr && engine->MsgProc(hwnd, message, wParam, lParam)) return 0;
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  if (!in || !out) throw std::runtime_error("cannot copy " + from + " to " + to);
  out << in.rdbuf();
}

}  // namespace

std::string CEngineHarness::ContentArchive() { return std::string(CORVANEX_BINARY_DIR) + "/Resource0.pak"; }

CEngineHarness::CEngineHarness(ST_ENGINE_RUN run) : m_Dir(std::filesystem::temp_directory_path(), "corvanex-e2e"),
                                                     m_Run(std::move(run)) {
  CopyFile(ContentArchive(), m_Dir.Dir() + "Resource0.pak");
  if (!m_Run.extraFiles.empty()) {
    NSFileSystem::CArchiveWriter writer;
    for (const auto& [name, data] : m_Run.extraFiles) writer.AddData(name, data);
    std::ofstream out(m_Dir.Dir() + "Resource1.pak", std::ios::binary);
    if (!writer.Write(out)) throw std::runtime_error("extra archive: " + writer.GetError());
  }
  ST_GRAPHIC_SETTINGS settings;
  settings.m_nWidth = static_cast<std::uint32_t>(m_Run.width);
  settings.m_nHeight = static_cast<std::uint32_t>(m_Run.height);
  settings.m_bFullScreen = m_Run.fullScreen ? 1 : 0;
  settings.m_dwBackBufferFormat = 22;  // X8R8G8B8
  settings.m_dwDepthFormat = 75;       // D24S8
  if (!settings.WriteFile(m_Dir.Dir() + "graphic.cfg")) throw std::runtime_error("cannot write graphic.cfg");
}

CEngineHarness::~CEngineHarness() { Stop(); }

void CEngineHarness::Start() {
  if (!PlatformInit()) throw std::runtime_error("platform did not start");
  // Set at once, so that Stop shuts the platform down even when a later step of Start throws; when
  // PlatformInit itself fails, Stop leaves the platform alone.
  m_bPlatform = true;
  // The seed the test setting gives, as the game's entry takes it; without the setting the
  // random numbers stay as the test seeded them (the entry would seed them with the time)
  // until the music seeds them from the clock. Games that must draw alike use the setting.
  SeedRandomFromEnvironment();
  g_bActive = true;
  WNDCLASSEX wc{};
  wc.style = CS_CLASSDC | CS_DBLCLKS;
  wc.lpfnWndProc = HarnessProc;
  wc.lpszClassName = CLASS_NAME;
  RegisterClassEx(&wc);

  // The paths, the console and the settings of the game folder, as the main function makes them.
  nCfg::GamePath::m_instance = new nCfg::GamePath(m_Dir.Dir());
  CSingleton<CConsole>::Instance()->m_sExeDir = m_Dir.Dir();
  CConfig* config = CSingleton<CConfig>::Instance();
  config->Load("game.cfg");

  g_hWnd = CreateWindowEx(0, CLASS_NAME, CLASS_NAME, WS_POPUP | WS_VISIBLE, config->m_nWindowX, config->m_nWindowY,
                          static_cast<int>(config->m_nWidth), static_cast<int>(config->m_nHeight));
  if (g_hWnd == nullptr) throw std::runtime_error("no window");

  // A static member, so it is set before Init runs and would outlive this harness; Stop puts it
  // back to false for the next one in the process.
  CEngine::s_bStandInWorld = m_Run.standInWorld;
  CSingleton<CEngine>::Instance()->Init(m_Run.commandLine);
  Engine()->m_pTimer->SetFixedDelta(FIXED_STEP_MS);
  Engine()->SetActive(true);
  Engine()->ApplyGamma();
}

// Also runs when Start threw halfway or was never called, which is why the window and the platform
// are checked before they are released. The engine goes first and the platform last.
void CEngineHarness::Stop() {
  KillEngine();
  CEngine::s_bStandInWorld = false;
  KillSingleton<CConfig>();
  KillGamePath();
  KillSingleton<CConsole>();
  if (g_hWnd != nullptr) DestroyWindow(g_hWnd);
  g_hWnd = nullptr;
  if (m_bPlatform) {
    UnregisterClass(CLASS_NAME);
    // Destroying the window can make HarnessProc post a quit message. One left in the queue would
    // end the next harness in this process on its first turn.
    ClearMessageQueue();
    PlatformShutdown();
    m_bPlatform = false;
  }
}

void CEngineHarness::DrawPassedOverPicture() {
  // True only when RunUntil skipped a render turn and has drawn none since. The flag is cleared by
  // hand because DrawAgain does not touch it.
  if (!m_bPictureOwed) return;
  m_bPictureOwed = false;
  DrawAgain();
}

bool CEngineHarness::DrawAgain() {
  // Kept and put back so that the extra render frame does not shift the order of update and render
  // turns; any state but these two is refused.
  const E_ENGINE_STATE state = Engine()->GetState();
  if (m_bEnded || (state != ES_UPDATE && state != ES_RENDER)) return false;
  // The picture of the game as it stands, drawn outside the turns: they go on as they would have.
  Engine()->SetState(ES_RENDER);
  if (!Engine()->Frame()) m_bEnded = true;
  Engine()->SetState(state);
  return !m_bEnded;
}

bool CEngineHarness::RunFrames(int count) {
  // The predicate never holds, so RunUntil returns false here and m_bEnded alone decides the
  // result.
  return RunUntil([] { return false; }, count) || !m_bEnded;
}

bool CEngineHarness::RunUntil(const std::function<bool()>& done, int limit) {
  // At most limit turns run, but the predicate is also asked once after the last, so a condition
  // met by the final turn still counts: a limit of 4 means four turns and up to five checks.
  for (int turn = 0; turn < limit && !m_bEnded; ++turn) {
    if (done()) return true;
    MSG msg{};
    bool quit = false;
    while (PeekMessage(&msg, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    const bool render = Engine()->GetState() == ES_RENDER;
    if (quit) {
      m_bEnded = true;
    } else if (m_bUndrawn && render) {
      // Changing the state by hand stands in for the render frame. The turn still counts towards
      // the limit, so a limit spans as many updates undrawn as drawn.
      Engine()->SetState(ES_UPDATE);  // the picture of this turn is not drawn
      m_bPictureOwed = true;
    } else {
      if (render) m_bPictureOwed = false;
      if (!Engine()->Frame()) m_bEnded = true;
    }
  }
  return !m_bEnded && done();
}

std::vector<std::uint32_t> CEngineHarness::BackBuffer(int* width, int* height) const {
  std::vector<std::uint32_t> pixels;
  IDirect3DSurface9* surface = nullptr;
  // With no device or back buffer the vector is empty and width and height are left untouched;
  // when only the lock fails, the sizes are still written.
  if (g_pD3DDevice == nullptr || FAILED(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
    return pixels;
  }
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
    // Rows are copied one at a time because Pitch, the byte distance between rows, may exceed a
    // row's pixels. A 480 pixel row takes 480 * 4 = 1920 bytes, given the 32-bit format the
    // constructor asks for.
    for (UINT y = 0; y < desc.Height; ++y) {
      std::memcpy(&pixels[static_cast<std::size_t>(y) * desc.Width],
                  static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                  desc.Width * sizeof(std::uint32_t));
    }
    surface->UnlockRect();
  }
  surface->Release();
  if (width != nullptr) *width = static_cast<int>(desc.Width);
  if (height != nullptr) *height = static_cast<int>(desc.Height);
  return pixels;
}

lua_State* CEngineHarness::Lua() const { return nScript::g_pLuaState; }

namespace {

// Runs a test's chunk as the game's protected calls do: a program exception inside (a binding
// refusing its arguments) comes back as the chunk's error with its text, as a script error does.
void RunTestChunk(lua_State* L, const std::string& chunk, int nResults) {
  // A chunk that does not compile is never called. Either failure leaves its error value on top of
  // the stack.
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "test") != 0 ||
      CLuaGuard::ProtectedCall(L, 0, nResults, 0) != 0) {
    const char* text = lua_tostring(L, -1);
    // Copied before the pop, since Lua may free the string once it is off the stack; popping
    // before the throw keeps the stack balanced after a failed chunk.
    const std::string error = text != nullptr ? text : "(error object is not a string)";
    lua_pop(L, 1);
    throw std::runtime_error(error);
  }
}

}  // namespace

void CEngineHarness::LuaRun(const std::string& chunk) const { RunTestChunk(Lua(), chunk, 0); }

double CEngineHarness::LuaNumber(const std::string& expression) const {
  lua_State* L = Lua();
  // The text must be an expression: 2 * 3 becomes the chunk return 2 * 3 and gives 6. A value that
  // cannot be converted to a number gives 0 without an error.
  RunTestChunk(L, "return " + expression, 1);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

std::string CEngineHarness::LuaString(const std::string& expression) const {
  lua_State* L = Lua();
  // tostring gives text for values that are not strings too: nil comes back as the word nil, a
  // boolean as true or false.
  RunTestChunk(L, "return tostring(" + expression + ")", 1);
  const char* text = lua_tostring(L, -1);
  std::string value = text != nullptr ? text : "";
  lua_pop(L, 1);
  return value;
}

CEngine* CEngineHarness::Engine() const { return CSingleton<CEngine>::m_instance; }

void CEngineHarness::KeepScreenshot(const std::string& name) {
  const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  // Emptying the folder makes the next picture number 000, the name the copy below expects.
  std::filesystem::remove_all(ScreenshotDir());
  Engine()->TakeScreenshot();
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(ScreenshotDir() + "ScreenShot000.jpg", std::filesystem::path(dir) / (name + ".jpg"),
                             std::filesystem::copy_options::overwrite_existing);
}

bool CEngineHarness::Step() {
  CEngine* engine = Engine();
  return RunUntil([engine] { return engine->GetState() == ES_UPDATE; }, 4) && RunFrames(2);
}

bool CEngineHarness::RunUntilFadeEnds(int limit) {
  const auto fading = [] {
    // Fetched at every check, so a manager replaced during the wait is followed. With no manager
    // nothing counts as fading and the wait ends.
    const CTriggersManager* manager = CTriggersManager::GetCurrent();
    if (manager == nullptr) return false;
    for (const std::list<CTrigger*>& list : manager->m_Lists)
      if (std::any_of(list.begin(), list.end(), [](CTrigger* t) { return dynamic_cast<TrChangeScene*>(t) != nullptr; }))
        return true;
    return false;
  };
  return RunUntil([&] { return !fading(); }, limit);
}

bool CEngineHarness::MoveCursorTo(int x, int y) {
  CCursor* cursor = Engine()->m_pCursor;
  // The injected motion is relative to where the game cursor stands now: from (240, 180) to (100,
  // 50) it is (-140, -130).
  const D3DXVECTOR2 from = cursor->m_vPosition;
  InjectMouseMove(x, y, x - static_cast<int>(from.x), y - static_cast<int>(from.y));
  return Step() && D3DXVECTOR2(cursor->m_vPosition) == D3DXVECTOR2(static_cast<float>(x), static_cast<float>(y));
}

bool CEngineHarness::ClickAt(int x, int y) {
  if (!MoveCursorTo(x, y)) return false;
  InjectMouseButton(InjectedButton::Left, true, x, y);
  // The result is kept instead of returned so that the button is released even when the loop ended
  // during the press.
  const bool down = RunFrames(2);
  InjectMouseButton(InjectedButton::Left, false, x, y);
  return RunFrames(2) && down;
}

nGUI::Text* CEngineHarness::FindCaption(const std::string& caption, D3DXVECTOR2* middle) const {
  auto* screen = dynamic_cast<GUIScene*>(Engine()->GetCurrentScene());
  if (screen == nullptr) return nullptr;
  for (CUpdateObject* object : screen->GetObjects()) {
    auto* text = dynamic_cast<nGUI::Text*>(object);
    if (text == nullptr || text->GetString() == nullptr || text->GetString()->GetText() != caption) continue;
    // The middle of the text as it is drawn (its line's foot at its y, its alignment applied),
    // in pixels.
    const CRenderString* string = text->GetString();
    const float width = string->GetWidthUnits() * string->GetSize().x;
    const float height = string->GetSize().y;
    // x is the left end, the right end for '>' or the centre for '|'. With x at 400 and a width of
    // 100, left becomes 400, 300 or 350 and the middle 450, 350 or 400.
    float left = string->m_vPosition.x;
    if (string->GetAlign() == '>') left -= width;
    if (string->GetAlign() == '|') left -= width * 0.5f;
    *middle = D3DXVECTOR2(left + width * 0.5f, string->m_vPosition.y - height * 0.5f);
    // Mode 1 places text on an 800 x 600 grid that is stretched to the screen: on 480 x 360 the
    // point (400, 300) becomes (240, 180).
    if (string->m_nMode == 1) {
      middle->x *= g_fScreenWidth / 800.0f;
      middle->y *= g_fScreenHeight / 600.0f;
    }
    return text;
  }
  return nullptr;
}

std::vector<std::string> CEngineHarness::ScreenTexts() const {
  std::vector<std::string> captions;
  auto* screen = dynamic_cast<GUIScene*>(Engine()->GetCurrentScene());
  if (screen == nullptr) return captions;
  for (CUpdateObject* object : screen->GetObjects()) {
    auto* text = dynamic_cast<nGUI::Text*>(object);
    if (text != nullptr && text->GetString() != nullptr) captions.push_back(text->GetString()->GetText());
  }
  return captions;
}

bool CEngineHarness::ClickLink(const std::string& caption) {
  D3DXVECTOR2 middle;
  // FindCaption writes middle only when it finds the text, so the null check must come before
  // HitTest.
  nGUI::Text* text = FindCaption(caption, &middle);
  // The player clicks there, and the text must answer there.
  if (text == nullptr || !text->HitTest(middle, false)) return false;
  return ClickAt(static_cast<int>(middle.x), static_cast<int>(middle.y));
}

bool CEngineHarness::ClickButton(const std::string& caption) {
  D3DXVECTOR2 middle;
  if (FindCaption(caption, &middle) == nullptr) return false;
  return ClickAt(static_cast<int>(middle.x), static_cast<int>(middle.y));
}

bool CEngineHarness::WorldLevelIsCurrent() const {
  return CEngine::GetWorldLevel() != nullptr &&
         Engine()->GetCurrentScene() == static_cast<CScene*>(CEngine::GetWorldLevel());
}

bool CEngineHarness::ScreenIsCurrent(const std::string& name) const {
  auto* screen = dynamic_cast<GUIScene*>(Engine()->GetCurrentScene());
  return screen != nullptr && screen->GetName() == name;
}

bool CEngineHarness::PressKey(const char* name) {
  InjectKey(name, true);
  const bool pressed = RunFrames(2);
  InjectKey(name, false);
  return RunFrames(2) && pressed;
}

bool CEngineHarness::TapKey(const char* name) {
  InjectKey(name, true);
  InjectKey(name, false);
  return RunFrames(2);
}

ST_ENGINE_RUN ContentRun(const std::string& commandLine) {
  ST_ENGINE_RUN run;
  run.commandLine = commandLine;
  run.standInWorld = false;
  return run;
}

ST_ENGINE_RUN WorldRunHeroStanding() {
  ST_ENGINE_RUN run = ContentRun("-nologo");
  // The script is edited as text: the first entry goes together with its comma and space, so the
  // list around it stays well formed. When it is not there, the file is used unchanged. Stored
  // under the same name, the copy replaces the shipped file.
  std::string level = ContentFile("worldlevel.lua");
  const std::string appearance = "\"showbeginhero\", ";
  if (const std::size_t at = level.find(appearance); at != std::string::npos) level.erase(at, appearance.size());
  run.extraFiles["worldlevel.lua"] = level;
  return run;
}
