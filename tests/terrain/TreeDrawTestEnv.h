#pragma once
// Set-up shared by the forest and tree billboard tests: the offscreen device, an archive with
// the demo's "PlaneTree" effect, the red "FullTree" and the green plane texture of the
// fixture trees (ForestTestModels.h), and their tree types. The camera sits at the origin
// looking along +z.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FileSystemArchive.h"
#include "core/GameException.h"
#include "core/Singleton.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "tests/render/DdsFixture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/terrain/ForestTestModels.h"

// The message of the game exception `call` raises, without its place ("" when none).
inline std::string TreeDrawErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const CGameException& e) {
    const std::string text = e.what();
    return text.substr(0, text.find("\n---in file"));
  }
  return "";
}

class CTreeDrawTestEnv {
 public:
  static constexpr unsigned SIDE = 128;

  CTreeDrawTestEnv() : m_Render(SIDE, SIDE) {}
  ~CTreeDrawTestEnv() { KillSingleton<CMO3DManager>(); }
  CTreeDrawTestEnv(const CTreeDrawTestEnv&) = delete;
  CTreeDrawTestEnv& operator=(const CTreeDrawTestEnv&) = delete;

  bool Ready() const { return m_Render.Ready(); }

  CTreeDrawTestEnv& Add(std::string name, const std::string& bytes) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_Render.Add(name, bytes);
    return *this;
  }
  // The three models of a tree type (ForestTestTreeType).
  CTreeDrawTestEnv& AddTreeType(const std::string& name, int planeQuads = 1) {
    for (const auto& [file, bytes] : ForestTestTreeType(name, planeQuads, 1.0f, 1.0f)) Add(file, bytes);
    return *this;
  }
  void Mount() {
    Add("PlaneTree.fx", ContentFile("PlaneTree.fx"));
    Add("FullTree.fx", FOREST_TEST_FULL_TREE);
    Add("TreeNeedles.dds", SolidDds4x4(0xFF00FF00u));
    m_Render.Mount();
    if (fs::FileSystemArchive::Instance() == nullptr) new fs::FileSystemArchive;
    LookFromOriginAlongZ();
  }

  CRenderTestEnv& Render() { return m_Render; }

 private:
  CRenderTestEnv m_Render;
};
