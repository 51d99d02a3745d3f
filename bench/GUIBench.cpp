// The cost of the GUI layer, offscreen at 800 x 600: a GUI scene of 300 elements built by its
// Lua Load the way screens build them (100 pictures, 50 buttons with their hidden selected
// pictures, 25 item icons with their item pictures, 50 texts), updated and drawn every frame,
// against the same 200 rectangles with the same textures and effect drawn as plain 2D objects
// of the render layer, and the same 50 strings drawn by a text manager. Every frame clears,
// draws, presents and reads one back-buffer pixel (which waits for the frame). At the end the
// whole back buffer is read: every rectangle's inside must show its texture's colour, every
// text must have ink in its cell, the gaps between cells and the unused rows the clear colour,
// and the last frame must equal the first. When the plain run ran before it in the same
// program, the GUI run must draw the very picture the plain run drew (else it fails), and
// reports "ratio" (the median wall time per frame of its repetitions so far over the median of
// all the plain run's repetitions), "cpu_ratio" (the same for the time the benchmark thread
// ran) and "content_ratio" (the same for the updates and draw calls alone, "content_us" in
// each run); "update_us" is the scene's update alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchFiles.h"
#include "bench/BenchStats.h"
#include "core/ArchiveWriter.h"
#include "core/GameException.h"
#include "core/Input.h"
#include "gui/Button.h"
#include "gui/ButtonAlpha.h"
#include "gui/ButtonContour.h"
#include "gui/Cursor.h"
#include "gui/GUIElement.h"
#include "gui/GUIScene.h"
#include "gui/Image.h"
#include "gui/ItemIcon.h"
#include "gui/Text.h"
#include "render/Camera.h"
#include "render/RenderObject2DRes.h"
#include "render/RenderString.h"
#include "render/TextManager.h"
#include "render/UnitQuad.h"
#include "script/ReadCursorDat.h"
#include "script/Table.h"
#include "script/VM.h"
#include "tests/render/FontFixture.h"

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
constexpr int CELL = 40, COLUMNS = WIDTH / CELL;
// Every rectangle sits at (column * 40 + 4, row * 40 + 8), 32 x 24; an item picture 4 pixels
// inside its slot. A text starts at (column * 40 + 4, row * 40 + 20).
constexpr int INSET_X = 4, INSET_Y = 8, QUAD_W = 32, QUAD_H = 24, ITEM_INSET = 4, TEXT_Y = 20;
constexpr float TEXT_SIZE = 10.0f;
constexpr const char* TEXT = "Ab1";
constexpr float FRAME_MS = 1000.0f / 60.0f;

constexpr std::uint32_t CLEAR = 0xFF182028u;
constexpr std::uint32_t IMAGE_COLOUR = 0xFFC83C3Cu;
constexpr std::uint32_t BUTTON_COLOUR = 0xFF3CC83Cu;
constexpr std::uint32_t SELECTED_COLOUR = 0xFFFFFF00u;  // never shown: the cursor is over nothing
constexpr std::uint32_t SLOT_COLOUR = 0xFF3C3CC8u;
constexpr std::uint32_t ITEM_COLOUR = 0xFFC8A03Cu;
constexpr std::uint32_t TEXT_COLOUR = 0xFFFFFFFFu;

enum class E_KIND { Image, Button, Text, Icon };

// Groups of nine cells: four pictures, two buttons, two texts, one item icon. 25 groups give
// 225 cells (rows 0 to 11) holding 300 elements: 100 + 2 * 50 + 50 + 2 * 25.
constexpr E_KIND PATTERN[9] = {E_KIND::Image, E_KIND::Button, E_KIND::Image, E_KIND::Text, E_KIND::Image,
                               E_KIND::Button, E_KIND::Image, E_KIND::Text, E_KIND::Icon};
constexpr int CELLS = 225;
constexpr int ELEMENTS = 300;
constexpr int USED_ROWS = (CELLS + COLUMNS - 1) / COLUMNS;

struct ST_CELL {
  E_KIND kind;
  int x, y;  // the cell's top-left corner
};

std::vector<ST_CELL> Layout() {
  std::vector<ST_CELL> cells;
  for (int i = 0; i < CELLS; ++i) cells.push_back({PATTERN[i % 9], (i % COLUMNS) * CELL, (i / COLUMNS) * CELL});
  return cells;
}

// A rectangle as drawn: top-left corner, size, texture file, its colour.
struct ST_QUAD {
  int x, y, w, h;
  const char* texture;
  std::uint32_t colour;
};

// The rectangles in the order the scene draws them: its first collector (pictures, slots and
// their item pictures, in cell order), then its top layer (the buttons).
std::vector<ST_QUAD> Quads() {
  std::vector<ST_QUAD> first, top;
  for (const ST_CELL& c : Layout()) {
    const int x = c.x + INSET_X, y = c.y + INSET_Y;
    switch (c.kind) {
      case E_KIND::Image:
        first.push_back({x, y, QUAD_W, QUAD_H, "image.tga", IMAGE_COLOUR});
        break;
      case E_KIND::Icon:
        first.push_back({x, y, QUAD_W, QUAD_H, "slot.tga", SLOT_COLOUR});
        first.push_back({x + ITEM_INSET, y + ITEM_INSET, QUAD_W - 2 * ITEM_INSET, QUAD_H - 2 * ITEM_INSET,
                         "item.tga", ITEM_COLOUR});
        break;
      case E_KIND::Button:
        top.push_back({x, y, QUAD_W, QUAD_H, "button.tga", BUTTON_COLOUR});
        break;
      case E_KIND::Text:
        break;
    }
  }
  first.insert(first.end(), top.begin(), top.end());
  return first;
}

// Every cursor the cursor's states name, all one small picture.
std::string CursorsDat() {
  std::string dat = "#cursors\n{\n";
  for (const char* name : {"Default", "Use", "ExitBlue", "ExitRed", "Camera", "Shoot", "ShootInactive", "ArrowLeft",
                           "ArrowRight", "ArrowUp", "ArrowDown", "CastSpell", "CastSpellInactive"})
    dat += std::string("  ") + name + " \"cur/cursor.tga\" 0 0\n";
  return dat + "}\n";
}

// The files both runs read, packed as the game folder's Resource0.pak (names lower-cased, as
// archives keep them).
NSFileSystem::CArchiveWriter Files() {
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("default2dalpha.fx", nBench::SourceFile("content/Default2DAlpha.fx"));
  writer.AddData("text.fx", nBench::SourceFile("content/text.fx"));
  writer.AddData("cursor.fx", nBench::SourceFile("content/cursor.fx"));
  writer.AddData("cursors.dat", CursorsDat());
  writer.AddData("cur/cursor.tga", nBench::SolidTga(0xFFFF00FFu, 8));
  writer.AddData("image.tga", nBench::SolidTga(IMAGE_COLOUR, 8));
  writer.AddData("button.tga", nBench::SolidTga(BUTTON_COLOUR, 8));
  writer.AddData("selected.tga", nBench::SolidTga(SELECTED_COLOUR, 8));
  writer.AddData("slot.tga", nBench::SolidTga(SLOT_COLOUR, 8));
  writer.AddData("item.tga", nBench::SolidTga(ITEM_COLOUR, 8));
  writer.AddData("colorwhiteblue.tga", nBench::SolidTga(TEXT_COLOUR, 8));
  writer.AddData("coloryellow.tga", nBench::SolidTga(0xFFFFFF00u, 8));
  writer.AddData("fbench.dds", MakeFontDds());
  writer.AddData("fbench.dat", MakeGlyphs({{' ', 1.0f}}, 1.0f).Serialize());
  return writer;
}

// The cells as a Lua table {{kind, x, y}, ...} and the screen whose Load builds one element
// (or element group) per cell with the classes' Lua constructors, as screens do.
std::string SceneScript() {
  std::string s = "BenchCells = {\n";
  for (const ST_CELL& c : Layout()) {
    const char* kind = c.kind == E_KIND::Image    ? "image"
                       : c.kind == E_KIND::Button ? "button"
                       : c.kind == E_KIND::Text   ? "text"
                                                  : "icon";
    s += "  {'" + std::string(kind) + "', " + std::to_string(c.x) + ", " + std::to_string(c.y) + "},\n";
  }
  s += "}\n";
  s += "W, H, I, IX, IY, TY, TS, TEXT = " + std::to_string(QUAD_W) + ", " + std::to_string(QUAD_H) + ", " +
       std::to_string(ITEM_INSET) + ", " + std::to_string(INSET_X) + ", " + std::to_string(INSET_Y) + ", " +
       std::to_string(TEXT_Y) + ", " + std::to_string(TEXT_SIZE) + ", '" + TEXT + "'\n";
  s += R"(
Artefact = { Sword = { FileName = 'item.tga' } }
GUIScene = GUIScene or {}
GUIScene.Bench = { clicks = 0 }
function GUIScene.Bench:OnButton(button) self.clicks = self.clicks + 1 end
function GUIScene.Bench:Load()
  self.elements = {}
  local button = { Normal = { 0, 0, W, H, 'button.tga' }, Selected = { 0, 0, W, H, 'selected.tga' } }
  local slot = { back = 'slot.tga', size = { sx = W, sy = H },
                 itemPlace = { dx = I, dy = I, dw = -2 * I, dh = -2 * I } }
  for i, c in ipairs(BenchCells) do
    local kind, x, y = c[1], c[2] + IX, c[3] + IY
    if kind == 'image' then
      self.elements[i] = Image:new(x, y, W, H, 'image.tga')
    elseif kind == 'button' then
      self.elements[i] = Button:new(x, y, '', button, self, self.OnButton)
    elseif kind == 'text' then
      self.elements[i] = Text:new(x, c[3] + TY, TS, TEXT, 'fbench')
    else
      self.elements[i] = ItemIcon:new(x, y, slot, 'Sword', self, 'bag')
    end
  end
end
)";
  return s;
}

// What a frame's drawing does between BeginScene and EndScene.
class iFrameContent {
 public:
  virtual ~iFrameContent() = default;
  virtual void Draw() = 0;
};

// The wall time spent in the contents' Draw (updates and draw calls, without clear, present
// and read), added up over the frames.
double g_fContentNs = 0.0;

// One frame: clear, the content, present, one pixel read; false when a device call failed.
bool Frame(iFrameContent& content) {
  bool ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0));
  ok = SUCCEEDED(g_pD3DDevice->BeginScene()) && ok;
  CSingleton<CCamera>::Instance()->ResetMode();
  const auto start = std::chrono::steady_clock::now();
  content.Draw();
  g_fContentNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  ok = SUCCEEDED(g_pD3DDevice->EndScene()) && ok;
  ok = SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr)) && ok;
  std::uint32_t pixel = 0;
  ok = ReadOnePixel(g_pD3DDevice, &pixel) && ok;
  benchmark::DoNotOptimize(pixel);
  return ok;
}

// Checks the picture against the layout; an empty message when all is right.
std::string CheckPicture(const CBackBufferPixels& shot) {
  if (shot.m_nWidth != WIDTH || shot.m_nHeight != HEIGHT) return "the back buffer cannot be read";
  // The expected colour of every pixel a rectangle's inside covers (0: not checked), the
  // rectangles painted in drawing order.
  std::vector<std::uint32_t> expected(static_cast<std::size_t>(WIDTH) * HEIGHT, 0);
  for (const ST_QUAD& q : Quads())
    for (int y = q.y; y < q.y + q.h; ++y)
      for (int x = q.x; x < q.x + q.w; ++x) {
        const bool inside = x > q.x && y > q.y && x < q.x + q.w - 1 && y < q.y + q.h - 1;
        expected[static_cast<std::size_t>(y) * WIDTH + x] = inside ? q.colour : 0;
      }
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) {
      const std::uint32_t want = expected[static_cast<std::size_t>(y) * WIDTH + x];
      if (want != 0 && !RgbWithin(shot.At(x, y), want, 2))
        return "a rectangle lacks its colour at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      // The 3-pixel gap at the right of every cell, and the rows no cell uses, stay clear.
      const bool gap = x % CELL >= CELL - 3 || y >= USED_ROWS * CELL;
      if (gap && !RgbWithin(shot.At(x, y), CLEAR, 0))
        return "the gap at (" + std::to_string(x) + ", " + std::to_string(y) + ") is drawn over";
    }
  for (const ST_CELL& c : Layout()) {
    if (c.kind != E_KIND::Text) continue;
    int ink = 0;
    for (int y = c.y; y < c.y + CELL; ++y)
      for (int x = c.x; x < c.x + CELL; ++x) ink += RgbWithin(shot.At(x, y), CLEAR, 8) ? 0 : 1;
    if (ink < 20) return "the text at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") has no ink";
  }
  return std::string();
}

// Per frame: the wall time and the time this thread ran (the layers' own work and the
// driver's submission; the software rasteriser draws on threads of its own), nanoseconds.
struct ST_FRAME_TIME {
  double wall = 0.0;
  double cpu = 0.0;
  double content = 0.0;  // the wall time of the content's Draw alone
};

// The times of every repetition of one run, for the ratios of medians.
struct ST_REPETITIONS {
  std::vector<double> wall, cpu, content;
  void Add(const ST_FRAME_TIME& t) {
    wall.push_back(t.wall);
    cpu.push_back(t.cpu);
    content.push_back(t.content);
  }
  bool Empty() const { return wall.empty(); }
};

// What the plain run's repetitions measured, and the picture they drew, for the GUI run.
ST_REPETITIONS g_PlainTimes;
std::vector<std::uint64_t> g_PlainChecksums;
ST_REPETITIONS g_GUITimes;

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Runs the frames of the content: the first frame is the reference, the last one is checked.
// Returns the times per frame (0 after an error, which is reported).
ST_FRAME_TIME RunFrames(benchmark::State& state, iFrameContent& content, std::uint64_t* checksum) {
  if (!Frame(content)) {
    state.SkipWithError("a device call of the first frame failed");
    return {};
  }
  const std::uint64_t first = PixelChecksum(ReadBackBuffer(g_pD3DDevice));
  int failed = 0;
  g_fContentNs = 0.0;
  const double cpuStart = ThreadCpuNs();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (!Frame(content)) ++failed;
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double cpuNs = ThreadCpuNs() - cpuStart;
  if (failed != 0) {
    state.SkipWithError((std::to_string(failed) + " frames had failed device calls").c_str());
    return {};
  }
  const CBackBufferPixels last = ReadBackBuffer(g_pD3DDevice);
  const std::string problem = CheckPicture(last);
  if (!problem.empty()) {
    state.SkipWithError(problem.c_str());
    return {};
  }
  *checksum = PixelChecksum(last);
  if (*checksum != first) {
    state.SkipWithError("the last frame differs from the first");
    return {};
  }
  state.counters["checksum"] = static_cast<double>(*checksum & 0xFFFFFFFFu);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (state.iterations() == 0) return {};
  const double frames = static_cast<double>(state.iterations());
  state.counters["content_us"] = g_fContentNs / frames / 1000.0;
  return {ns / frames, cpuNs / frames, g_fContentNs / frames};
}

// A rectangle of the render layer: the unit quad (as the GUI's pictures have) placed in
// screen pixels, drawn with its effect and texture.
class CPlainQuad : public CRenderObject2DRes {
 public:
  CPlainQuad() : m_Quad("GUIBench", __LINE__, __LINE__) {}
  void Render() override {
    SetWorldTransform();
    m_Quad.Draw(m_pEffect, m_pTexture);
  }

 private:
  CUnitQuad m_Quad;
};

// The rectangles and strings without the GUI: each frame updates and draws them in the
// scene's order (pictures and slots, the strings by their text manager, the buttons).
class CPlainContent : public iFrameContent {
 public:
  CPlainContent() {
    m_pManager = std::make_unique<CTextManager>();
    m_pManager->SetCurrent();
    const std::vector<ST_QUAD> quads = Quads();
    for (const ST_QUAD& q : quads) {
      auto quad = std::make_unique<CPlainQuad>();
      quad->LoadEffect("Default2DAlpha", false);
      quad->LoadTexture(q.texture, 0);
      quad->SetPosition(static_cast<float>(q.x), static_cast<float>(q.y));
      quad->SetSize(static_cast<float>(q.w), static_cast<float>(q.h));
      quad->UpdateNow();
      (q.colour == BUTTON_COLOUR ? m_Top : m_First).push_back(std::move(quad));
    }
    for (const ST_CELL& c : Layout()) {
      if (c.kind != E_KIND::Text) continue;
      const float x = static_cast<float>(c.x + INSET_X), y = static_cast<float>(c.y + TEXT_Y);
      auto text = std::make_unique<CRenderString>(x, y, TEXT_SIZE, TEXT, "fbench", '<', 2, "colorWhiteBlue.tga", 1.0f,
                                                  false, false);
      // Where the GUI's text puts its string: at the truncated position less half a pixel.
      text->SetPosition(std::trunc(x) - 0.5f, std::trunc(y) - 0.5f);
      text->UpdateNow();
      m_Strings.push_back(std::move(text));
    }
  }
  ~CPlainContent() override {
    m_First.clear();
    m_Top.clear();
    m_Strings.clear();
    m_pManager.reset();
  }

  void Draw() override {
    for (auto& q : m_First) q->Update(FRAME_MS);
    for (auto& s : m_Strings) s->Update(FRAME_MS);
    m_pManager->Update(FRAME_MS);
    for (auto& q : m_Top) q->Update(FRAME_MS);
    for (auto& q : m_First) q->Render();
    m_pManager->Render();
    for (auto& q : m_Top) q->Render();
  }

  std::size_t QuadCount() const { return m_First.size() + m_Top.size(); }

 private:
  std::unique_ptr<CTextManager> m_pManager;
  std::vector<std::unique_ptr<CPlainQuad>> m_First;
  std::vector<std::unique_ptr<CPlainQuad>> m_Top;
  std::vector<std::unique_ptr<CRenderString>> m_Strings;
};

// The GUI scene: the Lua state with the element classes, the input and the cursor (held off
// every element), and the screen "Bench" loaded and made current as the engine does. Each
// frame is the scene's update and render.
class CGUIContent : public iFrameContent {
 public:
  CGUIContent() {
    try {
      Build();
    } catch (...) {
      Release();  // the destructor does not run for a half-built content
      throw;
    }
  }
  ~CGUIContent() override { Release(); }

  void Draw() override {
    const auto start = std::chrono::steady_clock::now();
    m_pScene->Update(FRAME_MS);
    m_fUpdateNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    m_pScene->Render();
  }
  // The wall time of the scene's updates alone, added up over the frames.
  double m_fUpdateNs = 0.0;

  // The GUI elements of both collectors (the text and message managers there are not).
  std::size_t ElementCount() const {
    std::size_t n = 0;
    const CUsualCollector* collectors[] = {m_pScene, &m_pScene->m_SecondCollector};
    for (const CUsualCollector* collector : collectors)
      for (CUpdateObject* object : collector->GetObjects())
        if (dynamic_cast<nGUI::iGUIElement*>(object) != nullptr) ++n;
    return n;
  }

 private:
  void Build() {
    m_pVM = std::make_unique<nScript::VM>();
    nGUI::RegisterGUIElementClass();
    RegisterGUISceneClass();
    nGUI::RegisterImageClass();
    nGUI::RegisterButtonContourClass();
    nGUI::RegisterButtonAlphaClass();
    nGUI::RegisterButtonClass();
    nGUI::RegisterTextClass();
    nGUI::RegisterItemIconClass();
    CReadCursorDat::Instance()->Read();
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
    m_pCursor->SetPosition(1.0f, 1.0f);
    CInput* input = CSingleton<CInput>::Instance();
    input->m_Buttons.Clear();
    input->m_Keys.Clear();
    input->m_bMoved = false;
    m_pVM->DoString(SceneScript().c_str());
    m_pScene = new GUIScene(1);
    m_pScene->Load("Bench", nScript::Table(), false);
    m_pScene->Activate(nullptr);
  }
  void Release() {
    delete m_pScene;
    m_pScene = nullptr;
    nGUI::s_pShownToolTip = nullptr;
    nGUI::s_pDragObject = nullptr;
    GUIScene::s_pCurrent = nullptr;
    KillSingleton<CCursor>();
    KillSingleton<CReadCursorDat>();
    KillSingleton<CInput>();
    m_pVM.reset();
  }

  std::unique_ptr<nScript::VM> m_pVM;
  CCursor* m_pCursor = nullptr;
  GUIScene* m_pScene = nullptr;
};

void BM_RawQuads300(benchmark::State& state) {
  CBenchDevice device(Files(), WIDTH, HEIGHT);
  try {
    CPlainContent content;
    std::uint64_t checksum = 0;
    const ST_FRAME_TIME time = RunFrames(state, content, &checksum);
    if (time.wall == 0.0) return;
    g_PlainTimes.Add(time);
    g_PlainChecksums.push_back(checksum);
    state.counters["quads"] = static_cast<double>(content.QuadCount());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_GUIScreen300(benchmark::State& state) {
  CBenchDevice device(Files(), WIDTH, HEIGHT);
  try {
    CGUIContent content;
    if (content.ElementCount() != ELEMENTS) {
      state.SkipWithError(("the scene holds " + std::to_string(content.ElementCount()) + " elements").c_str());
      return;
    }
    std::uint64_t checksum = 0;
    const ST_FRAME_TIME time = RunFrames(state, content, &checksum);
    if (time.wall == 0.0) return;
    state.counters["elements"] = static_cast<double>(content.ElementCount());
    // The first frame's update is not one of the measured frames.
    state.counters["update_us"] = content.m_fUpdateNs / static_cast<double>(state.iterations() + 1) / 1000.0;
    if (g_PlainTimes.Empty()) return;
    for (std::uint64_t plain : g_PlainChecksums)
      if (plain != checksum) return state.SkipWithError("the GUI drew another picture than the plain run");
    g_GUITimes.Add(time);
    state.counters["ratio"] = nBench::Median(g_GUITimes.wall) / nBench::Median(g_PlainTimes.wall);
    state.counters["cpu_ratio"] = nBench::Median(g_GUITimes.cpu) / nBench::Median(g_PlainTimes.cpu);
    state.counters["content_ratio"] = nBench::Median(g_GUITimes.content) / nBench::Median(g_PlainTimes.content);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace

// The plain run first: the GUI run compares itself with it.
BENCHMARK(BM_RawQuads300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GUIScreen300)->Unit(benchmark::kMillisecond)->UseRealTime();
