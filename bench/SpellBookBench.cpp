// The code-built spell book at 800 x 600 on the offscreen device, with the demo content's
// book, icon and overlay videos, masks, places and effects:
//   BM_SpellBookOpen/1 and /40: opening the book (Activate: the whole build, the first page
//     shown with its first spell chosen) up to its first presented frame (one update, one
//     drawing), with one learned spell and with every one of the 40 places holding one,
//     opened and closed again for every iteration. Each opening ends with a read of one
//     back-buffer pixel (which waits for the frame); outside the timing, every opening's
//     frame must show an icon at every learned place of the fire page and the page itself
//     where no spell is, and the book is closed. "ms_per_open" is the median opening; the
//     /40 run reports "ratio", its median over the /1 run's.
//   BM_SpellBookTurnForward and BM_SpellBookTurnBackward: the book video stepped through a
//     whole turn, 0 -> 75 and 75 -> 0, each frame decoded and uploaded as the book shows it;
//     "ms_per_frame" is the time of one frame. The backward run reports "ratio" (its median
//     frame over the forward run's; every frame of the demo book is a key frame, so the goal
//     is about 1). Each pass must end on the right page: the left page's colour of the last
//     frame is the fire page's (red over blue) backward and the earth page's (green over red)
//     forward.
// Run: LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ./corvanex_bench --benchmark_filter=SpellBook
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchFiles.h"
#include "bench/BenchStats.h"
#include "core/ArchiveWriter.h"
#include "core/Input.h"
#include "gui/Cursor.h"
#include "render/BackBufferTexture.h"
#include "render/Texture.h"
#include "screens/SpellBook.h"
#include "screens/SpellBookScene.h"
#include "script/ReadCursorDat.h"
#include "script/VM.h"
#include "tactic/SpellsManager.h"
#include "tests/support/FakeGUIHost.h"
#include "tests/support/FakeScreensHost.h"
#include "tools/guiart/SpellBookLayout.h"

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
constexpr std::uint32_t CLEAR = 0xFF101010u;
namespace art = nSpellBookArt;

// A file the build made (generated content, videos), empty when it cannot be read.
std::string Generated(const std::string& name) {
  std::ifstream in(std::filesystem::path(CORVANEX_BINARY_DIR) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Lower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

NSFileSystem::CArchiveWriter Files() {
  NSFileSystem::CArchiveWriter writer(1);
  for (const char* fx : {"SpellBook", "SpellIcon", "SpellLogo", "SpellLogoAppearance", "SpellLogoGlow", "Checkers",
                         "text", "cursor"})
    writer.AddData(Lower(fx) + ".fx", nBench::SourceFile(("content/" + std::string(fx) + ".fx").c_str()));
  writer.AddData("backbuffer.fx", nBench::SourceFile("content/BackBuffer.fx"));
  writer.AddData("checkers.tga", nBench::SourceFile("content/checkers.tga"));
  writer.AddData("spelliconpos.dat", nBench::SourceFile("content/SpellIconPos.dat"));
  std::string cursors = "#cursors\n{\n";
  for (const char* name : {"Default", "Use", "ExitBlue", "ExitRed", "Camera", "Shoot", "ShootInactive", "ArrowLeft",
                           "ArrowRight", "ArrowUp", "ArrowDown", "CastSpell", "CastSpellInactive"})
    cursors += std::string("  ") + name + " \"cur/cursor.tga\" 0 0\n";
  writer.AddData("cursors.dat", cursors + "}\n");
  writer.AddData("cur/cursor.tga", nBench::SolidTga(0xFFFF00FFu, 8));
  for (const char* file : {"fCenturyGothic.dds", "fCenturyGothic.dat", "colorWhiteBlue.tga", "maskSelectPage1Fire.bmp",
                           "maskSelectPage2Water.bmp", "maskSelectPage3Air.bmp", "maskSelectPage4Earth.bmp"})
    writer.AddData(Lower(file), Generated(std::string("generated-content/") + file));
  writer.AddData("spellbook.bik", Generated("content-videos/Spellbook.bik"));
  // Every place of every page: the demo's fire icon, glow and picture under each name.
  const std::string icon = Generated("content-videos/fire01.bik");
  const std::string glow = Generated("content-videos/fire01Glow.bik");
  const std::string picture = Generated("generated-content/fire01.tga");
  for (int page = 0; page < 4; ++page) {
    const std::string school = art::SCHOOL_NAME[page];
    for (int slot = 0; slot < 10; ++slot) {
      const std::string nn = (slot < 9 ? "0" : "") + std::to_string(slot + 1);
      writer.AddData(school + nn + ".bik", icon);
      writer.AddData(school + nn + "glow.bik", glow);
      writer.AddData(school + nn + ".tga", picture);
    }
    writer.AddData(school + "appearance.bik", Generated("content-videos/" + school + "Appearance.bik"));
    writer.AddData(school + "glow.bik", Generated("content-videos/" + school + "Glow.bik"));
  }
  return writer;
}

// The spells the book knows: the first `count` places in page and slot order.
std::string SpellTable(int count) {
  std::string s = "Spell = {}\nlocal n = 0\nfor school = 1, 4 do Spell[school] = {} for level = 1, 4 do Spell[school][level] = {} end end\n";
  const int pairs[10][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {4, 1}};
  for (int i = 0; i < count; ++i) {
    const int school = i / 10 + 1, slot = i % 10;
    s += "Spell[" + std::to_string(school) + "][" + std::to_string(pairs[slot][0]) + "][" +
         std::to_string(pairs[slot][1]) + "] = { NameFile = 'sp" + std::to_string(i) +
         "', Learned = true, Caption = 'Spell " + std::to_string(i) + "', Text = 'What it does.' }\n";
  }
  return s;
}

// The device, the Lua state, the cursor and input, and the back-buffer texture.
struct ST_BOOK_BENCH {
  CBenchDevice device{Files(), WIDTH, HEIGHT};
  nScript::VM vm;
  // The engine's side: the book's requests, and no world level under it.
  CFakeGUIHost gui;
  CFakeScreensHost screens;
  ST_BOOK_BENCH() {
    CReadCursorDat::Instance()->Read();
    CSingleton<CCursor>::Instance()->m_bMouseDriven = false;
    CSingleton<CInput>::Instance();
    CSingleton<CBackBufferTexture>::Instance()->Init();
  }
  ~ST_BOOK_BENCH() {
    KillSingleton<CSpellBookScene>();
    KillSingleton<nSpell::SpellsManager>();
    KillSingleton<CBackBufferTexture>();
    KillSingleton<CCursor>();
    KillSingleton<CReadCursorDat>();
    KillSingleton<CInput>();
  }
};

bool Present(CSpellBookScene* book) {
  bool ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0));
  ok = SUCCEEDED(g_pD3DDevice->BeginScene()) && ok;
  CSingleton<CCamera>::Instance()->ResetMode();
  book->Render();
  ok = SUCCEEDED(g_pD3DDevice->EndScene()) && ok;
  ok = SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr)) && ok;
  std::uint32_t pixel = 0;
  ok = ReadOnePixel(g_pD3DDevice, &pixel) && ok;
  benchmark::DoNotOptimize(pixel);
  return ok;
}

// An icon at each learned place of the fire page, the page's own colour elsewhere.
std::string CheckFirePage(CSpellBookScene* book, int spells) {
  // Drawn once more and read before a present, which leaves the back buffer undefined.
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0);
  g_pD3DDevice->BeginScene();
  CSingleton<CCamera>::Instance()->ResetMode();
  book->Render();
  g_pD3DDevice->EndScene();
  const CBackBufferPixels shot = ReadBackBuffer(g_pD3DDevice);
  if (shot.m_nWidth != WIDTH) return "the back buffer cannot be read";
  const D3DXVECTOR2 corner = book->GetBookCorner();
  const int x0 = static_cast<int>(corner.x), y0 = static_cast<int>(corner.y);
  const std::uint32_t page = shot.At(x0 + art::LEFT_PAGE_X0 + 4, y0 + art::PAGE_Y1 - 6);
  if (RgbWithin(page, CLEAR, 8)) return "no book: " + std::to_string(page);
  for (int slot = 0; slot < 10; ++slot) {
    const std::uint32_t centre = shot.At(x0 + art::ICON_X[slot] + art::ICON / 2, y0 + art::ICON_Y[slot] + art::ICON / 2);
    const bool icon = !RgbWithin(centre, page, 24);
    if (icon != (slot < spells)) return "slot " + std::to_string(slot) + (icon ? " shows an icon" : " lacks its icon");
  }
  return std::string();
}

std::vector<double> g_OneSpellOpenings;  // the /1 runs' median openings, ms (the last is the final run's)

void BM_SpellBookOpen(benchmark::State& state) {
  const int spells = static_cast<int>(state.range(0));
  try {
    ST_BOOK_BENCH bench;
    bench.vm.DoString(SpellTable(spells).c_str());
    CSpellBookScene* book = CSpellBookScene::Instance();
    std::vector<double> openings;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      book->Activate(nullptr);
      // The engine's first frame of the scene: an update, then the drawing.
      book->Update(1000.0f / 30.0f);
      const bool presented = Present(book);
      openings.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      // Every opening is checked and closed outside the timing.
      state.PauseTiming();
      const std::string error = presented ? CheckFirePage(book, spells) : "a device call failed";
      book->GetNextScene();
      state.ResumeTiming();
      if (!error.empty()) {
        state.SkipWithError(error.c_str());
        break;
      }
    }
    if (openings.empty()) return;
    const double median = nBench::Median(openings);
    state.counters["ms_per_open"] = median;
    if (spells == 1) {
      g_OneSpellOpenings.push_back(median);
    } else if (!g_OneSpellOpenings.empty()) {
      state.counters["ratio"] = median / g_OneSpellOpenings.back();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
// One spell first: the 40 spells' run reports "ratio", its median opening over the one spell's.
BENCHMARK(BM_SpellBookOpen)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<double> g_ForwardFrames;  // the forward run's median frame of each repetition, ms

// Steps the book video through a whole turn, decoding every frame; the time per frame in ms.
void Turn(benchmark::State& state, bool backward) {
  try {
    ST_BOOK_BENCH bench;
    CSpellBook book;
    CTexture* video = book.GetVideo();
    const int from = backward ? 75 : 0, to = backward ? 0 : 75;
    std::vector<double> frames;
    for (auto _ : state) {
      state.PauseTiming();
      book.JumpTo(from / 25);
      video->GetD3DTexture();  // the start frame is shown already
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      book.TurnTo(to / 25);
      for (int step = 0; step < 75; ++step) {
        video->FixedUpdate();
        benchmark::DoNotOptimize(video->GetD3DTexture());
      }
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 75);
    }
    if (video->GetCurrentFrame() != to) {
      state.SkipWithError("the turn did not reach its page");
      return;
    }
    // The left page of the last frame decoded.
    IDirect3DTexture9* texture = video->GetD3DTexture();
    D3DLOCKED_RECT locked{};
    if (texture == nullptr || FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
      state.SkipWithError("the book's frame cannot be read");
      return;
    }
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, static_cast<const char*>(locked.pBits) + (art::PAGE_Y1 - 6) * locked.Pitch + (art::LEFT_PAGE_X0 + 4) * 4, 4);
    texture->UnlockRect(0);
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (backward ? !(r > b + 40) : !(g > r)) {
      state.SkipWithError("the last frame shows the wrong page");
      return;
    }
    const double median = nBench::Median(frames);
    state.counters["ms_per_frame"] = median;
    if (backward) {
      if (!g_ForwardFrames.empty()) state.counters["ratio"] = median / nBench::Median(g_ForwardFrames);
    } else {
      g_ForwardFrames.push_back(median);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_SpellBookTurnForward(benchmark::State& state) { Turn(state, false); }
void BM_SpellBookTurnBackward(benchmark::State& state) { Turn(state, true); }
BENCHMARK(BM_SpellBookTurnForward)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpellBookTurnBackward)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
