#pragma once
// Shared set-up of the forest generator's tests: a temporary game folder with the file
// system, a flat ground (or none), the world configuration's tree set "mixed" and outline
// files written into the folder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/Singleton.h"
#include "render/iHeightMap.h"
#include "script/ReadCfg.h"
#include "terrain/ForestsCreator.h"
#include "tests/core/FileSystemTestEnv.h"

// Height 7 everywhere inside [-1000, 1000] on x and z, outside beyond it.
class CFlatForestGround : public iHeightMap {
 public:
  ~CFlatForestGround() noexcept override = default;
  float GetHeight(float x, float z) override {
    return (x < -1000.0f || x > 1000.0f || z < -1000.0f || z > 1000.0f) ? OUTSIDE : 7.0f;
  }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
};

class CForestTestEnv {
 public:
  CForestTestEnv() {
    iHeightMap::SetInstance(&m_Ground);
    CSingleton<CReadCfg>::Instance()->m_TreesProperties.m_Sets["mixed"] = {
        {"Fir1", {1.5f, 2.5f, 2.0f, 3.0f, 1.0f}},
        {"Birch2", {1.0f, 2.0f, 1.5f, 2.5f, 0.8f}},
        {"Bush3", {0.5f, 1.0f, 0.8f, 1.4f, 0.5f}},
        {"Fir3", {0.6f, 1.2f, 1.0f, 1.5f, 0.5f}},
        {"Oak", {1, 2, 3, 4, 1}},
    };
  }
  ~CForestTestEnv() {
    iHeightMap::SetInstance(nullptr);
    KillSingleton<CReadCfg>();
  }
  CForestTestEnv(const CForestTestEnv&) = delete;
  CForestTestEnv& operator=(const CForestTestEnv&) = delete;

  // A forest of the set "mixed" starting at (0, 0).
  static ST_CFG_FOREST Forest(const std::string& name) {
    ST_CFG_FOREST forest;
    forest.m_sName = name;
    forest.m_sTreeSet = "mixed";
    forest.m_fValues[0] = 1.0f;
    forest.m_Items = {{"Fir1", 100}, {"Birch2", 100}, {"Bush3", 60}, {"Fir3", 40}};
    return forest;
  }
  // A square outline of half side h around (0, 0), as two triangles.
  static std::string Square(float h) {
    const std::string a = std::to_string(-h), b = std::to_string(h);
    return "4\n" + a + ", 0, " + a + ",\n" + b + ", 0, " + a + ",\n" + b + ", 0, " + b + ",\n" + a + ", 0, " + b +
           ",\n-\n2\n-\n0;0;1;2\n1;0;2;3\n";
  }

  void WriteOutline(const std::string& name, const std::string& text) const { m_Files.WriteFile(name + ".dat", text); }
  std::string OutputDir() const { return m_Files.Dir() + "Resource/Forests/"; }
  std::string ReadOutput(const std::string& name) const {
    std::ifstream in(OutputDir() + name + ".fst", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool OutputExists(const std::string& name) const { return std::ifstream(OutputDir() + name + ".fst").good(); }
  // A generator writing into the folder and reading outlines from it.
  void Direct(CForestsCreator& creator) const {
    creator.SetOutputDirectory(OutputDir());
    creator.SetOutlineDirectory(m_Files.Dir());
  }

  CFileSystemEnv m_Files;

 private:
  CFlatForestGround m_Ground;
};
