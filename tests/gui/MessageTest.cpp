// On-screen messages: their life from their length, the queue that shows one at a time,
// the fade, self-deletion, Clear in the middle of a fade, and scripts that make messages
// before any world level has reset the manager.
#include <gtest/gtest.h>

#include "core/GameException.h"
#include "gui/GUIScene.h"
#include "gui/HealthUpper.h"
#include "gui/Message.h"
#include "gui/MessageManager.h"
#include "gui/TextFader.h"
#include "tests/gui/PictureFixture.h"

namespace {

// Steps messages, health numbers and text faders by hand and compares their life, place, alpha and
// removal with worked numbers. Messages, whether made by a script or in C++, join the queue of the
// one CMessageManager; FixedUpdate moves them on by a step, while Update takes milliseconds and
// also deletes a message that is done. The manager is a singleton and would outlive a test, so
// TearDown kills it. The last two tests load whole screens from script tables and delete them, to
// see what goes with a screen and what a failed Load reports.
class MessageTest : public CPictureFixture {
 protected:
  void SetUp() override {
    CPictureFixture::SetUp();
    if (HasFatalFailure()) return;
    RegisterMessageClass();
  }
  void TearDown() override {
    // Killed while the scene, whose second collector may still hold messages, exists; the base
    // TearDown deletes that scene.
    KillSingleton<CMessageManager>();
    CPictureFixture::TearDown();
  }
};

}  // namespace

TEST_F(MessageTest, LifeGrowsWithTheTextAndTheFadeLastsAtLeastOneStep) {
  // Without a given life the two script texts expect 40 plus their length: 50 and 80. Given
  // numbers are bounded before they become integers, as casting NaN or 1e300 would be undefined:
  // 7.9 gives 7, NaN gives 0, 1e300 stops at 1000000000, and a fade of 0, NaN or minus infinity
  // becomes 1.
  m_Script.Run(
      "short = Message:new('0123456789', 16, 'ftest')\n"
      "long = Message:new(string.rep('x', 40), 16, 'ftest')\n"
      "given = Message:new('x', 16, 'ftest', nil, 7.9, 0)\n"
      "nan = Message:new('x', 16, 'ftest', nil, 0/0, 0/0)\n"
      "huge = Message:new('x', 16, 'ftest', nil, 1e300, -1/0)");
  struct {
    const char* name;
    unsigned life, fade;
  } const cases[] = {{"short", 50, 15}, {"long", 80, 15}, {"given", 7, 1}, {"nan", 0, 1}, {"huge", 1000000000, 1}};
  for (const auto& c : cases) {
    auto* m = Global<CMessage>(c.name);
    EXPECT_EQ(m->m_nLife, c.life) << c.name;
    EXPECT_EQ(m->m_nFade, c.fade) << c.name;
    EXPECT_TRUE(m->GetString()->m_bSelfDrawn);
    EXPECT_EQ(m->GetString()->GetAlign(), '|');
    EXPECT_EQ(m->m_pCollector, static_cast<CCollector*>(&m_pScene->m_SecondCollector));
  }
  CMessage native(16, std::string(40, 'x'), "ftest", '|', "colorWhiteBlue.tga", 0);
  EXPECT_EQ(native.m_nLife, 56u);
  EXPECT_EQ(native.m_nFade, 1u);
  EXPECT_FALSE(native.GetString()->m_bSelfDrawn);
  CMessage tiny(16, "x", "ftest", '|', "colorWhiteBlue.tga", 15);
  EXPECT_EQ(tiny.m_nLife, 35u);
}

TEST_F(MessageTest, TheNextMessageWaitsUntilTheFirstFadesThenShowsAtTheStackPoint) {
  // 320 x 240: the stack point is (160, 60).
  m_Script.Run("first = Message:new('A', 20, 'ftest', nil, 3, 2) second = Message:new('B', 20, 'ftest', nil, 3, 2)");
  auto* first = Global<CMessage>("first");
  auto* second = Global<CMessage>("second");
  CMessageManager* manager = CSingleton<CMessageManager>::Instance();
  EXPECT_EQ(manager->m_Messages.size(), 2u);
  EXPECT_EQ(first->m_vPosition, D3DXVECTOR2(160, 60));
  // On the screen itself, whatever the scene's offset.
  m_pScene->SetOffset(40, 30);
  first->SetPosition(160, 60);
  // The origin is the position less half a pixel; if it followed the scene, it would be off by a
  // further 40 and 30.
  first->UpdateNow();
  EXPECT_EQ(first->GetHitOrigin(), D3DXVECTOR2(159.5f, 59.5f));
  m_pScene->SetOffset(0, 0);
  EXPECT_TRUE(first->IsVisible());
  EXPECT_FALSE(second->IsVisible());

  first->FixedUpdate();
  first->FixedUpdate();
  EXPECT_FALSE(first->m_bFading);
  // The fade's first step moves the message from y 60 to 60 - 2 * 20 = 20, which frees the stack
  // point for the second one. Alpha is still 1 here; each of the two fade steps that follow takes
  // off a half.
  first->FixedUpdate();  // step 3: the fade starts
  EXPECT_TRUE(first->m_bFading);
  EXPECT_EQ(first->m_vPosition, D3DXVECTOR2(160, 20));  // up by twice its height
  EXPECT_TRUE(second->IsVisible());
  EXPECT_EQ(second->m_vPosition, D3DXVECTOR2(160, 60));
  EXPECT_FLOAT_EQ(first->GetString()->m_fAlpha, 1.0f);
  first->FixedUpdate();
  EXPECT_FLOAT_EQ(first->GetString()->m_fAlpha, 0.5f);
  EXPECT_FALSE(first->m_bDone);
  first->FixedUpdate();
  EXPECT_TRUE(first->m_bDone);

  Input(1000, 1000);
  // FixedUpdate just sets m_bDone; the deletion happens here. From now on the pointer is dead, and
  // the script's handle must raise an error instead of reaching the old object.
  first->Update(0);  // deletes itself and leaves the queue
  EXPECT_EQ(manager->m_Messages.size(), 1u);
  EXPECT_EQ(manager->m_Messages.front(), second);
  EXPECT_EQ(m_Script.Eval("tostring(pcall(function() return first:Width() end))"), "false");

  // Driven by frames: 3 steps of life and 2 of fade, then it goes.
  int frames = 0;
  while (!manager->m_Messages.empty() && frames < 10) {
    // Slightly more than a thirtieth of a second, so that rounding cannot cost a frame its step.
    // The front is fetched anew each time because the message deletes itself inside Update; the
    // limit of 10 ends the loop if it does not.
    manager->m_Messages.front()->Update(1000.0f / 30.0f + 0.01f);
    ++frames;
  }
  EXPECT_EQ(frames, 5);
}

TEST_F(MessageTest, ClearDeletesEveryMessageEvenDuringAFade) {
  CMessageManager* manager = CSingleton<CMessageManager>::Instance();
  auto* a = new CMessage(16, "a", "ftest", '|', "colorWhiteBlue.tga", 15);
  new CMessage(16, "b", "ftest", '|', "colorWhiteBlue.tga", 15);
  // A life of one step lets a single FixedUpdate start the fade.
  a->m_nLife = 1;
  a->FixedUpdate();
  ASSERT_TRUE(a->m_bFading);
  manager->Clear();
  EXPECT_TRUE(manager->m_Messages.empty());
  EXPECT_EQ(g_pMessageManager, manager);
  EXPECT_TRUE(m_pScene->m_SecondCollector.GetCount() == 0u);
}

TEST_F(MessageTest, AScriptMessageBeforeAnyResetFindsAManager) {
  // Killing the manager must also reset the global pointer, or the script's message would join a
  // queue that is gone.
  KillSingleton<CMessageManager>();
  ASSERT_EQ(g_pMessageManager, nullptr);
  m_Script.Run("m = Message:new('hello', 16, 'ftest')");
  ASSERT_NE(g_pMessageManager, nullptr);
  EXPECT_EQ(g_pMessageManager->m_Messages.size(), 1u);
}

TEST_F(MessageTest, AHealthNumberRisesFadesAndGoesAfterItsLife) {
  m_Script.Run(
      "HealthUpper = {Font = 'ftest', Size = 30, ColorDeath = 'colorRed.tga', ColorNormal = 'colorWhiteBlue.tga',"
      " SpeedUp = 50, TimeLife = 2}");
  auto* healing = new HealthUpper(10, 10, "+5", true, true);
  EXPECT_EQ(healing->GetTextureName(), "colorwhiteblue.tga");
  // This one was not given to the scene, so the test deletes it; the next is added to the scene
  // and goes by itself.
  delete healing;
  auto* number = new HealthUpper(100, 100, "12", true, false);
  EXPECT_EQ(number->GetTextureName(), "colorred.tga");
  EXPECT_EQ(number->GetSize().y, 30.0f);
  EXPECT_EQ(number->GetFontName(), "ftest");
  m_pScene->AddObject(number);
  const std::size_t before = m_pScene->GetCount();
  // After 1.5 seconds at 50 units a second the number has risen 75, from 100 to 25, and 1.5 of its
  // 2 seconds leave an alpha of 0.25.
  for (int i = 0; i < 3; ++i) number->Update(500);
  EXPECT_FLOAT_EQ(number->m_vPosition.y, 25.0f);
  EXPECT_FLOAT_EQ(number->m_fAlpha, 0.25f);
  number->Update(500);  // two seconds: gone
  EXPECT_EQ(m_pScene->GetCount(), before - 1);
}

TEST_F(MessageTest, ATextFaderWaitsThenFadesEvenlyToNothing) {
  CRenderString text(10, 10, 20, "A", "ftest", '<', 2, "colorWhiteBlue.tga", 1.0f, false, true);
  TextFader fader(&text, 2, 4);
  // Two steps of waiting, then four that take off a quarter each; the seventh shows that alpha
  // stays at 0.
  const float alphas[] = {1.0f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
  for (float alpha : alphas) {
    fader.FixedUpdate();
    EXPECT_FLOAT_EQ(text.m_fAlpha, alpha);
  }
  EXPECT_EQ(fader.m_nState, TextFader::IDLE);
  TextFader idle;
  idle.FixedUpdate();
  EXPECT_EQ(idle.m_nState, TextFader::IDLE);
  TextFader once(&text, 0, 0);  // no steps would divide by zero: one step
  EXPECT_EQ(once.m_nCount, 1);
}

TEST_F(MessageTest, AScreensMessagesGoWithItAndTheManagerStaysForTheNext) {
  m_Script.Run("GUIScene = {Msg = {Load = function(self) end}}");
  for (int round = 0; round < 2; ++round) {
    auto* scene = new GUIScene(1);
    scene->Load("Msg", nScript::Table(), false);
    // Reads the stored pointer itself, so the check shows whether Load has left a manager behind.
    CMessageManager* manager = CSingleton<CMessageManager>::m_instance;
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->m_pCollector, scene);
    m_Script.Run("Message:new('hello', 16, 'ftest')");
    EXPECT_EQ(manager->m_Messages.size(), 1u);
    delete scene;
    EXPECT_TRUE(manager->m_Messages.empty());
    // The scene lets go of the manager without deleting it, so the second round can attach the
    // same one to a new scene.
    EXPECT_EQ(manager->m_pCollector, nullptr);
    EXPECT_EQ(g_pMessageManager, manager);
  }
}

// Wrong calls from a screen's script: each is an error of the screen that says which argument
// of which call was wrong, and the screen can be deleted afterwards.
TEST_F(MessageTest, WrongCallsFromAScreenAreScriptErrorsNamingTheArgument) {
  // Arguments are counted after self, so the text in the dotted call does not count as argument 1.
  // A nil is accepted for the fourth: the calls that pass it are blamed for their fifth or sixth.
  const struct {
    const char* call;
    const char* says;
  } cases[] = {
      {"Message.new('text')", "Message: argument 1 must be a string"},  // a dot: the text is taken as self
      {"Message.new()", "Message: argument 1 must be a string"},
      {"Message:new()", "Message: argument 1 must be a string"},
      {"Message:new({})", "Message: argument 1 must be a string"},
      {"Message:new(true)", "Message: argument 1 must be a string"},
      {"Message:new('x', 'big')", "Message: argument 2 must be a number"},
      {"Message:new('x', 16, {})", "Message: argument 3 must be a string"},
      {"Message:new('x', 16, 'ftest', print)", "Message: argument 4 must be a string"},
      {"Message:new('x', 16, 'ftest', nil, 'long')", "Message: argument 5 must be a number"},
      {"Message:new('x', 16, 'ftest', nil, 3, {})", "Message: argument 6 must be a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    m_Script.Run((std::string("GUIScene = {Bad = {Load = function(self) ") + c.call + " end}}").c_str());
    auto* scene = new GUIScene(1);
    std::string error;
    try {
      scene->Load("Bad", nScript::Table(), false);
    } catch (const CGameException& e) {
      error = e.what();
    }
    // If nothing was thrown, the error is empty and this fails. It does not end the test, so the
    // scene is still deleted.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    delete scene;
  }
}
