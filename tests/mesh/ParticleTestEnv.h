#pragma once
// Set-up shared by the particle tests: a Lua state, a resource archive in a temporary game
// folder holding the files a test adds, and the text of a ".psp" definition built from
// defaults with a test's own keys replaced or left out. The camera singleton that render
// objects create is removed at the end.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "render/Camera.h"
#include "script/VM.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"

// The keys of a definition in file order, with values that make a quiet system: no effect
// or texture, no drift, long lives, and everything born at the centre.
inline const std::vector<std::pair<std::string, std::string>>& PspDefaults() {
  static const std::vector<std::pair<std::string, std::string>> keys = {
      {"DisperseAngle", "0"}, {"MinQuantity", "30"}, {"MaxQuantity", "30"}, {"QuantityChangeTime", "0"},
      {"RandomDisperseFactor", "0"}, {"RandomDisperseAngle", "0"}, {"TimeToEmit", "0"},
      {"VelosityDirection_x", "0"}, {"VelosityDirection_y", "1"}, {"VelosityDirection_z", "0"},
      {"OriginPos_x", "0"}, {"OriginPos_y", "0"}, {"OriginPos_z", "0"}, {"MinVelosity0", "0"},
      {"MaxVelosity0", "0"}, {"Color0_a", "1"}, {"Color0_r", "1"}, {"Color0_g", "1"}, {"Color0_b", "1"},
      {"MinColorFadeOutTime", "0"}, {"MaxColorFadeOutTime", "0"}, {"MinAlphaFadeOutTime", "0"},
      {"MaxAlphaFadeOutTime", "0"}, {"MinColorFadeInTime", "0"}, {"MaxColorFadeInTime", "0"},
      {"MinAlphaFadeInTime", "0"}, {"MaxAlphaFadeInTime", "0"}, {"MinPartLifeTime", "100"},
      {"MaxPartLifeTime", "100"}, {"AccelerationDirection_x", "0"}, {"AccelerationDirection_y", "-1"},
      {"AccelerationDirection_z", "0"}, {"Acceleration", "0"}, {"OriginType", "0"}, {"OriginSize", "1"},
      {"RandomRotationEnabled", "false"}, {"ZOrderSortEnabled", "false"}, {"MinParticleSize", "1"},
      {"MaxParticleSize", "1"}, {"MinParticleSizeCoeff", "1"}, {"MaxParticleSizeCoeff", "1"},
      {"NumSubTextures", "1"}, {"SubTexturePitch", "1"}, {"TextureFileName", "\"\""}, {"EffectFileName", "\"\""},
      {"BackgroundColor_a", "1"}, {"BackgroundColor_r", "0"}, {"BackgroundColor_g", "0"},
      {"BackgroundColor_b", "0"}, {"CameraPosition_x", "0"}, {"CameraPosition_y", "0"},
      {"CameraPosition_z", "-30"}, {"CameraTarget_x", "0"}, {"CameraTarget_y", "0"}, {"CameraTarget_z", "0"},
      {"ParticleMoveOut", "true"}, {"AnimateOrigin", "false"}, {"OriginMoveRadius", "5"}};
  return keys;
}

// "PS = {}" and one line per key; values are Lua expressions. Keys in omit are left out.
inline std::string PspText(const std::map<std::string, std::string>& values = {},
                           const std::set<std::string>& omit = {}) {
  std::string text = "PS = {}\n";
  for (const auto& [key, value] : PspDefaults()) {
    if (omit.count(key) != 0) continue;
    const auto it = values.find(key);
    text += "PS." + key + " = " + (it != values.end() ? it->second : value) + "\n";
  }
  for (const auto& [key, value] : values) {
    bool known = false;
    for (const auto& entry : PspDefaults()) known = known || entry.first == key;
    if (!known) text += "PS." + key + " = " + value + "\n";
  }
  return text;
}

class CParticleTestEnv {
 public:
  CParticleTestEnv() : m_pVM(new nScript::VM) {}
  ~CParticleTestEnv() {
    KillSingleton<CCamera>();
    delete m_pVM;
  }
  CParticleTestEnv(const CParticleTestEnv&) = delete;
  CParticleTestEnv& operator=(const CParticleTestEnv&) = delete;

  CParticleTestEnv& Add(const std::string& name, const std::string& bytes) {
    m_Archive.Add(name, bytes);
    return *this;
  }
  void Mount() {
    m_Files.WriteArchive(0, m_Archive.Build());
    m_Files.Mount();
  }
  lua_State* L() const { return m_pVM->m_pState; }
  void Run(const char* code) const {
    m_pVM->DoString(code);
    lua_settop(L(), 0);
  }
  // Puts the camera's eye at the point (the update distance is measured from it).
  static void PlaceEye(float x, float y, float z) { CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(x, y, z); }

 private:
  CFileSystemEnv m_Files;
  CArchiveFixture m_Archive{1};
  nScript::VM* m_pVM;
};
