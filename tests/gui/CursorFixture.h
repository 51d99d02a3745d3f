#pragma once
// A drawing set-up for the cursor and the controls that follow it: the offscreen device, an
// archive with the cursor effect, a "Cursors.dat" naming every cursor the states use and a
// one-colour picture for each, the cursor data read, and the input singleton for the mouse
// motion. Everything the test made (cursor, input, data) is deleted at the end.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/Input.h"
#include "core/Singleton.h"
#include "gui/Cursor.h"
#include "render/RenderObject.h"
#include "script/ReadCursorDat.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"

constexpr std::uint32_t kCursorClear = 0xFF202020u;
constexpr std::uint32_t kDefaultColour = 0xFFFF0000u;  // "Default": 16 x 16, hot spot (7, 7)
constexpr std::uint32_t kUseColour = 0xFF00FF00u;      // "Use": 8 x 4, hot spot (1, 2)
constexpr std::uint32_t kOtherColour = 0xFF0000FFu;    // every other cursor: 4 x 4, hot spot (0, 0)

class CCursorFixture : public ::testing::Test {
 protected:
  // The cursors of the state table; extra entries go before the closing brace.
  static std::string CursorsDat(const std::string& extra = std::string()) {
    std::string dat = "#cursors\n{\n  Default \"cur/default.tga\" 7 7\n  Use \"cur/use.tga\" 1 2\n";
    for (const char* name : {"ExitBlue", "ExitRed", "Camera", "Shoot", "ShootInactive", "ArrowLeft", "ArrowRight",
                             "ArrowUp", "ArrowDown", "CastSpell", "CastSpellInactive"})
      dat += std::string("  ") + name + " \"cur/other.tga\" 0 0\n";
    return dat + extra + "}\n";
  }

  // Mounts the archive with that "Cursors.dat" and reads it.
  void MountCursors(const std::string& dat) {
    m_Env.Add("cursor.fx", ReadWholeFile(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / "cursor.fx"))
        .Add("cursors.dat", dat)  // archives keep their names lower-cased
        .Add("cur/default.tga", MakeSolidTga(16, 16, kDefaultColour))
        .Add("cur/use.tga", MakeSolidTga(8, 4, kUseColour))
        .Add("cur/other.tga", MakeSolidTga(4, 4, kOtherColour));
    m_Env.Mount();
    CReadCursorDat::Instance()->Read();
  }

  void SetUp() override { REQUIRE_DEVICE(m_Env); }

  // Adds files of content/ to the archive: {archive name, file name in content/}.
  void AddContentFiles(std::initializer_list<std::pair<const char*, const char*>> files) {
    const std::filesystem::path content = std::filesystem::path(CORVANEX_SOURCE_DIR) / "content";
    for (const auto& [name, file] : files) m_Env.Add(name, ReadWholeFile(content / file));
  }

  // Adds every file the build generated whose name starts with one of the prefixes, under its
  // lower-case name (archives keep their names lower-cased).
  void AddGeneratedFiles(std::initializer_list<const char*> prefixes) {
    const std::filesystem::path generated = std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content";
    for (const auto& entry : std::filesystem::directory_iterator(generated)) {
      const std::string file = entry.path().filename().string();
      bool wanted = false;
      for (const char* prefix : prefixes) wanted = wanted || file.rfind(prefix, 0) == 0;
      if (!wanted) continue;
      std::string lower = file;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      m_Env.Add(lower, ReadWholeFile(entry.path()));
    }
  }

  void TearDown() override {
    KillSingleton<CCursor>();
    KillSingleton<CReadCursorDat>();
    KillSingleton<CInput>();
  }

  void BeginFrame() {
    ASSERT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kCursorClear, 1.0f, 0);
    CRenderObject::s_pCamera->ResetMode();
  }

  CRenderTestEnv m_Env{320, 240};
};
