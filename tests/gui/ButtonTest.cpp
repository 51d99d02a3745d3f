// Buttons with state pictures: the selected picture by pixel read-back, layers, clicks
// through Lua with their sounds and press-down, the disabled state, contours and the
// alpha mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "gui/Button.h"
#include "gui/ButtonSound.h"
#include "sound/Sound.h"
#include "tests/gui/PictureFixture.h"

namespace {

// The files loaded (in order) and played by the buttons.
std::vector<std::string> g_Loaded;
std::vector<std::string> g_Played;

// A button sound that notes when it is played.
class CNotedSound : public NSound::Sound {
 public:
  using Sound::Sound;
  void Unload() override {}
  void Play(int, int) override { g_Played.push_back(m_sName); }
  void Stop() override {}
  void Resume() override {}
  void SetVolume(float, bool) override {}
  float GetVolume() override { return 1.0f; }
  bool IsPlaying() override { return false; }
  void SetPosition(int) override {}
  int GetPosition() override { return 0; }
  int GetLength() override { return 0; }
  void Load(const std::string&) override {}
};

// One shared sound per file, as the sound system gives them.
std::map<std::string, std::unique_ptr<CNotedSound>> g_Sounds;

// Each request is logged before the lookup, so a repeated request for one file shows up in
// g_Loaded although its sound is made once. The map keeps ownership; the returned raw pointer is
// valid until TearDown clears g_Sounds.
NSound::Sound* LoadNotedSound(const std::string& file) {
  g_Loaded.push_back(file);
  std::unique_ptr<CNotedSound>& sound = g_Sounds[file];
  if (!sound) sound = std::make_unique<CNotedSound>(file);
  return sound.get();
}

class ButtonTest : public CPictureFixture {
 protected:
  void SetUp() override {
    CPictureFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    nGUI::RegisterButtonClass();
    g_Loaded.clear();
    g_Played.clear();
    // Buttons ask for their sounds when the script creates them, so the replacement has to be in
    // place before a test runs its script.
    nGUI::g_testSeamLoadButtonSound = &LoadNotedSound;
  }
  void TearDown() override {
    nGUI::g_testSeamLoadButtonSound = &nGUI::LoadInterfaceSound;
    CPictureFixture::TearDown();
    // The sounds go last: LoadNotedSound gave out raw pointers to them, and they must outlive
    // whatever the base TearDown destroys.
    g_Sounds.clear();
  }
  // A frame with the cursor at (x, y), optionally a left press, for the button.
  void Frame(nGUI::Button* b, float x, float y, bool press, float ms = 10) {
    Input(x, y,
          press ? std::initializer_list<NInput::E_BC_TYPE>{NInput::BC_LEFT_DOWN}
                : std::initializer_list<NInput::E_BC_TYPE>{});
    b->Update(ms);
  }
};

// The first two numbers shift a picture from its button: Disabled with 2, 3 lies at (42, 43) for a
// button at (40, 40).
constexpr const char* kDescription =
    "{Normal = {0, 0, 0, 0, 'red.tga'}, Selected = {0, 0, 0, 0, 'green.tga', nil, true},"
    " Disabled = {2, 3, 0, 0, 'corner.tga'}, Contured = {0, 0, 4, 4, 'green.tga'}}";

}  // namespace

TEST_F(ButtonTest, TheSelectedPictureReplacesTheButtonWhileTheCursorIsOver) {
  m_Script.Run((std::string("b = Button:new(40, 40, 'normal', ") + kDescription + ")\n" +
                "low = Button:new(100, 100, 'x', {Normal = {0, 0, 0, 0, 'red.tga'}, Selected = {0, 0, 0, 0, "
                "'green.tga'}}, nil, nil, true)")
                   .c_str());
  auto* b = Global<nGUI::Button>("b");
  auto* low = Global<nGUI::Button>("low");
  CCollector* top = &m_pScene->m_SecondCollector;
  EXPECT_EQ(b->m_pCollector, top);
  EXPECT_EQ(b->m_pSelected->m_pCollector, top);
  // The true as last argument keeps this button and its selected picture in the scene's own
  // collector; b, made without it, went to the second one.
  EXPECT_EQ(low->m_pCollector, static_cast<CCollector*>(m_pScene.get()));
  EXPECT_EQ(low->m_pSelected->m_pCollector, static_cast<CCollector*>(m_pScene.get()));
  EXPECT_EQ(b->m_pDisabled->m_vPosition, D3DXVECTOR2(42, 43));

  // The cursor goes from the right of the button onto it and out on the left, so the last step
  // shows that red returns after green.
  for (const auto& [x, colour] : {std::pair{200.0f, kRed}, std::pair{45.0f, kGreen}, std::pair{5.0f, kRed}}) {
    Frame(b, x, 44, false);
    // Frame calls Update on the button alone; the selected picture is brought up to date here
    // before it is drawn.
    b->m_pSelected->UpdateNow();
    const ST_PIXELS shot = Draw({b, b->m_pSelected});
    EXPECT_TRUE(PixelNear(shot, 48, 44, colour)) << "cursor x " << x << ": " << std::hex << shot.At(48, 44);
  }
  EXPECT_THROW(m_Script.Run("Button:new(1, 2, '', {Normal = {0, 0, 0, 0, 'red.tga'}})"), CGameException);
  EXPECT_THROW(m_Script.Run("Button:new(1, 2, '', {Selected = {0, 0, 0, 0, 'red.tga'}})"), CGameException);
}

TEST_F(ButtonTest, AClickCallsTheScriptPlaysItsSoundAndPressesDownOnce) {
  m_Script.Run((std::string("owner = {n = 0}\n") + "b = Button:new(40, 40, '', " + kDescription +
                ", owner, function(self, e) self.n = self.n + 1 end)\n" +
                "q = Button:new(100, 40, '', {Normal = {0, 0, 0, 0, 'red.tga'}, Selected = {0, 0, 0, 0, 'green.tga'},"
                " Sounds = {'click.wav', 'enter.wav'}}, nil, function(e) qGot = e end)\n" +
                "b:NeedDownOnClick(true)")
                   .c_str());
  // The sounds are there before the first click: the default one, then each named one.
  EXPECT_EQ(g_Loaded, (std::vector<std::string>{"press1.wav", "click.wav", "enter.wav"}));
  EXPECT_TRUE(g_Played.empty());
  auto* b = Global<nGUI::Button>("b");
  // The press moves the button by 5 on both axes, from 40 to 45. If the shifts added up, the
  // second click below would take it to 50.
  Frame(b, 45, 44, true);
  EXPECT_EQ(m_Script.Eval("owner.n"), "1");
  EXPECT_EQ(b->m_vPosition, D3DXVECTOR2(45, 45));
  Frame(b, 50, 50, true, 50);  // a second click within 100 ms: no further down
  EXPECT_EQ(m_Script.Eval("owner.n"), "2");
  EXPECT_EQ(b->m_vPosition, D3DXVECTOR2(45, 45));
  // This frame and the one before bring 50 ms each, 100 ms since the first click, and the button
  // is back in its place.
  Frame(b, 50, 50, false, 50);
  EXPECT_EQ(b->m_vPosition, D3DXVECTOR2(40, 40));
  EXPECT_EQ(g_Played, (std::vector<std::string>{"press1.wav", "press1.wav"}));

  auto* q = Global<nGUI::Button>("q");
  g_Played.clear();
  // The cursor arrives and presses in the same frame, so the enter sound comes before the click
  // sound. Having named sounds of its own, q does not play press1.wav.
  Frame(q, 105, 44, true);
  // With nil as owner the function gets the button itself as its first argument; with an owner, as
  // for b, it gets the owner first.
  EXPECT_EQ(m_Script.Eval("tostring(qGot == q)"), "true");
  EXPECT_EQ(g_Played, (std::vector<std::string>{"enter.wav", "click.wav"}));
  EXPECT_EQ(q->m_vPosition, D3DXVECTOR2(100, 40));  // no press-down unless asked for
  EXPECT_EQ(g_Loaded.size(), 3u) << "clicks load nothing";
}

TEST_F(ButtonTest, ADisabledButtonShowsItsDisabledPictureAndGivesNothing) {
  m_Script.Run((std::string("owner = {n = 0}\nb = Button:new(40, 40, '', ") + kDescription +
                ", owner, function(self) self.n = self.n + 1 end)\n b:NeedDownOnClick(true) b:Disable()")
                   .c_str());
  auto* b = Global<nGUI::Button>("b");
  EXPECT_TRUE(b->m_pDisabled->IsVisible());
  Frame(b, 45, 44, true);
  EXPECT_EQ(m_pCursor->GetState(), "NoChange");
  EXPECT_EQ(m_Script.Eval("owner.n"), "0");
  EXPECT_EQ(b->m_vPosition, D3DXVECTOR2(40, 40));
  EXPECT_FALSE(b->m_pSelected->IsVisible());
  EXPECT_EQ(std::count(g_Played.begin(), g_Played.end(), "press1.wav"), 0);
  m_Script.Run("b:Enable()");
  EXPECT_FALSE(b->m_pDisabled->IsVisible());
  Frame(b, 45, 44, true);
  // One and not two: the press made while the button was disabled was dropped, not kept for later.
  EXPECT_EQ(m_Script.Eval("owner.n"), "1");
  // Contours.
  m_Script.Run("b:Conture()");
  EXPECT_EQ(m_Script.Eval("tostring(b:Contured())"), "true");
  EXPECT_TRUE(b->m_pContured->IsVisible());
  m_Script.Run("b:Unconture()");
  EXPECT_FALSE(b->m_pContured->IsVisible());
}

TEST_F(ButtonTest, AnAlphaButtonIsHitOnlyWhereItsTextureIsOpaque) {
  m_Script.Run(
      "a = Button:new(100, 100, 'ALPHA', {Normal = {0, 0, 32, 32, 'corner.tga'},"
      " Selected = {0, 0, 0, 0, 'green.tga'}})");
  auto* a = Global<nGUI::Button>("a");
  const D3DXVECTOR2 o = a->GetHitOrigin();
  EXPECT_TRUE(a->HitTest(D3DXVECTOR2(o.x + 2, o.y + 2), false));
  // Offsets of 20 still lie inside the 32 x 32 picture, so a plain rectangle test would accept
  // them; it is the texture's transparent part that rejects them.
  EXPECT_FALSE(a->HitTest(D3DXVECTOR2(o.x + 20, o.y + 2), false));
  EXPECT_FALSE(a->HitTest(D3DXVECTOR2(o.x + 2, o.y + 20), false));
}
