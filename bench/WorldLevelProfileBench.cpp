// Where the world level's frame goes: BM_WorldLevelFrameProfileWarm800x600/<way>/<view> (and
// BM_WorldLevelFrameProfileWarm1024x768/0/<view>, the game's default size) draws
// the frames of BM_WorldLevelFrameWarm800x600/0/<view> (the same scene at the same named
// view), as the game draws them (<way> 0) or the old way of BM_WorldLevelFrameWaysWarm800x600
// below (1, at the view behind the hero), part by part and prints a table of
// each part's milliseconds and share of the frame. The parts: the clear, each object of the
// scene in its order (objects of one kind summed, a list of objects with its objects under
// it), the objects the water draws again in its reflection, the passes the drawing code
// names itself (CFrameSections: the water's reflection, its surface and its counts, the
// continent's shadow pass), the cursor and the present. Every part is bracketed by a wait for the drawing before it (a
// read of one back-buffer pixel, which draws what is pending, and glFinish), so each part's
// time is its own; the table also gives one wait's cost and the frame's time without the
// waits. The values are medians over the timed frames. The benchmark fails when a frame
// was not presented, the camera moved or the level did not draw the centre of the picture. With
// CORVANEX_PROFILE_PICTURE set to a path, the last profiled frame is written there as a
// binary PPM picture. With CORVANEX_PROFILE_TUFTS naming a variant of the tufts' effect
// (bench/TuftEffectVariant.h), the tufts are drawn with it: their row then tells what that
// part of their work costs.
//
// BM_WorldLevelFrameWaysWarm800x600: the scene behind the hero, its frames drawn twice after each update,
// in turns the old way (the water and its reflection drawn even when no water pixel shows,
// every placed grass tuft drawn) and the new way (both left out when they show nothing).
// Each update is rendered old, new, old. Figures: ms of each way's render and present
// (median), their ratio, the pixels in which the new picture differs by more than 2 in a
// channel from the old ones where the two old ones agree (the benchmark fails when there
// is one), and the pixels in which the two old ones disagree (objects whose fade steps as
// they are drawn).
#include <benchmark/benchmark.h>

#include <cxxabi.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchGame.h"
#include "bench/BenchStats.h"
#include "bench/BenchViews.h"
#include "bench/TuftEffectVariant.h"
#include "bench/WorldLevelBenchScene.h"
#include "core/FrameSections.h"
#include "core/Scene.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "platform/GLLoader.h"
#include "render/Camera.h"
#include "render/ReflRenderObject.h"
#include "render/RenderDevice.h"
#include "render/UpdateRenderList.h"
#include "terrain/InctancedGrass/GrassObject.h"
#include "terrain/InctancedGrass/InstancedGrass.h"
#include "terrain/Water.h"
#include "tests/support/TempDir.h"
#include "world/WorldLevel.h"

namespace {

using Clock = std::chrono::steady_clock;

// The calling thread's processor time in milliseconds: the drawing thread's own work (the
// vertices, the setup of the draws), without the rasteriser's threads.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string KindName(const void* object, const std::type_info& type) {
  if (object == nullptr) return "(none)";
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
  std::free(demangled);
  return name;
}

// Waits until everything drawn so far is done.
void WaitForDrawing() {
  std::uint32_t pixel = 0;
  ReadOnePixel(g_pD3DDevice, &pixel);
  gl.Finish();
}

// The parts' times, frame by frame. A part begun inside another is its child; parts of the
// same name under the same parent add up within a frame.
class CFrameProfile {
 public:
  void StartFrame() {
    m_FrameMs.assign(m_Parts.size(), 0.0);
    m_FrameCpuMs.assign(m_Parts.size(), 0.0);
  }

  void Begin(const std::string& name) {
    const std::string path = m_Stack.empty() ? name : m_Parts[m_Stack.back().m_nPart].m_sPath + "/" + name;
    auto [found, added] = m_Index.try_emplace(path, m_Parts.size());
    if (added) {
      m_Parts.push_back({path, name, static_cast<int>(m_Stack.size()), {}, {}});
      m_FrameMs.push_back(0.0);
      m_FrameCpuMs.push_back(0.0);
    }
    WaitForDrawing();
    m_Stack.push_back({found->second, Clock::now(), ThreadCpuMs()});
  }

  void End() {
    WaitForDrawing();
    const ST_OPEN open = m_Stack.back();
    m_Stack.pop_back();
    m_FrameMs[open.m_nPart] += std::chrono::duration<double, std::milli>(Clock::now() - open.m_Start).count();
    m_FrameCpuMs[open.m_nPart] += ThreadCpuMs() - open.m_fCpuStart;
  }

  void EndFrame() {
    for (std::size_t i = 0; i < m_Parts.size(); ++i) {
      m_Parts[i].m_Ms.push_back(m_FrameMs[i]);
      m_Parts[i].m_CpuMs.push_back(m_FrameCpuMs[i]);
    }
  }

  // The table: each part's median time, its share of `frameMs` and the drawing thread's
  // own time in it, indented under its parent.
  void Print(double frameMs, double waitMs, double unprofiledMs) const {
    std::printf("\n%-58s %9s %7s %9s\n", "part of the world level's frame", "ms", "share", "cpu ms");
    for (const ST_PART& part : m_Parts) {
      const double ms = nBench::Median(part.m_Ms);
      if (ms < 0.05 && part.m_nDepth == 0) continue;
      const std::string label = std::string(2 * static_cast<std::size_t>(part.m_nDepth), ' ') + part.m_sName;
      std::printf("%-58s %9.2f %6.1f%% %9.2f\n", label.c_str(), ms, 100.0 * ms / frameMs,
                  nBench::Median(part.m_CpuMs));
    }
    std::printf("%-58s %9.2f\n", "profiled frame (parts and waits)", frameMs);
    std::printf("%-58s %9.2f\n", "one wait (a pixel read and glFinish)", waitMs);
    std::printf("%-58s %9.2f\n\n", "frame without waits", unprofiledMs);
  }

  bool Has(const std::string& path) const { return m_Index.count(path) != 0; }

 private:
  struct ST_PART {
    std::string m_sPath;
    std::string m_sName;
    int m_nDepth;
    std::vector<double> m_Ms;     // one value per frame
    std::vector<double> m_CpuMs;  // the drawing thread's, one value per frame
  };
  struct ST_OPEN {
    std::size_t m_nPart;
    Clock::time_point m_Start;
    double m_fCpuStart;
  };
  std::vector<ST_PART> m_Parts;
  std::map<std::string, std::size_t> m_Index;
  std::vector<ST_OPEN> m_Stack;
  std::vector<double> m_FrameMs;
  std::vector<double> m_FrameCpuMs;
};

// Writes the back buffer as a binary PPM picture; false when it cannot.
bool WritePicture(const char* path) {
  const CBackBufferPixels pixels = ReadBackBuffer(g_pD3DDevice);
  std::FILE* file = pixels.m_Data.empty() ? nullptr : std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%u %u\n255\n", pixels.m_nWidth, pixels.m_nHeight);
  for (const std::uint32_t pixel : pixels.m_Data) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                  static_cast<unsigned char>(pixel)};
    std::fwrite(rgb, 1, 3, file);
  }
  return std::fclose(file) == 0;
}

void HearSection(const char* part, bool begin, void* user) {
  auto* profile = static_cast<CFrameProfile*>(user);
  if (begin) {
    profile->Begin(part);
  } else {
    profile->End();
  }
}

// Stands in the water's reflection list for an object and times its reflection.
class CTimedReflection : public CReflRenderObject {
 public:
  CTimedReflection(CReflRenderObject* object, CFrameProfile* profile)
      : m_pObject(object), m_pProfile(profile), m_sName(KindName(object, typeid(*object)) + " (mirrored)") {}
  void RenderReflection() override {
    m_pProfile->Begin(m_sName);
    m_pObject->RenderReflection();
    m_pProfile->End();
  }

 private:
  CReflRenderObject* m_pObject;
  CFrameProfile* m_pProfile;
  std::string m_sName;
};

// While it lives: the level's reflection list timed object by object, and the drawing
// code's named passes heard.
class CProfileHooks {
 public:
  CProfileHooks(CWorldLevel* level, CFrameProfile* profile) : m_pLevel(level) {
    std::list<CReflRenderObject*>& reflected = level->GetReflectionList();
    m_Reflected = reflected;
    reflected.clear();
    for (CReflRenderObject* object : m_Reflected) {
      m_Timed.push_back(std::make_unique<CTimedReflection>(object, profile));
      reflected.push_back(m_Timed.back().get());
    }
    CFrameSections::SetListener(&HearSection, profile);
  }
  ~CProfileHooks() {
    CFrameSections::SetListener(nullptr, nullptr);
    m_pLevel->GetReflectionList() = m_Reflected;
  }
  CProfileHooks(const CProfileHooks&) = delete;
  CProfileHooks& operator=(const CProfileHooks&) = delete;

 private:
  CWorldLevel* m_pLevel;
  std::list<CReflRenderObject*> m_Reflected;
  std::vector<std::unique_ptr<CTimedReflection>> m_Timed;
};

void RenderTimed(CUpdateObject* object, const std::string& name, CFrameProfile& profile) {
  profile.Begin(name);
  object->Render();
  profile.End();
}

// The collector's objects in their order, as its RenderAll draws them; a list's objects
// are timed under it.
void RenderCollectorTimed(const CUsualCollector& collector, CFrameProfile& profile) {
  for (CUpdateObject* object : collector.GetObjects()) {
    if (const auto* list = dynamic_cast<UpdateRenderList*>(object)) {
      profile.Begin("UpdateRenderList");
      RenderCollectorTimed(*list, profile);
      profile.End();
    } else {
      RenderTimed(object, KindName(object, typeid(*object)), profile);
    }
  }
}

// One engine frame: the update as the engine does it, then the render of CEngine::Render
// part by part. False when the engine did not turn.
bool ProfiledFrame(nBench::CBenchGame& game, CFrameProfile& profile) {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  if (engine->GetState() != ES_UPDATE || !game.Turn() || engine->GetState() != ES_RENDER) return false;
  engine->SetState(ES_UPDATE);
  engine->m_pCamera->ResetMode();
  profile.StartFrame();
  profile.Begin("clear");
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, engine->m_dwClearColor, 1.0f, 0);
  g_pD3DDevice->BeginScene();
  profile.End();
  CScene* scene = engine->GetCurrentScene();
  RenderCollectorTimed(*scene, profile);
  RenderCollectorTimed(scene->m_SecondCollector, profile);
  if (CScene* sub = scene->GetSubScene(); sub != nullptr && sub->IsOverlay()) {
    profile.Begin("sub-scene " + sub->GetName());
    sub->Render();
    profile.End();
  }
  if (engine->m_pCursor != nullptr) RenderTimed(engine->m_pCursor, "cursor", profile);
  profile.Begin("end and present");
  g_pD3DDevice->EndScene();
  const bool presented = SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr));
  profile.End();
  profile.EndFrame();
  return presented;
}

// The old way (false: hidden water and unseen tufts drawn) or the new one.
void DrawTheNewWay(CWorldLevel* level, bool newWay) {
  CWater::SetSkipWhenHidden(newWay);
  for (CUpdateObject* object : level->GetObjects()) {
    if (auto* tufts = dynamic_cast<InstancedGrass*>(object)) {
      tufts->SetPlacedDraws(newWay);
      for (int layer = 0; layer < InstancedGrass::LAYERS; ++layer) {
        if (GrassObject* grass = tufts->GetLayer(layer)) grass->SetSkipFadedOut(newWay);
      }
    }
  }
}

void ProfileFrames(benchmark::State& state, int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  TempDir folder{std::filesystem::temp_directory_path(), "corvanex-world-level-profile"};
  if (!nBench::MakeGameFolder(folder.Path(), width, height))
    return state.SkipWithError("no Resource0.pak beside the benchmark");
  std::string tuftVariant, why;
  if (!CTuftEffectVariant::WriteInto(folder.Path(), &tuftVariant, &why)) return state.SkipWithError(why.c_str());
  nBench::CBenchGame game(folder.Dir(), nBench::WORLD_LEVEL_CLASS);
  const ST_TIMED_VIEW& view = CTimedViews::All()[static_cast<std::size_t>(state.range(1))];
  int armies = 0;
  if (const char* failed = nBench::StartWorldLevelScene(game, view, &armies)) return state.SkipWithError(failed);
  CWorldLevel* level = CEngine::GetWorldLevel();
  const bool newWay = state.range(0) == 0;
  state.SetLabel(std::string(view.m_pTitle) + (newWay ? ": as the game draws" : ": the old way") +
                 (tuftVariant.empty() ? "" : ", tufts " + tuftVariant));
  DrawTheNewWay(level, newWay);
  nBench::CCameraWatch camera;

  // The frame as the benchmark of the whole level times it.
  std::vector<double> plain;
  for (int frame = 0; frame < 20; ++frame) {
    const Clock::time_point start = Clock::now();
    std::uint32_t pixel = 0;
    if (!game.RunToPresent() || !ReadOnePixel(g_pD3DDevice, &pixel)) {
      return state.SkipWithError("a world level frame was not presented");
    }
    if (!camera.Still()) return state.SkipWithError("the camera moved during the timed frames");
    plain.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::vector<double> waits;
  for (int i = 0; i < 20; ++i) {
    WaitForDrawing();
    const Clock::time_point start = Clock::now();
    WaitForDrawing();
    waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }

  CFrameProfile profile;
  std::vector<double> frames;
  {
    const CProfileHooks hooks(level, &profile);
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      if (!ProfiledFrame(game, profile)) return state.SkipWithError("a profiled frame was not presented");
      if (!camera.Still()) return state.SkipWithError("the camera moved during the profiled frames");
      frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  DrawTheNewWay(level, true);
  if (!nBench::WorldLevelCentreDrawn()) return state.SkipWithError("the level did not draw the centre of the frame");
  if (!profile.Has("CWater")) return state.SkipWithError("the profile saw no water");
  if (const char* picture = std::getenv("CORVANEX_PROFILE_PICTURE"); picture != nullptr && !WritePicture(picture)) {
    return state.SkipWithError("the picture could not be written");
  }
  profile.Print(nBench::Median(frames), nBench::Median(waits), nBench::Median(plain));
  state.counters["armies_in_view"] = armies;
  state.counters["frame_ms"] = nBench::Median(plain);
}

void BM_WorldLevelFrameProfileWarm800x600(benchmark::State& state) { ProfileFrames(state, 800, 600); }
// The same at the game's default window size.
void BM_WorldLevelFrameProfileWarm1024x768(benchmark::State& state) { ProfileFrames(state, 1024, 768); }

// Renders and presents the frame of the last update again (the engine's render step); its
// time in ms, or a negative number when the engine did not render.
double RenderAgain(CBackBufferPixels* picture) {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  const Clock::time_point start = Clock::now();
  engine->SetState(ES_RENDER);
  std::uint32_t pixel = 0;
  if (!engine->Frame() || engine->GetState() != ES_UPDATE || !ReadOnePixel(g_pD3DDevice, &pixel)) return -1.0;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  *picture = ReadBackBuffer(g_pD3DDevice);
  return ms;
}

void BM_WorldLevelFrameWaysWarm800x600(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  TempDir folder{std::filesystem::temp_directory_path(), "corvanex-world-level-ways"};
  if (!nBench::MakeGameFolder(folder.Path())) return state.SkipWithError("no Resource0.pak beside the benchmark");
  nBench::CBenchGame game(folder.Dir(), nBench::WORLD_LEVEL_CLASS);
  int armies = 0;
  if (const char* failed = nBench::StartWorldLevelScene(game, nBench::WorldView("hero"), &armies))
    return state.SkipWithError(failed);
  CWorldLevel* level = CEngine::GetWorldLevel();
  CEngine* engine = CSingleton<CEngine>::m_instance;
  nBench::CCameraWatch camera;
  std::vector<double> oldMs, newMs;
  int differing = 0, unsteady = 0;
  CBackBufferPixels pictures[3];
  for (auto _ : state) {
    // The update half of a turn, then the render three times: old, new, old.
    if (engine->GetState() != ES_UPDATE || !game.Turn() || engine->GetState() != ES_RENDER) {
      return state.SkipWithError("the engine did not update");
    }
    for (int i = 0; i < 3; ++i) {
      const bool newWay = i == 1;
      DrawTheNewWay(level, newWay);
      const double ms = RenderAgain(&pictures[i]);
      if (ms < 0.0 || pictures[i].m_Data.size() != pictures[0].m_Data.size() || pictures[i].m_Data.empty()) {
        return state.SkipWithError("a frame was not presented or read");
      }
      (newWay ? newMs : oldMs).push_back(ms);
    }
    if (!camera.Still()) return state.SkipWithError("the camera moved during the timed frames");
    // Some objects change from one render to the next (fades stepped as they are drawn):
    // only the pixels both old pictures agree on are compared.
    for (std::size_t i = 0; i < pictures[0].m_Data.size(); ++i) {
      if (!RgbWithin(pictures[0].m_Data[i], pictures[2].m_Data[i], 2)) {
        ++unsteady;
      } else if (!RgbWithin(pictures[0].m_Data[i], pictures[1].m_Data[i], 2)) {
        ++differing;
      }
    }
  }
  DrawTheNewWay(level, true);
  if (!nBench::WorldLevelCentreDrawn()) return state.SkipWithError("the level did not draw the centre of the frame");
  state.counters["old_ms"] = nBench::Median(oldMs);
  state.counters["new_ms"] = nBench::Median(newMs);
  state.counters["new_over_old"] = nBench::Median(newMs) / nBench::Median(oldMs);
  state.counters["pixels_differing"] = differing;
  state.counters["pixels_unsteady"] = unsteady;
  state.counters["water_hidden_frames"] = CWater::GetHiddenFrameCount();
  if (differing != 0) state.SkipWithError("the new way's picture differs from the old way's");
}

}  // namespace

BENCHMARK(BM_WorldLevelFrameWaysWarm800x600)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_WorldLevelFrameProfileWarm800x600)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 0})
    ->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WorldLevelFrameProfileWarm1024x768)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
