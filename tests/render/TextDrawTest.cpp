// Fonts and strings on the offscreen device: glyphs of Latin and Cyrillic text land on the
// pixels their layout gives, in the string's colour and alpha; the shared chunk pool hands
// out, refuses and takes back chunks; hostile font files are refused; rich text and the
// published widths go through Lua; the table object "String" makes strings.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "core/GlobalCollector.h"
#include "render/Camera.h"
#include "render/RenderString.h"
#include "render/TextBuffers.h"
#include "render/TextFont.h"
#include "render/TextManager.h"
#include "script/LuaTableObject.h"
#include "script/Table.h"
#include "tests/render/FontFixture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

// The channels are all 0x20, far below the level of 128 that the demo font test counts as ink.
constexpr std::uint32_t kClearTextDraw = 0xFF202020u;
// Red, green and blue all differ, so a swap of red and blue would turn 3080F0 into F08030 and fail
// the probes.
constexpr std::uint32_t kBlueTextDraw = 0xFF3080F0u;
// Code page 1251: Ж, Щ; the demo font's word "Жук".
constexpr char kZhe = '\xC6', kShcha = '\xD9';

std::string GeneratedFont(const char* extension) {
  return ReadWholeFile(std::string(CORVANEX_BINARY_DIR) + "/generated-content/fCenturyGothic" + extension);
}

// Gives each test a mounted set of good and broken font files and a current text manager. Strings
// made in a test body are locals, so they end before the fixture's manager unless the test resets
// it itself.
class TextDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    // Advances are in units of the string's size: 'A' at 0.5 is 20 pixels wide at size 40.
    // Characters not listed here, such as 'a', 'b' and 'x', come out 0.5 wide in the tests below.
    const std::string good = MakeGlyphs({{' ', 0.25f}, {'A', 0.5f}, {static_cast<unsigned char>(kZhe), 1.0f},
                                         {'B', 0.5f}, {static_cast<unsigned char>(kShcha), 0.75f}})
                                 .Serialize();
    // A font needs both a .dds and a .dat file. The broken ones differ from "ftest" in a single
    // way: one file of the pair is left out, or the .dat is one byte short (9215) or one byte long
    // (9217).
    m_Env.Add("text.fx", ReadWholeFile(std::string(CORVANEX_SOURCE_DIR) + "/content/text.fx"))
        .Add("white.tga", MakeSolidTga(4, 4, 0xFFFFFFFFu))
        .Add("blue.tga", MakeSolidTga(4, 4, kBlueTextDraw))
        .Add("ftest.dds", MakeFontDds())
        .Add("ftest.dat", good)
        .Add("fcorner.dds", MakeFontDds(16))
        .Add("fcorner.dat", good)
        .Add("nodat.dds", MakeFontDds())
        .Add("short.dds", MakeFontDds())
        .Add("short.dat", good.substr(0, 9215))
        .Add("long.dds", MakeFontDds())
        .Add("long.dat", good + '\0')
        .Add("notexture.dat", good)
        .Add("fcenturygothic.dds", GeneratedFont(".dds"))
        .Add("fcenturygothic.dat", GeneratedFont(".dat"));
    m_Env.Mount();
    m_pManager = std::make_unique<CTextManager>();
    // CRenderString looks up its font by name through the current manager, so this must come
    // before any string is made.
    m_pManager->SetCurrent();
  }

  // Draws one frame and returns its pixels. Strings in the fonts' lists are drawn by the manager;
  // a self-drawn string is in no list and appears only when it is passed in here.
  ST_PIXELS Draw(CRenderString* selfDrawn = nullptr) {
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    // Clearing on every call keeps the strings of an earlier Draw out of the next shot, which the
    // tests that draw twice depend on.
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearTextDraw, 1.0f, 0);
    CRenderObject::s_pCamera->ResetMode();
    m_pManager->Update(0);
    m_pManager->Render();
    if (selfDrawn != nullptr) {
      selfDrawn->Update(0);
      selfDrawn->Render();
    }
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  // Declared before the manager so that it is destroyed after it: the fonts and their buffers go
  // while the device environment still exists.
  CRenderTestEnv m_Env{800, 600};
  std::unique_ptr<CTextManager> m_pManager;
};

struct ST_PROBE {
  unsigned x, y;
  std::uint32_t colour;
};

// Allows a difference of 3 for rounding in blending and filtering. It goes on after a mismatch, so
// one run names each wrong pixel. Probes must lie inside the 800 x 600 shot, as the coordinates
// are not checked here.
void ExpectPixelsInTextDraw(const ST_PIXELS& shot, std::initializer_list<ST_PROBE> probes) {
  for (const ST_PROBE& p : probes)
    EXPECT_TRUE(RgbNear(shot.At(p.x, p.y), p.colour, 3))
        << "pixel (" << p.x << ", " << p.y << ") is " << std::hex << shot.At(p.x, p.y) << ", expected " << p.colour;
}

}  // namespace

TEST_F(TextDrawTest, GlyphsLandWhereTheLayoutPutsThem) {
  // Size 40 from (100, 200): the first line spans y 160..200, the second 200..240.
  // A 100..120, Ж 120..160, blank 160..170, B 170..190; Щ 100..130 on the second line.
  const std::string text = std::string("A") + kZhe + " B^" + kShcha;
  CRenderString managed(100, 200, 40, text, "ftest", '<', 1, "blue.tga", 1.0f, false, false);
  EXPECT_EQ(managed.GetLineCount(), 2);
  // The width is that of the widest line: A 0.5 + Ж 1.0 + blank 0.25 + B 0.5 = 2.25, against 0.75
  // for the second line.
  EXPECT_FLOAT_EQ(managed.GetWidthUnits(), 2.25f);
  // Drawn by itself in pixels, right-aligned at (700, 500), half transparent: x 680..700.
  CRenderString self(700, 500, 20, "ab", "ftest", '>', 2, "white.tga", 0.5f, false, true);
  const ST_PIXELS shot = Draw(&self);
  CRenderTestEnv::SaveScreenshot("text_glyphs");
  const std::uint32_t half = 0xFF8F8F8Fu;
  // The clear probes sit just outside the ink: 165 in the blank, 195 past B, 150 above the first
  // line, 135 past Щ, 245 below the second line. Around the self-drawn string they lie left (670),
  // right (705) and above (475) of its box, x 680..700 and y 480..500.
  ExpectPixelsInTextDraw(shot, {{110, 180, kBlueTextDraw}, {140, 180, kBlueTextDraw}, {165, 180, kClearTextDraw}, {180, 180, kBlueTextDraw},
                      {195, 180, kClearTextDraw}, {110, 150, kClearTextDraw}, {115, 220, kBlueTextDraw}, {135, 220, kClearTextDraw},
                      {110, 245, kClearTextDraw}, {690, 490, half}, {670, 490, kClearTextDraw}, {705, 490, kClearTextDraw},
                      {690, 475, kClearTextDraw}});
  // The manager draws only the strings of its fonts' lists; a self-drawn one draws itself.
  EXPECT_EQ(m_pManager->GetFont("ftest")->GetStrings().size(), 1u);
  // The self-drawn string still exists here, yet its pixel must be clear because nobody calls its
  // Render.
  const ST_PIXELS managerOnly = Draw();
  ExpectPixelsInTextDraw(managerOnly, {{110, 180, kBlueTextDraw}, {690, 490, kClearTextDraw}});
}

TEST_F(TextDrawTest, GlyphsStandUprightAndUnmirrored) {
  // Each glyph is inked only in its top-left quarter. "AB" at size 40 from (100, 200): A
  // spans x 100..120, B 120..140, both y 160..200. Drawn by itself in pixels, "A" at size 20
  // left-aligned at (300, 500): x 300..310, y 480..500.
  CRenderString managed(100, 200, 40, "AB", "fcorner", '<', 1, "blue.tga", 1.0f, false, false);
  CRenderString self(300, 500, 20, "A", "fcorner", '<', 2, "blue.tga", 1.0f, false, true);
  const ST_PIXELS shot = Draw(&self);
  CRenderTestEnv::SaveScreenshot("text_upright");
  for (unsigned left : {100u, 120u}) {
    SCOPED_TRACE(left);
    // A glyph box is 20 x 40, so its inked quarter is x left..left+10, y 160..180. Mirrored ink
    // would show at left + 16 and upside-down ink at y 194.
    ExpectPixelsInTextDraw(shot, {{left + 4, 166, kBlueTextDraw}, {left + 16, 166, kClearTextDraw}, {left + 4, 194, kClearTextDraw},
                        {left + 16, 194, kClearTextDraw}});
  }
  // At size 20 the box is 10 x 20 and the inked quarter x 300..305, y 480..490; the other three
  // probes fall in the empty quarters.
  ExpectPixelsInTextDraw(shot, {{302, 483, kBlueTextDraw}, {308, 483, kClearTextDraw}, {302, 497, kClearTextDraw}, {308, 497, kClearTextDraw}});
}

TEST_F(TextDrawTest, TheDemoFontDrawsCyrillicAndLatinInk) {
  // Stops here when the font was not generated, before its widths and pixels are used.
  ASSERT_EQ(GeneratedFont(".dat").size(), 9216u) << "the demo font is made by the target corvanex_content";
  const std::string text = std::string("\xC6\xF3\xEA and Fox");  // "Жук and Fox"
  CRenderString s(50, 300, 48, text, "fCenturyGothic", '<', 2, "white.tga", 1.0f, false, false);
  const ST_PIXELS shot = Draw();
  CRenderTestEnv::SaveScreenshot("text_demo_font");
  const CGlyphTable& glyphs = m_pManager->GetFont("fCenturyGothic")->GetGlyphs();
  // Follows the layout in floats and rounds only when a pixel is picked, so errors do not add up
  // along the line.
  float pen = 50.0f;
  for (char c : text) {
    const float width = glyphs.Advance(static_cast<unsigned char>(c)) * 48.0f;
    // A wider advance than 4 pixels leaves columns to look at once the edges are cut off below;
    // otherwise a glyph would fail merely for being too narrow to scan.
    ASSERT_GT(width, 4.0f) << c;
    unsigned ink = 0;
    // The line spans y 252..300. The scan leaves out about a pixel at each side so that a
    // neighbour's soft edge is not counted, above all in the blank, which must have no ink. A
    // pixel is ink when its blue is above 128, between the background's 32 and the text's 255.
    for (unsigned y = 253; y < 300; ++y)
      for (auto x = static_cast<unsigned>(pen + 1); x + 1 < static_cast<unsigned>(pen + width); ++x)
        if ((shot.At(x, y) & 0xFF) > 128) ++ink;
    if (c == ' ')
      EXPECT_EQ(ink, 0u) << "the blank at x " << pen;
    else
      EXPECT_GT(ink, 10u) << "glyph " << static_cast<int>(static_cast<unsigned char>(c)) << " at x " << pen;
    pen += width;
  }
  // Nothing beyond the text or above its line.
  for (unsigned y = 200; y < 360; y += 3)
    ExpectPixelsInTextDraw(shot, {{static_cast<unsigned>(pen) + 3, y, kClearTextDraw}});
  // The text starts at y 300 - 48 = 252, so y 245 is just above it.
  for (unsigned x = 50; x < 300; x += 5) ExpectPixelsInTextDraw(shot, {{x, 245, kClearTextDraw}});
}

TEST_F(TextDrawTest, ChunksAreTakenRefusedAndGivenBack) {
  CRenderString s(0, 0, 10, std::string(300, 'x'), "ftest", '<', 1, "white.tga", 1.0f, false, false);
  ASSERT_TRUE(CTextBuffers::Exists());
  // A chunk holds 256 glyphs of four vertices and two triangles each. 300 glyphs fill one (1024
  // vertices, 512 triangles) and leave 44 for the second (176 vertices, 88 triangles).
  ASSERT_EQ(s.m_Fragments.GetCount(), 2u);
  EXPECT_EQ(s.m_Fragments[0].m_nFirstVertex, 0u);
  EXPECT_EQ(s.m_Fragments[0].m_nVertexCount, 1024u);
  EXPECT_EQ(s.m_Fragments[0].m_nPrimitiveCount, 512u);
  EXPECT_EQ(s.m_Fragments[1].m_nFirstVertex, 1024u);
  EXPECT_EQ(s.m_Fragments[1].m_nVertexCount, 176u);
  EXPECT_EQ(s.m_Fragments[1].m_nPrimitiveCount, 88u);
  EXPECT_EQ(CTextBuffers::GetFreeCount(), 98u);
  s.SetText("");
  EXPECT_EQ(CTextBuffers::GetFreeCount(), 100u);
  EXPECT_TRUE(s.m_Fragments.IsEmpty());

  // Every chunk in use: the next text is refused before anything is taken.
  s.SetText(std::string(100 * 256, 'x'));
  EXPECT_EQ(CTextBuffers::GetFreeCount(), 0u);
  // An empty text needs no chunk, so this string can be made while the pool is empty.
  CRenderString other(0, 0, 10, "", "ftest", '<', 1, "white.tga", 1.0f, false, false);
  EXPECT_NE(GameExceptionText([&] { other.SetText("y"); }).find("needs 1 text chunks, 0 are free"),
            std::string::npos);
  EXPECT_TRUE(other.m_Fragments.IsEmpty());
  // The refused request took nothing from the string that holds the chunks.
  EXPECT_EQ(s.m_Fragments.GetCount(), 100u);
  // A text longer than one string's 100 chunks is refused whatever is free.
  EXPECT_NE(GameExceptionText([&] { s.SetText(std::string(100 * 256 + 1, 'x')); }).find("longer than a string"),
            std::string::npos);
  // 25601 glyphs would need 101 chunks. The refused call has still given back the 100 chunks of
  // the old text, so the string is left without any.
  EXPECT_EQ(CTextBuffers::GetFreeCount(), 100u);

  // The last font's end releases the buffers; its strings keep no chunk and no font.
  s.SetText("abc");
  // The string outlives its font on purpose: the font's end must clear the string's font pointer
  // and fragments, or the string would later use freed objects.
  m_pManager.reset();
  EXPECT_FALSE(CTextBuffers::Exists());
  EXPECT_EQ(CTextFont::GetLiveCount(), 0);
  EXPECT_EQ(s.GetFont(), nullptr);
  EXPECT_TRUE(s.m_Fragments.IsEmpty());
  m_pManager = std::make_unique<CTextManager>();
  m_pManager->SetCurrent();
  // Loading a first font again creates the buffers anew. The old string is not attached to it, so
  // all 100 chunks are free.
  m_pManager->GetFont("ftest");
  EXPECT_TRUE(CTextBuffers::Exists());
  EXPECT_EQ(CTextBuffers::GetFreeCount(), 100u);
}

TEST_F(TextDrawTest, HostileFontFilesAreRefused) {
  struct Case {
    const char* font;
    const char* missing;  // the missing-file report, if any
    const char* error;
  };
  const Case cases[] = {
      {"nodat", "nodat.dat", "Font file 'nodat.dat' not found"},
      {"short", nullptr, "Bad font file 'short.dat': 9215 bytes instead of 9216"},
      {"long", nullptr, "Bad font file 'long.dat': 9217 bytes instead of 9216"},
      {"notexture", "notexture.dds", ""},
  };
  for (const Case& c : cases) {
    std::string text;
    // The exception is caught inside the recorder's callback, so both the list of missing files
    // and the error text of the same load can be checked.
    const std::vector<std::string> missing =
        RecordMissingFiles([&] { text = GameExceptionText([&] { m_pManager->GetFont(c.font); }); });
    EXPECT_EQ(missing, c.missing != nullptr ? std::vector<std::string>{c.missing} : std::vector<std::string>{})
        << c.font;
    // A search with rfind from position 0 can match only at the start, so this tests for a prefix
    // and lets the message go on after it.
    EXPECT_EQ(text.rfind(c.error, 0), 0u) << text;
    // A refused font leaves no entry, no live font and no buffers, so every case starts from the
    // same empty state.
    EXPECT_EQ(m_pManager->GetFontCount(), 0u);
    EXPECT_EQ(CTextFont::GetLiveCount(), 0);
    EXPECT_FALSE(CTextBuffers::Exists());
  }
  // Without a current text manager a string has nowhere to find its font.
  m_pManager.reset();
  EXPECT_EQ(GameExceptionText([] { CRenderString s(0, 0, 1, "a", "ftest", '<', 1, "", 1.0f, false, false); })
                .rfind("No current text manager for the font 'ftest'", 0),
            0u);
}

TEST_F(TextDrawTest, RichTextAndWidthsGoThroughLua) {
  // The fixture's manager was made before there was a Lua state, so it is replaced by one made
  // while the script environment exists.
  m_pManager.reset();
  CScriptEnv script;
  m_pManager = std::make_unique<CTextManager>();
  m_pManager->SetCurrent();
  m_pManager->GetFont("ftest");
  // 198 is 0xC6, the code of Ж with width 1; 32 is the blank; 0 was not listed in the glyph table
  // and has the 0.5 of unlisted characters.
  EXPECT_EQ(script.Eval("WidthChar.ftest[198]"), "1");
  EXPECT_EQ(script.Eval("WidthChar.ftest[32]"), "0.25");
  EXPECT_EQ(script.Eval("WidthChar.ftest[0]"), "0.5");
  script.Run(R"(
    SpellUtil = {
      PreProcessText = function(t) SpellUtil.t = t; SpellUtil.i = 0 end,
      GetNextCharInfo = function()
        local i = SpellUtil.i + 1
        SpellUtil.i = i
        if i > SpellUtil.t.n then RetFrom_GetNextCharInfo = {0} return end
        local x = 10 * i
        RetFrom_GetNextCharInfo = {SpellUtil.t.code or 65, x, 20, x, 10, x + 10, 20, x + 10, 10}
      end }
    Rich = {Font = {"ftest", "white.tga", 0.5}, n = 2}
  )");
  nScript::Table rich("Rich");
  CRenderString s(rich);
  // n = 2 gives two characters, thus one chunk with 8 vertices and 4 triangles.
  ASSERT_EQ(s.m_Fragments.GetCount(), 1u);
  EXPECT_EQ(s.m_Fragments[0].m_nVertexCount, 8u);
  EXPECT_EQ(s.m_Fragments[0].m_nPrimitiveCount, 4u);
  EXPECT_EQ(s.m_nMode, 2);
  EXPECT_FLOAT_EQ(s.m_fAlpha, 0.5f);
  EXPECT_EQ(s.GetTextureName(), "white.tga");
  EXPECT_EQ(m_pManager->GetFont("ftest")->GetStrings().size(), 1u);
  EXPECT_EQ(CTextBuffers::GetFreeCount(), 99u);

  // More than one chunk of characters, or a code outside the table, is refused and the
  // chunk goes back.
  script.Run("Rich.n = 257");
  EXPECT_NE(GameExceptionText([&] { s.SetRichText(rich); }).find("more than 256 characters"), std::string::npos);
  // The chunk of the earlier, accepted text is released as well: the free count goes from 99 to
  // 100, not back to 99.
  EXPECT_EQ(CTextBuffers::GetFreeCount(), 100u);
  script.Run("Rich.n = 3; Rich.code = 300");
  EXPECT_NE(GameExceptionText([&] { s.SetRichText(rich); }).find("code 300"), std::string::npos);
  EXPECT_EQ(CTextBuffers::GetFreeCount(), 100u);
  s.DetachFromFont();
}

TEST_F(TextDrawTest, TheStringTableObjectMakesManagedStrings) {
  CScriptEnv script;
  CLuaTableObject<CRenderString>::Register("String");
  // The entries are text, x, y, alignment, font, size and texture. The two pcalls show that a
  // non-table argument and a size that is not a number end as Lua errors which a script can catch.
  script.Run(R"(s = String {"Hi there", 10, 20, "|centre", "ftest", 16, "white.tga"}
               ok, err = pcall(String, 5)
               ok2 = pcall(String, {"x", 1, 2, "<", "ftest", "big", "white.tga"}))");
  lua_getglobal(script.L(), "s");
  // The table keeps the pointer to its C++ object at index 0.
  lua_rawgeti(script.L(), -1, 0);
  auto* s = static_cast<CRenderString*>(lua_touserdata(script.L(), -1));
  lua_settop(script.L(), 0);
  // Checked with ASSERT before the pointer is used, since everything below dereferences it.
  ASSERT_TRUE(CLuaTableObject<CRenderString>::IsAlive(s));
  EXPECT_EQ(s->GetName(), "String");
  EXPECT_EQ(s->GetText(), "Hi there");
  // Only the first character of "|centre" counts.
  EXPECT_EQ(s->GetAlign(), '|');
  EXPECT_EQ(s->GetSize(), D3DXVECTOR2(16, 16));
  // The table gave no mode, alpha or self-drawn flag, so these three are the defaults.
  EXPECT_EQ(s->m_nMode, 1);
  EXPECT_FLOAT_EQ(s->m_fAlpha, 1.0f);
  EXPECT_FALSE(s->m_bSelfDrawn);
  EXPECT_EQ(m_pManager->GetFont("ftest")->GetStrings().front(), s);
  EXPECT_EQ(script.Eval("tostring(ok)"), "false");
  EXPECT_EQ(script.Eval("tostring(ok2)"), "false");
  // Ending the collector destroys the strings made from Lua, so s must not be used after this.
  // With all 100 chunks free, neither the good string nor the refused ones kept any.
  KillSingleton<CGlobalCollector>();
  EXPECT_EQ(CTextBuffers::GetFreeCount(), 100u);
  // A static member would carry its value into later tests, so it is cleared once the collector
  // has gone.
  CLuaTableObject<CRenderString>::m_pCollector = nullptr;
}
