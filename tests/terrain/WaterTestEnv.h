#pragma once
// Set-up shared by the water and ring tests: the offscreen device of the render tests, a
// Lua state, an archive with the demo's water effects and script (or variants the test
// gives), a scene that owns the rings, a camera looking down at the water from above, and
// a hero whose position the test sets (installed through the terrain's hooks).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>

#include "core/FileSystemArchive.h"
#include "core/Scene.h"
#include "core/Singleton.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "script/VM.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeTerrainHost.h"

// The demo's ring effect with some of its numbers replaced (name -> value).
inline std::string WaterCircleEffectWith(const std::map<std::string, std::string>& values) {
  std::string text = ContentFile("WaterCircle.fx");
  for (const auto& [name, value] : values) {
    const std::regex line("\\b" + name + "\\s*=\\s*([^;]+);");
    std::smatch found;
    EXPECT_TRUE(std::regex_search(text, found, line)) << name;
    if (!found.empty()) text.replace(static_cast<std::size_t>(found.position(1)), found.length(1), value);
  }
  return text;
}

class CWaterTestEnv {
 public:
  static constexpr unsigned SIDE = 128;

  CWaterTestEnv() : m_Render(SIDE, SIDE) {}
  ~CWaterTestEnv() {
    m_pScene.reset();
    KillSingleton<CMO3DManager>();
    delete m_pVM;
  }
  CWaterTestEnv(const CWaterTestEnv&) = delete;
  CWaterTestEnv& operator=(const CWaterTestEnv&) = delete;

  bool Ready() const { return m_Render.Ready(); }

  // Adds a file to the archive (stored in lower case, as the archive keeps names).
  CWaterTestEnv& Add(std::string name, const std::string& bytes) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_Render.Add(name, bytes);
    m_Added[name] = true;
    return *this;
  }
  // Mounts the archive with the demo's water files wherever the test gave none.
  void Mount() {
    for (const char* name : {"WaterRipple.fx", "WaterCircle.fx", "Water.lua"}) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (m_Added.count(lower) == 0) Add(name, ContentFile(name));
    }
    m_Render.Mount();
    // Scripts are read through the archive layer (the file system env deletes it).
    if (fs::FileSystemArchive::Instance() == nullptr) new fs::FileSystemArchive;
    m_pScene = std::make_unique<CScene>();
    LookDown();
  }

  // The camera above the origin, looking down and ahead along +z.
  static void LookDown(float fov = 60.0f) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetOrbit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(-50, 0, 0), 30.0f);
    camera->m_fFov = fov;
    camera->m_fZNear = 1.0f;
    camera->m_fZFar = 1000.0f;
    camera->m_fAspect = 1.0f;
    camera->m_bProjectionChanged = true;
    camera->m_bNeedTgHeight = false;
    camera->m_bOnGround = false;
    camera->UpdateNow();
  }

  CScene& Scene() { return *m_pScene; }
  CRenderTestEnv& Render() { return m_Render; }
  // The hero the terrain sees: absent unless a test places him.
  CFakeTerrainHost& Host() { return m_Host; }

 private:
  CRenderTestEnv m_Render;
  CFakeTerrainHost m_Host;
  nScript::VM* m_pVM = new nScript::VM;
  std::unique_ptr<CScene> m_pScene;
  std::map<std::string, bool> m_Added;
};
