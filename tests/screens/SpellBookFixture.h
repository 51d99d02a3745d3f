#pragma once
// Set-up for the spell book scene tests: the GUI fixture's device, Lua state, cursors and
// input, the book's effects from content/, the font, and a small book of test clips made here:
// a 160 x 112 book of 76 frames carrying their frame number, 32 x 32 icons of three frames
// (0 blue, 1 green = the selected look, 2 red = the resting look) whose glow adds blue on
// frame 1 only, a two-frame icon, yellow spell pictures and black overlays; its places file
// and page masks put the icons in rows of four from the book's corner.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "render/TextureUpdator.h"
#include "screens/SpellBook.h"
#include "screens/SpellBookScene.h"
#include "screens/SpellIcon.h"
#include "screens/SpellLogo.h"
#include "tactic/SpellsManager.h"
#include "tests/gui/GUIFixture.h"
#include "tests/core/BitmapFixture.h"
#include "tests/support/DemoClip.h"
#include "tests/support/FakeScreensHost.h"

namespace nSpellBookTest {

// Clip widths are whole blocks of 16 pixels, as the demo's are.
constexpr int BOOK_W = 160, BOOK_H = 112, ICON = 32, PICTURE = 16;
constexpr int PICTURE_X = 118, PICTURE_Y = 80;
inline int IconX(int slot) { return 4 + (slot % 4) * 36; }
inline int IconY(int slot) { return 4 + (slot / 4) * 36; }
constexpr std::uint32_t REST = 0xC00000, SELECTED = 0x00C000, FIRST = 0x0000C0, GLOW = 0x0000C0;

inline ST_DEMO_CLIP Clip(int w, int h, int frames, std::function<std::uint32_t(int, int, int)> painter) {
  ST_DEMO_CLIP clip;
  clip.width = w;
  clip.height = h;
  clip.frames = frames;
  clip.framesPerSecond = 30;
  clip.sound = false;
  clip.keyFrameInterval = 1;
  clip.quantiser = 2;
  clip.painter = std::move(painter);
  return clip;
}

inline ST_DEMO_CLIP BookClip() {
  ST_DEMO_CLIP clip = Clip(BOOK_W, BOOK_H, 76, [](int, int, int) { return 0x404040u; });
  clip.frameCode = true;
  return clip;
}

// The places file: every page alike.
inline std::string PlacesFile() {
  std::string text;
  for (int page = 0; page < 4; ++page) {
    for (int i = 0; i < 3; ++i) text += std::to_string(PICTURE_X) + " " + std::to_string(PICTURE_Y) + "  ";
    text += "\n";
    for (int slot = 0; slot < 10; ++slot) text += std::to_string(IconX(slot)) + " " + std::to_string(IconY(slot)) + " ";
    text += "\n";
  }
  return text;
}

// A page mask: 20 on the book, the tabs at the right edge, the icon places and the picture.
inline std::string PageMask() {
  CBitmapFixture bmp;
  bmp.m_nWidth = BOOK_W;
  bmp.m_nHeight = BOOK_H;
  bmp.ClearPixels();
  for (int y = 0; y < BOOK_H; ++y)
    for (int x = 0; x < BOOK_W; ++x) {
      int byte = 20;
      if (x >= 150 && y < 80) byte = 30 + 10 * (y / 20);
      for (int slot = 0; slot < 10; ++slot)
        if (x >= IconX(slot) && x < IconX(slot) + ICON && y >= IconY(slot) && y < IconY(slot) + ICON) byte = 110 + 10 * slot;
      if (x >= PICTURE_X && x < PICTURE_X + PICTURE && y >= PICTURE_Y && y < PICTURE_Y + PICTURE) byte = 210;
      bmp.SetPixel(x, BOOK_H - 1 - y, static_cast<std::uint32_t>(byte) << 8);
    }
  return bmp.Build();
}

class SpellBookFixture : public CGUIFixture {
 protected:
  void SetUp() override {
    CCursorFixture::SetUp();
    if (HasFatalFailure()) return;
    AddContentFiles({{"text.fx", "text.fx"},
                     {"default2dalpha.fx", "Quad2D.fx"},
                     {"backbuffer.fx", "ChangeScene.fx"},
                     {"checkers.fx", "Checkers.fx"},
                     {"checkers.tga", "checkers.tga"},
                     {"spellbook.fx", "SpellBook.fx"},
                     {"spellicon.fx", "SpellIcon.fx"},
                     {"spelllogo.fx", "SpellLogo.fx"},
                     {"spelllogoappearance.fx", "SpellLogoAppearance.fx"},
                     {"spelllogoglow.fx", "SpellLogoGlow.fx"}});
    m_Env.Add("spelliconpos.dat", PlacesFile())
        .Add("spellbook.bik", Cached(0, [] { return MakeClipBytes(BookClip()); }));
    AddGeneratedFiles({"color", "fCenturyGothic"});
    for (const char* mask : {"maskselectpage1fire.bmp", "maskselectpage2water.bmp", "maskselectpage3air.bmp",
                             "maskselectpage4earth.bmp"})
      m_Env.Add(mask, PageMask());
    const std::string& icon = Cached(1, [] {
      return MakeClipBytes(Clip(ICON, ICON, 3, [](int f, int, int) { return f == 0 ? FIRST : f == 1 ? SELECTED : REST; }));
    });
    const std::string& glow = Cached(2, [] {
      return MakeClipBytes(Clip(ICON, ICON, 3, [](int f, int, int) { return f == 1 ? GLOW : 0u; }));
    });
    const std::string& twoFrames = Cached(3, [] {
      return MakeClipBytes(Clip(ICON, ICON, 2, [](int f, int, int) { return f == 0 ? SELECTED : REST; }));
    });
    const std::string& overlay = Cached(4, [] {
      return MakeClipBytes(Clip(PICTURE, PICTURE, 2, [](int, int, int) { return 0u; }));
    });
    // The spells of the tests' book: fire slots 0 and 3, water none, air slots 2 and 6,
    // earth slot 9 with two-frame videos.
    for (const char* spell : {"fire01", "fire04", "air03", "air07"}) {
      m_Env.Add(std::string(spell) + ".bik", icon).Add(std::string(spell) + "glow.bik", glow);
      m_Env.Add(std::string(spell) + ".tga", MakeSolidTga(PICTURE, PICTURE, 0xFFFFFF00u));
    }
    m_Env.Add("water10.bik", icon).Add("water10glow.bik", glow).Add("water10.tga", MakeSolidTga(PICTURE, PICTURE, 0xFFFFFF00u));
    m_Env.Add("earth10.bik", twoFrames).Add("earth10glow.bik", twoFrames).Add("earth10.tga", MakeSolidTga(PICTURE, PICTURE, 0xFFFFFF00u));
    for (const char* school : {"fire", "water", "air", "earth"})
      m_Env.Add(std::string(school) + "appearance.bik", overlay).Add(std::string(school) + "glow.bik", overlay);
    // The demo content's masks, to compare with the demo places.
    const char* demoMasks[] = {"maskSelectPage1Fire.bmp", "maskSelectPage2Water.bmp", "maskSelectPage3Air.bmp",
                               "maskSelectPage4Earth.bmp"};
    const std::filesystem::path generated = std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content";
    for (int page = 0; page < 4; ++page)
      m_Env.Add("demo" + std::to_string(page) + ".bmp", ReadWholeFile(generated / demoMasks[page]));
    MountCursors(CursorsDat());
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
    m_pInput = CSingleton<CInput>::Instance();
    CSingleton<CBackBufferTexture>::Instance()->Init();  // the engine does it at start-up
    m_Script.Run(
        "Spell = {}\n"
        "local function L(s, l, n, name) Spell[s] = Spell[s] or {} Spell[s][l] = Spell[s][l] or {}\n"
        "  Spell[s][l][n] = { NameFile = name, Learned = true, Caption = name .. ' caption', Text = 'about ' .. name } end\n"
        "L(1, 1, 1, 'spF01_FireStrike') L(1, 1, 4, 'spF04_FireRain') L(3, 1, 3, 'spA03_Mark')\n"
        "L(3, 2, 3, 'spA07_Lightning') L(4, 4, 1, 'spE10_Stone')\n"
        "Spell[2] = { { { NameFile = 'spW01_NotLearned' } } }\n");
  }
  void TearDown() override {
    KillSingleton<CSpellBookScene>();
    KillSingleton<nSpell::SpellsManager>();
    CGUIFixture::TearDown();
  }

  // The frames of the texture updator and the scene for `steps` steps of 1/30 s.
  static void Run(CSpellBookScene* scene, int steps) {
    for (int i = 0; i < steps; ++i) {
      TextureUpdator::Instance()->Update(1000.0f / 30.0f + 0.01f);
      scene->Update(1000.0f / 30.0f + 0.01f);
    }
  }

  void Draw(CSpellBookScene* scene) {
    BeginFrame();
    scene->Render();
    g_pD3DDevice->EndScene();
  }

  // The book's requests to the engine: a next scene counts 1, any other request 100.
  int Requests() const {
    const int next = m_GUIHost.Count(E_GUI_ENGINE_REQUEST::NextScene);
    return next + 100 * (static_cast<int>(m_GUIHost.m_Requests.size()) - next);
  }

  // The engine's side: which scene is the world level (none unless a test says).
  CFakeScreensHost m_ScreensHost;

 private:
  // The clips are made once per test program.
  template <class Make>
  static const std::string& Cached(int which, Make make) {
    static std::string clips[5];
    if (clips[which].empty()) clips[which] = make();
    return clips[which];
  }
};

}  // namespace nSpellBookTest
