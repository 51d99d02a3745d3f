#pragma once
// Set-up of the butterfly tests: the offscreen device, a Lua state, an archive with the
// demo's butterfly effect, models and colour swatches (the build's generated content) and a
// tuning script the test gives, a sloping height map over [-50, 50] x [-50, 50] whose
// height is 10 + (x + 50) / 5 + (z + 50) / 10, a grass map of the same extent (empty until
// a test plants grass), the calendar, a scene that owns what it is given and a hero that the
// terrain's hooks report where the test puts him.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include "core/FileSystemArchive.h"
#include "core/Scene.h"
#include "core/Singleton.h"
#include "mesh/MO3DManager.h"
#include "script/VM.h"
#include "terrain/Clock.h"
#include "terrain/GrassMap.h"
#include "terrain/MapHeight.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeTerrainHost.h"
#include "tests/terrain/TerrainTestBytes.h"

// The demo's tuning script with one key's value replaced (an empty key keeps it whole).
inline std::string ButterflyScriptWith(const std::string& key, const std::string& value) {
  std::string text = ContentFile("Butterfly.lua");
  if (key.empty()) return text;
  const std::size_t at = text.find(key + " = ");
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return text;
  const std::size_t from = at + key.size() + 3;
  std::size_t to = from;
  int depth = 0;
  while (to < text.size() && (depth > 0 || (text[to] != ',' && text[to] != '\n'))) {
    if (text[to] == '{') ++depth;
    if (text[to] == '}') --depth;
    ++to;
  }
  return text.replace(from, to - from, value);
}

class CButterflyTestEnv {
 public:
  static constexpr unsigned SIDE = 96;
  static constexpr float EXTENT = 50.0f;

  CButterflyTestEnv() : m_Render(SIDE, SIDE) {}
  ~CButterflyTestEnv() {
    m_pScene.reset();
    KillSingleton<CGrassMap>();
    KillSingleton<CMapHeight>();
    KillSingleton<CClock>();
    KillSingleton<CMO3DManager>();
    delete m_pVM;
  }
  CButterflyTestEnv(const CButterflyTestEnv&) = delete;
  CButterflyTestEnv& operator=(const CButterflyTestEnv&) = delete;

  bool Ready() const { return m_Render.Ready(); }

  // A tuning script (name + ".lua") beside the demo's "Butterfly.lua"; before Mount.
  void AddScript(const std::string& name, const std::string& text) { Add(name + ".lua", text); }

  // Mounts the archive, loads the height map and sizes the grass map over it, and sets the
  // clock to noon.
  void Mount() {
    Add("Butterfly.lua", ContentFile("Butterfly.lua"));
    Add("Butterfly.fx", ContentFile("Butterfly.fx"));
    const std::filesystem::path generated = std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content";
    for (const char* name : {"Butterfly1.gdl", "Butterfly2.gdl", "mdlGold.tga", "mdlPurple.tga", "mdlBlue.tga",
                             "mdlWhite.tga", "mdlDark.tga"}) {
      const std::string bytes = ReadWholeFile(generated / name);
      ASSERT_FALSE(bytes.empty()) << name << " was not generated";
      Add(name, bytes);
    }
    Add("slope.nmph", SlopeHeightMap());
    m_Render.Mount();
    if (fs::FileSystemArchive::Instance() == nullptr) new fs::FileSystemArchive;
    CSingleton<CMapHeight>::Instance()->Load("slope");
    const auto side = static_cast<std::uint32_t>(2 * EXTENT);
    CSingleton<CGrassMap>::Instance()->GetMap().Resize(side, side);
    SetHour(12, 0);
    m_pScene = std::make_unique<CScene>();
  }

  static void SetHour(unsigned hour, unsigned minute) { CSingleton<CClock>::Instance()->SetTime(hour, minute, 0, 0); }

  // Grass on the square metres of world x in [x0, x1) and z in (z0, z1].
  static void PlantGrass(int x0, int x1, int z0, int z1) {
    for (int x = x0; x < x1; ++x)
      for (int z = z0 + 1; z <= z1; ++z)
        CSingleton<CGrassMap>::Instance()->GetMap().Set(static_cast<std::uint32_t>(x + EXTENT),
                                                         static_cast<std::uint32_t>(EXTENT - z), true);
  }

  void PlaceHero(float x, float z, bool moving = false) {
    m_Host.PlaceHero(x, Ground(x, z), z);
    m_Host.m_bMoving = moving;
  }
  // The hero the terrain sees: absent unless a test places him.
  CFakeTerrainHost& Host() { return m_Host; }

  static float Ground(float x, float z) { return CSingleton<CMapHeight>::Instance()->GetHeight(x, z); }

  CScene& Scene() { return *m_pScene; }
  CRenderTestEnv& Render() { return m_Render; }

 private:
  void Add(std::string name, const std::string& bytes) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_Render.Add(name, bytes);
  }

  // 21 x 21 samples every 5 units from (-50, -50): sample (i, j) = 1000 + 100 i + 50 j, scale
  // 100, offset 0.
  static std::string SlopeHeightMap() {
    CTerrainTestBytes out;
    out.U32(21).U32(21).I32(-50).I32(-50);
    for (std::uint32_t i = 0; i < 21; ++i)
      for (std::uint32_t j = 0; j < 21; ++j) out.U16(1000 + 100 * i + 50 * j);
    out.F32(100.0f).F32(0.0f);
    return out.Str();
  }

  CRenderTestEnv m_Render;
  CFakeTerrainHost m_Host;
  nScript::VM* m_pVM = new nScript::VM;
  std::unique_ptr<CScene> m_pScene;
};
