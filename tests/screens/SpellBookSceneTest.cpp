// The code-built spell book on the offscreen device: the learned spells' icons at their
// places, the selection with its glow, page turns played both ways, the accepted spell and
// the ways out, SpellBook_AddSpell and SpellBook_GetChosen, and the demo content's masks and
// places.
#include "tests/screens/SpellBookFixture.h"

#include <algorithm>
#include <string>

#include "core/Input.h"
#include "gui/MaskControlsManager.h"
#include "gui/MaskTexture.h"
#include "render/AviTexture.h"
#include "render/Texture.h"

using namespace nSpellBookTest;

namespace {

// Channel test with room for the video's compression.
bool Looks(std::uint32_t argb, std::uint32_t rgb) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int got = static_cast<int>((argb >> shift) & 0xFF), want = static_cast<int>((rgb >> shift) & 0xFF);
    if (std::abs(got - want) > 48) return false;
  }
  return true;
}

class SpellBookSceneTest : public SpellBookFixture {
 protected:
  CSpellBookScene* Open(CScene* previous = nullptr) {
    CSpellBookScene* book = CSpellBookScene::Instance();
    book->Activate(previous);
    return book;
  }
  // The screen pixel at the centre of a slot's icon.
  static std::uint32_t IconPixel(const ST_PIXELS& pixels, const CSpellBookScene* book, int slot) {
    const D3DXVECTOR2 corner = book->GetBookCorner();
    return pixels.At(static_cast<unsigned>(corner.x) + IconX(slot) + ICON / 2,
                     static_cast<unsigned>(corner.y) + IconY(slot) + ICON / 2);
  }
};

}  // namespace

TEST_F(SpellBookSceneTest, LearnedSpellsStandAtTheirPlacesAndTheFirstIsChosenWithItsGlow) {
  CSpellBookScene* book = Open();
  ASSERT_TRUE(book->IsBuilt());
  EXPECT_EQ(book->m_sName, "Spell book");
  EXPECT_EQ(book->GetBookCorner(), D3DXVECTOR2(80, 64));  // centred on the 320 x 240 screen
  // Exactly the learned spells have icons and pictures.
  for (int page = 0; page < 4; ++page)
    for (int slot = 0; slot < 10; ++slot) {
      const bool learned = (page == 0 && (slot == 0 || slot == 3)) || (page == 2 && (slot == 2 || slot == 6)) ||
                           (page == 3 && slot == 9);
      EXPECT_EQ(book->GetIcon(page, slot) != nullptr, learned) << page << " " << slot;
      EXPECT_EQ(book->GetLogo(page, slot) != nullptr, learned) << page << " " << slot;
    }
  // The fire page opens with slot 0 chosen: it plays to its selected look with the glow on.
  CSpellIcon* first = book->GetIcon(0, 0);
  EXPECT_EQ(book->GetSelectedIcon(), first);
  EXPECT_EQ(book->GetSelectedSlot(0), 0);
  EXPECT_EQ(book->GetShownLogo(), book->GetLogo(0, 0));
  EXPECT_TRUE(first->IsGlowing());
  EXPECT_EQ(book->GetCaption()->GetText(), "spF01_FireStrike caption");
  // The text wraps to the (small) picture's width: one word a line here.
  EXPECT_EQ(book->GetDescription()->GetText(), "about\nspF01_FireStrike");
  Run(book, 4);
  EXPECT_EQ(first->GetIconVideo()->GetCurrentFrame(), 1);
  EXPECT_EQ(book->GetIcon(0, 3)->GetIconVideo()->GetCurrentFrame(), 2);

  Draw(book);
  const ST_PIXELS pixels = m_Env.ReadBack();
  // The chosen icon: its selected look plus the added glow; the other one resting, no glow.
  EXPECT_TRUE(Looks(IconPixel(pixels, book, 0), SELECTED | GLOW)) << std::hex << IconPixel(pixels, book, 0);
  EXPECT_TRUE(Looks(IconPixel(pixels, book, 3), REST)) << std::hex << IconPixel(pixels, book, 3);
  // The book where no icon is (its grey frame 0), the spell picture in yellow.
  EXPECT_TRUE(Looks(IconPixel(pixels, book, 1), 0x404040)) << std::hex << IconPixel(pixels, book, 1);
  EXPECT_TRUE(Looks(pixels.At(80 + PICTURE_X + 8, 64 + PICTURE_Y + 8), 0xFFFF00));
  CRenderTestEnv::SaveScreenshot("spellbook_fire");

  // Choosing the other icon moves the glow; the first rests again.
  book->GetIcon(0, 3)->OnClick();
  EXPECT_EQ(book->GetSelectedIcon(), book->GetIcon(0, 3));
  EXPECT_FALSE(first->IsGlowing());
  EXPECT_EQ(first->GetTargetFrame(), 2);
  EXPECT_EQ(book->GetShownLogo(), book->GetLogo(0, 3));
  EXPECT_TRUE(book->GetLogo(0, 0)->IsHidden());
  EXPECT_EQ(book->GetCaption()->GetText(), "spF04_FireRain caption");
}

// A spell's caption and text stand under its picture, and the text stays within the picture's width (so on its
// page), however long it is: it wraps at blanks, keeps every word, and only a single word
// longer than the picture may stand out.
TEST_F(SpellBookSceneTest, ASpellsTextStaysWithinItsPicturesWidth) {
  const struct {
    const char* text;
    bool wraps;
  } cases[] = {
      {"Short.", false},
      {"Marks one of your troops as bait: the enemy goes for it for three turns.", true},
      {"A stroke from the sky hits every creature of one enemy troop.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m_Script.Run((std::string("Spell[1][1][1].Text = '") + c.text + "'").c_str());
    CSpellBookScene* book = Open();
    const CRenderString* text = book->GetDescription();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(book->GetShownLogo(), nullptr);
    const float limit = book->GetShownLogo()->m_vSize.x;
    // The caption's letters (up to its size above its foot) start below the picture.
    const CMeshObject2DRes* picture = book->GetShownLogo();
    EXPECT_GE(book->GetCaption()->m_vPosition.y - book->GetCaption()->GetSize().y,
              picture->m_vPosition.y + picture->m_vSize.y);
    EXPECT_EQ(text->GetLineCount() > 1, c.wraps);
    std::string words = text->GetText();
    std::size_t start = 0;
    while (start <= words.size()) {
      const std::size_t end = std::min(words.find('\n', start), words.size());
      const std::string line = words.substr(start, end - start);
      float width = 0.0f;
      for (const char ch : line) width += text->GetCharWidth(static_cast<unsigned char>(ch));
      if (line.find(' ') != std::string::npos) {
        EXPECT_LE(width, limit + 0.5f) << "\"" << line << "\" runs past";
      }
      start = end + 1;
    }
    for (char& ch : words)
      if (ch == '\n') ch = ' ';
    EXPECT_EQ(words, c.text) << "a word was lost";
    KillSingleton<CSpellBookScene>();
  }
}

TEST_F(SpellBookSceneTest, PageTurnsPlayTheBookBothWaysAndTheControlsWaitForTheEnd) {
  CSpellBookScene* book = Open();
  CSpellBook* video = book->GetBook();
  book->OnCallBack("page3", 3);
  EXPECT_EQ(book->GetCurrentPage(), 3);
  EXPECT_FALSE(book->IsPageShown());
  EXPECT_FALSE(book->GetMaskControls()->m_bEnabled);
  EXPECT_TRUE(video->IsTurning());
  Run(book, 76);
  EXPECT_FALSE(video->IsTurning());
  EXPECT_EQ(video->GetVideo()->GetCurrentFrame(), 75);
  EXPECT_TRUE(book->IsPageShown());
  EXPECT_TRUE(book->GetMaskControls()->m_bEnabled);
  // The earth page's slot 0 is empty: nothing is chosen. Its two-frame icon rests on 1 and
  // shows 0 when clicked.
  CSpellIcon* earth = book->GetIcon(3, 9);
  EXPECT_EQ(book->GetSelectedIcon(), nullptr);
  EXPECT_EQ(earth->GetIconVideo()->GetCurrentFrame(), 1);
  earth->OnClick();
  EXPECT_EQ(book->GetSelectedIcon(), earth);
  EXPECT_EQ(earth->GetTargetFrame(), 0);
  EXPECT_EQ(earth->GetIconVideo()->GetCurrentFrame(), 0);
  earth->SetGlow(false);
  EXPECT_EQ(earth->GetIconVideo()->GetCurrentFrame(), 1);

  // 3 -> 0 plays backward from 75 down to 0, turning until frame 0 is reached.
  book->OnCallBack("page0", 3);
  EXPECT_EQ(video->GetVideo()->GetCurrentFrame(), 75);
  int previous = 75, steps = 0;
  while (video->IsTurning() && steps < 100) {
    Run(book, 1);
    ++steps;
    const int frame = video->GetVideo()->GetCurrentFrame();
    EXPECT_TRUE(frame < previous || frame == 0) << frame << " after " << previous;
    EXPECT_GE(frame, previous - 2) << "frames skipped";
    if (frame != 0) {
      EXPECT_TRUE(video->IsTurning()) << frame;
    }
    previous = frame;
  }
  EXPECT_EQ(video->GetVideo()->GetCurrentFrame(), 0);
  EXPECT_GE(steps, 70);
  EXPECT_LE(steps, 77);
  Draw(book);
  EXPECT_EQ(ReadFrameCode(BookClip(), [&, p = m_Env.ReadBack()](int x, int y) { return p.At(80 + x, 64 + y); }), 0);
  // A page without learned spells shows nothing: no icon, no picture, no choice.
  book->OnCallBack("page1", 3);
  Run(book, 30);
  EXPECT_TRUE(book->IsPageShown());
  EXPECT_EQ(book->GetSelectedIcon(), nullptr);
  EXPECT_TRUE(book->GetShownLogo() == nullptr || book->GetShownLogo()->IsHidden());
  EXPECT_EQ(book->GetMaskControls()->GetControl(210), nullptr);
  for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(book->GetMaskControls()->GetControl(110 + 10 * slot), nullptr);
  // Nothing chosen on this page: accepting does nothing; ids outside the table, and names
  // of controls the book does not have, do nothing either.
  for (const auto& [control, id] : {std::pair{"picture", 9}, {"picture", 12}, {"picture", -1}, {"icon7", 0},
                                    {"page9", 3}, {"pageX", 3}})
    book->OnCallBack(control, id);
  EXPECT_EQ(Requests(), 0);
  EXPECT_FALSE(book->IsAcceptedInThisOpening());
  EXPECT_EQ(book->GetCurrentPage(), 1);
}

TEST_F(SpellBookSceneTest, OpenedFromTheWorldOnlyAirSlotSixIsAcceptedAndEscapeKeepsTheChoice) {
  CScene world;
  m_ScreensHost.m_pWorldLevel = &world;
  CSpellBookScene* book = Open(&world);
  ASSERT_TRUE(book->IsOpenedFromWorld());
  EXPECT_EQ(m_Script.Eval("tostring(SpellBook_GetChosen())"), "nil");
  // Fire Strike: the cursor says no and a click does nothing.
  book->GetLogo(0, 0)->OnEnter();
  EXPECT_EQ(book->GetCursorName(), "CastSpellInactive");
  book->GetLogo(0, 0)->OnClick();
  EXPECT_FALSE(book->IsAcceptedInThisOpening());
  EXPECT_EQ(Requests(), 0);
  // Air slot 2 is refused too; slot 6 is taken and the book asks to leave.
  book->JumpToPage(2);
  EXPECT_EQ(book->GetSelectedIcon(), nullptr);  // the air page's slot 0 is empty
  book->GetIcon(2, 2)->OnClick();
  EXPECT_EQ(book->GetSelectedIcon(), book->GetIcon(2, 2));
  book->GetLogo(2, 2)->OnClick();
  EXPECT_EQ(Requests(), 0);
  book->GetIcon(2, 6)->OnClick();
  book->GetLogo(2, 6)->OnEnter();
  EXPECT_EQ(book->GetCursorName(), "CastSpell");
  book->GetLogo(2, 6)->OnClick();
  EXPECT_EQ(Requests(), 1);
  EXPECT_EQ(book->GetChosenSchool() * 100 + book->GetChosenLevel() * 10 + book->GetChosenNumber(), 323u);
  EXPECT_EQ(m_Script.Eval("SpellBook_GetChosen()"), "spA07_Lightning");
  EXPECT_EQ(book->GetNextScene(), &world);
  EXPECT_FALSE(book->IsBuilt());
  EXPECT_EQ(m_Script.Eval("SpellBook_GetChosen()"), "spA07_Lightning");  // after the book closed

  // Opened again: nothing accepted in this opening; Escape leaves, the chosen fields stay.
  book = Open(&world);
  EXPECT_EQ(m_Script.Eval("tostring(SpellBook_GetChosen())"), "nil");
  m_pInput->m_KeyState[1] = 0x80;
  book->Update(1.0f);
  EXPECT_EQ(Requests(), 2);
  EXPECT_EQ(book->GetChosenSchool() * 100 + book->GetChosenLevel() * 10 + book->GetChosenNumber(), 323u);
  EXPECT_EQ(book->GetNextScene(), &world);
  // Not from the world: any spell is accepted.
  m_ScreensHost.m_pWorldLevel = nullptr;
  book = Open(&world);
  EXPECT_FALSE(book->IsOpenedFromWorld());
  book->JumpToPage(0);
  book->GetLogo(0, 0)->OnClick();
  EXPECT_EQ(m_Script.Eval("SpellBook_GetChosen()"), "spF01_FireStrike");
}

TEST_F(SpellBookSceneTest, TheMaskRoutesClicksAndAddSpellJoinsOnlyABuiltBook) {
  // Before any build: the Lua global adds nothing (and does not fail).
  CSpellBookScene::Instance();
  m_Script.Run("SpellBook_AddSpell(3, 2, 3)");
  EXPECT_EQ(CSpellBookScene::Instance()->GetIcon(2, 6), nullptr);

  CSpellBookScene* book = Open();
  // A click on the second icon's place goes through the mask to the scene.
  const D3DXVECTOR2 corner = book->GetBookCorner();
  Input(corner.x + IconX(3) + 5, corner.y + IconY(3) + 5);
  book->Update(1.0f);
  EXPECT_EQ(book->GetCursorName(), "Use");
  Input(corner.x + IconX(3) + 5, corner.y + IconY(3) + 5, {NInput::BC_LEFT_DOWN});
  book->Update(1.0f);
  EXPECT_EQ(book->GetSelectedIcon(), book->GetIcon(0, 3));
  // Outside the book: the exit region.
  Input(2, 2);
  book->Update(1.0f);
  EXPECT_EQ(book->GetCursorName(), "ExitRed");

  const struct {
    const char* call;
    int page, slot;  // where an icon appears; -1: nowhere
  } cases[] = {{"SpellBook_AddSpell(3, 2, 3)", 2, 6},   {"SpellBook_AddSpell(1, 2, 4)", 0, 0},
               {"SpellBook_AddSpell(2.9, 4.5, 1.2)", 1, 9}, {"SpellBook_AddSpell(5, 1, 1)", -1, 0},
               {"SpellBook_AddSpell(0, 1, 1)", -1, 0},   {"SpellBook_AddSpell(1, 5, 1)", -1, 0},
               {"SpellBook_AddSpell(1, 1, 0)", -1, 0},   {"SpellBook_AddSpell('x', 1, 1)", -1, 0},
               {"SpellBook_AddSpell(1/0, 1, 1)", -1, 0}, {"SpellBook_AddSpell()", -1, 0}};
  for (const auto& c : cases) {
    m_Script.Run("L = Spell[2] Spell[2] = nil");  // water's slot 9 is not learned: a fresh one shows
    std::vector<CSpellIcon*> before;
    for (int page = 0; page < 4; ++page)
      for (int slot = 0; slot < 10; ++slot) before.push_back(book->GetIcon(page, slot));
    m_Script.Run(c.call);
    for (int page = 0; page < 4; ++page)
      for (int slot = 0; slot < 10; ++slot) {
        CSpellIcon* now = book->GetIcon(page, slot);
        if (page == c.page && slot == c.slot) {
          EXPECT_NE(now, nullptr) << c.call;
          EXPECT_NE(now, before[static_cast<std::size_t>(page * 10 + slot)]) << c.call << " makes a new icon";
          EXPECT_TRUE(now->IsHidden()) << c.call;
        } else {
          EXPECT_EQ(now, before[static_cast<std::size_t>(page * 10 + slot)]) << c.call << " " << page << " " << slot;
        }
      }
  }
}

TEST_F(SpellBookSceneTest, TheDemoMasksAndPlacesAgree) {
  // The generated masks hold, at every place of content/SpellIconPos.dat, the byte of the
  // control that the scene puts there.
  const CSpellBookScene::Positions places = CSpellBookScene::ParsePositions(
      ReadWholeFile(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / "SpellIconPos.dat"), "SpellIconPos.dat");
  for (int page = 0; page < 4; ++page) {
    const CMaskTexture mask("demo" + std::to_string(page) + ".bmp");
    const std::size_t base = static_cast<std::size_t>(page) * 26;
    auto byteAt = [&](std::size_t i, unsigned dx, unsigned dy) {
      return mask.GetByte(static_cast<unsigned>(places[i]) + dx, static_cast<unsigned>(places[i + 1]) + dy);
    };
    EXPECT_EQ(byteAt(base, 100, 100), 210) << page;
    for (int slot = 0; slot < 10; ++slot) {
      EXPECT_EQ(byteAt(base + 6 + 2 * static_cast<std::size_t>(slot), 1, 1), 110 + 10 * slot) << page << " " << slot;
      EXPECT_EQ(byteAt(base + 6 + 2 * static_cast<std::size_t>(slot), 62, 62), 110 + 10 * slot) << page << " " << slot;
    }
    for (int school = 0; school < 4; ++school)
      EXPECT_EQ(mask.GetByte(630, 45 + 80 * static_cast<unsigned>(school)), school == page ? 20 : 30 + 10 * school);
    EXPECT_EQ(mask.GetByte(300, 430), 20);
  }
}

// Only what is drawn is decoded: the icons of the pages not shown keep their decoders idle
// until their page is drawn, and the first frame is the one the book drew when every icon
// bound (and so decoded) its videos as the book was built.
TEST_F(SpellBookSceneTest, IconsDecodeWhenFirstDrawnAndTheFrameStaysTheSame) {
  const auto decoded = [](CTexture* video) {
    const auto* node = dynamic_cast<const CAviTexture*>(video->GetNode(0));
    return node != nullptr && node->m_BinkFile.m_Video.GetDecodedFrame() < node->m_BinkFile.GetFrameCount();
  };
  const auto opened = [&](CSpellBookScene* book, int page, int slot) {
    CSpellIcon* icon = book->GetIcon(page, slot);
    return icon->AreVideosBound() && decoded(icon->GetIconVideo()) && decoded(icon->GetGlowVideo());
  };
  const std::pair<int, int> spells[] = {{0, 0}, {0, 3}, {2, 2}, {2, 6}, {3, 9}};
  // As the book was: every icon's videos bound while it is built.
  CSpellBookScene* book = Open();
  for (const auto& [page, slot] : spells) book->GetIcon(page, slot)->BindVideos();
  Run(book, 4);
  Draw(book);
  const ST_PIXELS bound = m_Env.ReadBack();
  book->GetNextScene();

  book = Open();
  Run(book, 4);
  Draw(book);
  const ST_PIXELS drawn = m_Env.ReadBack();
  ASSERT_EQ(drawn.m_Data.size(), bound.m_Data.size());
  int differ = 0;
  for (std::size_t i = 0; i < drawn.m_Data.size(); ++i) differ += !RgbNear(drawn.m_Data[i], bound.m_Data[i], 2);
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(Looks(IconPixel(drawn, book, 0), SELECTED | GLOW)) << std::hex << IconPixel(drawn, book, 0);
  for (const auto& [page, slot] : spells) EXPECT_EQ(opened(book, page, slot), page == 0) << page << " " << slot;
  // The air page drawn: its icons decode, the earth page's still wait.
  book->JumpToPage(2);
  Run(book, 1);
  Draw(book);
  for (const auto& [page, slot] : spells) EXPECT_EQ(opened(book, page, slot), page != 3) << page << " " << slot;
}
