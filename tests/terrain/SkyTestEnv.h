#pragma once
// Set-up shared by the time-of-day, sky and flare tests: the offscreen device of the render
// tests, a Lua state with the calendar's globals, an archive with the demo's sky effects,
// the demo's sky models and a world configuration, plain one-colour pictures under the
// names the time script uses (or a script the test gives), and the camera looking north
// along +z from a little above the ground. Every sky object is deleted at the end.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "core/FileSystemArchive.h"
#include "core/Singleton.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "script/KWLuaRecords.h"
#include "script/LuaLayer.h"
#include "script/VM.h"
#include "terrain/Clock.h"
#include "terrain/Clouds.h"
#include "terrain/Sky.h"
#include "terrain/Sun.h"
#include "terrain/TimeManager.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/TempDir.h"

class CSkyTestEnv {
 public:
  static constexpr unsigned SIDE = 96;

  CSkyTestEnv() : m_Render(SIDE, SIDE) {}
  ~CSkyTestEnv() {
    KillSingleton<nTime::TimeManager>();
    KillSingleton<CSky>();
    KillSingleton<CClouds>();
    KillSingleton<CSun>();
    KillSingleton<CClock>();
    KillSingleton<CMO3DManager>();
    g_nCfgContinent = 0;
    delete m_pVM;
  }
  CSkyTestEnv(const CSkyTestEnv&) = delete;
  CSkyTestEnv& operator=(const CSkyTestEnv&) = delete;

  bool Ready() const { return m_Render.Ready(); }

  // Adds a file to the archive (names are kept in lower case).
  CSkyTestEnv& Add(std::string name, const std::string& bytes) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_Render.Add(name, bytes);
    m_Added[name] = true;
    return *this;
  }
  // A one-colour picture under that name.
  CSkyTestEnv& Picture(const std::string& name, std::uint32_t argb) { return Add(name, MakeSolidTga(4, 4, argb)); }

  // Mounts the archive with the demo's files wherever the test gave none, runs the world
  // configuration and registers the calendar's globals.
  void Mount() {
    for (const char* name : {"Sky.fx", "SkyRefl.fx", "Clouds.fx", "CloudsRefl.fx", "sun.fx", "sunrefl.fx", "flares.fx",
                             "Continent1time.lua", "worldlevel.lua"}) {
      if (!Has(name)) Add(name, ContentFile(name));
    }
    for (const char* model : {"sky.gdl", "clouds.gdl"}) {
      if (!Has(model)) Add(model, ReadWholeFile(std::string(CORVANEX_BINARY_DIR "/generated-content/") + model));
    }
    m_Render.Mount();
    if (fs::FileSystemArchive::Instance() == nullptr) new fs::FileSystemArchive;
    lua::DoFile("worldlevel");
    g_nCfgContinent = 1;
    CClock::RegisterLuaFunctions(m_pVM->m_pState);
  }

  // The camera at (0, 10, 0) looking along +z, pitched up by `pitch` degrees.
  static void LookNorth(float pitch = 0.0f) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetOrbit(D3DXVECTOR3(0, 10, 0), D3DXVECTOR3(pitch, 0, 0), 0.001f);
    camera->m_fFov = 90.0f;
    camera->m_fZNear = 1.0f;
    camera->m_fZFar = 30000.0f;
    camera->m_fAspect = 1.0f;
    camera->m_bProjectionChanged = true;
    camera->m_bNeedTgHeight = false;
    camera->m_bOnGround = false;
    camera->UpdateNow();
  }

  void Run(const std::string& code) { m_pVM->DoString(code.c_str()); }
  lua_State* L() const { return m_pVM->m_pState; }
  CRenderTestEnv& Render() { return m_Render; }

 private:
  bool Has(std::string name) const {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return m_Added.count(name) != 0;
  }

  CRenderTestEnv m_Render;
  nScript::VM* m_pVM = new nScript::VM;
  std::map<std::string, bool> m_Added;
};
