// The conversations: the Lua object Talker and its methods, the speech's wait, nested talks,
// answers chosen by click or key, the continuation after the last End, and the information
// message handed to Lua listeners.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/Image.h"
#include "gui/ScreenCroper.h"
#include "gui/Viewport.h"
#include "mesh/MO3DManager.h"
#include "render/RenderString.h"
#include "script/ScriptListener.h"
#include "render/TextManager.h"
#include "tests/gui/GUIFixture.h"
#include "tests/support/ContentFile.h"
#include "world/NPCCollector.h"
#include "world/NPCList.h"
#include "world/Npc.h"
#include "world/Talker.h"

namespace {

// Next and Dialog.Select both append to the one global log, so a test can read from a single
// string what was called, how often and in what order. Elder is the speaker passed to Speech and
// Select.
constexpr const char* kTalkerScript = R"(
local camera = { ax = 0, ay = 0, az = 0, cx = 0, cy = 0, cz = 0, dist = 10, fov = 60 }
TextStyle = { Plain = { ColorFile = 'colorWhiteBlue.tga', Aligment = '<left', FontFile = 'fCenturyGothic', Size = 20 } }
local anim = { {'Tree', 0, 0, 20, 30, 1} }
Elder = { Animation = { Talk = anim, Inactive = anim }, ConversationCamera = camera, TextStyle = 'Plain' }
log = ''
Dialog = { Select = function(answer) log = log .. 'select ' .. tostring(answer) .. ';' end }
function Next() log = log .. 'next;' end
)";

// The talk's picture, lines and portrait, a text manager and a GUI scene that the talk's
// elements join.
class TalkerTest : public CGUIFixture {
 protected:
  void SetUp() override {
    const std::string generated = std::string(CORVANEX_BINARY_DIR) + "/generated-content/";
    const std::string content = std::string(CORVANEX_SOURCE_DIR) + "/content/";
    // The art for the talk's picture is 64 x 16, the 4 to 1 shape that the size check in the Begin
    // test relies on. The white and yellow swatches are the textures by which tests tell a plain
    // answer from a marked one.
    m_Env.Add("default2dalpha.fx", ReadWholeFile(content + "Default2DAlpha.fx"))
        .Add("2dfillblack.fx", ReadWholeFile(content + "2DFillBlack.fx"))
        .Add("text.fx", ReadWholeFile(content + "text.fx"))
        .Add("colorwhiteblue.tga", MakeSolidTga(4, 4, 0xFFFFFFFFu))
        .Add("coloryellow.tga", MakeSolidTga(4, 4, 0xFFFFFF00u))
        .Add("fcenturygothic.dds", ReadWholeFile(generated + "fCenturyGothic.dds"))
        .Add("fcenturygothic.dat", ReadWholeFile(generated + "fCenturyGothic.dat"))
        .Add("standart3d.fx", ReadWholeFile(content + "Default2DAlpha.fx"))
        .Add("tree.gdl", ReadWholeFile(generated + "Tree.gdl"))
        .Add("mdlwood.tga", ReadWholeFile(generated + "mdlWood.tga"))
        .Add("mdlleaf.tga", ReadWholeFile(generated + "mdlLeaf.tga"))
        .Add("unitsshadow.fx", ReadWholeFile(content + "unitsShadow.fx"))
        .Add("unittoshadow.fx", ReadWholeFile(content + "unitToShadow.fx"))
        .Add("bgnddialog.tga", MakeSolidTga(64, 16, 0xFF00FF00u));
    CGUIFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would go on with a half-made environment.
    if (HasFatalFailure()) return;
    m_pTextManager = std::make_unique<CTextManager>();
    m_pTextManager->SetCurrent();
    m_pScene = std::make_unique<GUIScene>(1);
    // The scene becomes the current one before the talker exists, so the elements of a talk have a
    // scene to join.
    GUIScene::s_pCurrent = m_pScene.get();
    m_Script.Run(kTalkerScript);
    m_pTalker = std::make_unique<CTalker>(m_pTextManager.get());
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the talker was given a plain pointer to the text
    // manager, so it has to go first.
    m_pTalker.reset();
    m_pScene.reset();
    m_pTextManager.reset();
    CGUIFixture::TearDown();
    KillSingleton<CMO3DManager>();
  }

  // A frame of the talk with nothing pressed but these key events.
  void Frame(std::initializer_list<NInput::ST_KEY_TYPE> keys = {}, std::initializer_list<NInput::E_BC_TYPE> buttons = {},
             float x = 1000, float y = 1000) {
    // The default pointer position of 1000, 1000 lies outside the 320 x 240 picture, so no answer
    // is hovered unless a test passes a position. The key events are queued after the mouse state
    // and before the one Update that reads them.
    Input(x, y, buttons);
    for (const NInput::ST_KEY_TYPE& key : keys) m_pInput->m_Keys.Push(key);
    m_pTalker->Update(0);
  }
  // Lets the letterbox finish sliding (500 ms), a frame of the talk after each step.
  void Slide() {
    // 11 steps of 50 ms make 550 ms, just past the 500 ms slide. The croper is moved here by hand,
    // and the frame after it lets the talk notice the new state. FixedUpdate is not called, so a
    // speech's wait does not run down meanwhile.
    for (int i = 0; i < 11; ++i) {
      m_pTalker->GetCroper()->Update(50);
      Frame();
    }
  }
  // Begins a talk with Next as its continuation, the letterbox fully open.
  void Open(const char* then = "") {
    // Begin and the extra calls run in one chunk, so the speech or choice is issued while the
    // letterbox is still closed, and Slide then brings it into view.
    m_Script.Run((std::string("Talker:Begin(Next) ") + then).c_str());
    Slide();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) m_pTalker->FixedUpdate();
  }
  std::string Log() const { return m_Script.Eval("log"); }

  std::unique_ptr<CTextManager> m_pTextManager;
  std::unique_ptr<GUIScene> m_pScene;
  std::unique_ptr<CTalker> m_pTalker;
};

constexpr NInput::ST_KEY_TYPE kSpaceDown{CTalker::KEY_SPACE, 1};

}  // namespace

TEST_F(TalkerTest, TheLuaObjectNamesItselfComparesAndRefusesCallsWithoutSelf) {
  // rfind with position 0 is a test for a prefix; what follows the bracket is left open.
  EXPECT_EQ(m_Script.Eval("tostring(Talker)").rfind("Talker (", 0), 0u);
  EXPECT_EQ(m_Script.Eval("tostring(Talker == Talker)"), "true");
  // The dot instead of a colon calls the method without its self. pcall catches the error, and
  // select(2, ...) picks the message that follows the false.
  for (const char* method : {"Begin", "Speech", "Select", "End", "OpenScene"}) {
    const std::string call = std::string("select(2, pcall(Talker.") + method + "))";
    EXPECT_NE(m_Script.Eval(call).find(std::string("В функцию [Talker::") + method + "] передали self == 0"),
              std::string::npos)
        << method;
  }
  EXPECT_FALSE(m_pTalker->IsBusy());
  // A continuation that cannot be called is refused at once, the talk left as it was.
  EXPECT_NE(m_Script.Eval("select(2, pcall(Talker.Begin, Talker, 5))").find("the continuation is not a function"),
            std::string::npos);
  // The count is still 0, so the continuation is checked before the nesting is raised.
  EXPECT_EQ(m_pTalker->GetNesting(), 0);
  EXPECT_FALSE(m_pTalker->IsBusy());
}

TEST_F(TalkerTest, BeginPlacesThePictureAndPortraitAndTellsTheScriptTheTextWidth) {
  // Begin returns the depth of nesting, so the outermost call gives 1.
  EXPECT_EQ(m_Script.Eval("Talker:Begin(Next)"), "1");
  // 320 x 240 pixels: the picture 35 high at (2, 202), 4 times as wide as high like its art.
  nGUI::Image* picture = m_pTalker->GetPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->m_vPosition, D3DXVECTOR2(2, 202));
  // The height of 35 times the art's ratio, 64 / 16 = 4, gives the width of 140.
  EXPECT_EQ(picture->m_vSize, D3DXVECTOR2(140, 35));
  // The text starts right of the picture: 140 pixels are 350 units, then three margins.
  EXPECT_EQ(m_Script.Eval("Dialog.WidthText"), "432");
  ASSERT_NE(m_pTalker->GetPortrait(), nullptr);
  EXPECT_EQ(m_pTalker->GetPortrait()->m_vPosition, D3DXVECTOR2(6, 205));
  EXPECT_EQ(m_pTalker->GetState(), CTalker::TS_OPENING);
  EXPECT_TRUE(m_pTalker->IsBusy());
  // The elements draw before the texts.
  EXPECT_EQ(m_pTextManager->m_pCollector, m_pScene.get());
  // The last object of the scene is drawn last, so the texts come out on top of the picture and
  // portrait.
  EXPECT_EQ(m_pScene->GetObjects().back(), m_pTextManager.get());
}

TEST_F(TalkerTest, TheLineWaitsForTheLetterboxThenForThePlayer) {
  m_Script.Run("Talker:Begin(Next) Talker:Speech(Elder, 'Welcome, traveller.', 0, 'elder')");
  ASSERT_EQ(m_pTalker->GetLines().size(), 1u);
  // The line is created as soon as Speech is called but stays hidden until the bars have opened.
  EXPECT_FALSE(m_pTalker->GetLines()[0]->IsVisible());
  Slide();
  EXPECT_EQ(m_pTalker->GetState(), CTalker::TS_SPEECH);
  EXPECT_TRUE(m_pTalker->GetLines()[0]->IsVisible());
  EXPECT_EQ(m_pTalker->GetLines()[0]->GetText(), "Welcome, traveller.");
  // A wait of 0 never goes on by itself.
  Steps(200);
  EXPECT_EQ(Log(), "");
  Frame({kSpaceDown});
  EXPECT_EQ(Log(), "next;");
  // A frame without new events adds nothing, so one press goes on exactly once.
  Frame();
  EXPECT_EQ(Log(), "next;");
  Frame({}, {NInput::BC_LEFT_DOWN});
  Frame({{CTalker::KEY_ESCAPE, 0}});
  // Next issues no new speech, so the same line stays up and each of the three inputs, Space,
  // click and Escape, calls the continuation again.
  EXPECT_EQ(Log(), "next;next;next;");
}

TEST_F(TalkerTest, ASpeechWithAWaitGoesOnOnceAfterThatManyFixedSteps) {
  Open("Talker:Speech(Elder, 'Hm.', 3, 'elder')");
  // Opening the view used up none of the wait, so these are the first two of its 3 steps; the
  // third one goes on.
  Steps(2);
  EXPECT_EQ(Log(), "");
  Steps(1);
  EXPECT_EQ(Log(), "next;");
  // The wait is spent after it has fired once. The line then stays up without calling the
  // continuation again.
  Steps(50);
  EXPECT_EQ(Log(), "next;");
}

TEST_F(TalkerTest, OnlyTheOutermostEndClosesTheView) {
  Open("Talker:Speech(Elder, 'One', 0, 'elder')");
  // The inner Begin raises the depth to 2 and leaves the current line alone, so a script can open
  // a talk from within another.
  EXPECT_EQ(m_Script.Eval("Talker:Begin(Next)"), "2");
  EXPECT_EQ(m_pTalker->GetState(), CTalker::TS_SPEECH);
  EXPECT_EQ(m_Script.Eval("Talker:End()"), "1");
  EXPECT_EQ(m_pTalker->GetState(), CTalker::TS_SPEECH);
  EXPECT_NE(m_pTalker->GetPicture(), nullptr);
  // The inner End has not even started the bars sliding.
  EXPECT_EQ(m_pTalker->GetCroper()->m_nState, ScreenCroper::STILL);
  EXPECT_TRUE(m_pTalker->GetCroper()->IsVisible());

  EXPECT_EQ(m_Script.Eval("Talker:End()"), "0");
  EXPECT_EQ(m_pTalker->GetState(), CTalker::TS_CLOSING);
  // The picture, portrait and lines go at once with the outer End, while the bars still need their
  // time to slide away.
  EXPECT_EQ(m_pTalker->GetPicture(), nullptr);
  EXPECT_EQ(m_pTalker->GetPortrait(), nullptr);
  EXPECT_TRUE(m_pTalker->GetLines().empty());
  EXPECT_TRUE(m_pTalker->IsBusy());  // until the bars are gone
  Slide();
  EXPECT_FALSE(m_pTalker->IsBusy());
  // An End too many leaves the count at 0.
  EXPECT_EQ(m_Script.Eval("Talker:End()"), "0");
}

TEST_F(TalkerTest, AfterTheLastEndNothingCallsTheContinuation) {
  Open("Talker:Speech(Elder, 'Bye', 5, 'elder')");
  m_Script.Run("Talker:End()");
  EXPECT_TRUE(m_pTalker->IsBusy());
  Frame({kSpaceDown}, {NInput::BC_LEFT_DOWN});
  // Ten steps are more than the speech's wait of 5, so a wait that survived the End would have
  // fired by now.
  Steps(10);
  EXPECT_EQ(Log(), "");
  // The bars have to be gone before the next part opens a new talk.
  Slide();

  // An answer that ends the talk: the chosen answer is reported, the talk does not go on.
  m_Script.Run("function Dialog.Select(answer) log = log .. 'end ' .. answer .. ';' Talker:End() end");
  Open("Talker:Select(Elder, {'a', 'b'}, {'Yes', 'No'})");
  Frame({{CTalker::KEY_1, 1}});
  Steps(CTalker::KEY_CHOICE_STEPS);
  // The same path logs "select b;next;" when the handler does not end the talk; here the End
  // inside the handler keeps the next from following.
  EXPECT_EQ(Log(), "end a;");
  EXPECT_EQ(m_pTalker->GetState(), CTalker::TS_CLOSING);
}

TEST_F(TalkerTest, AKeyChoosesAnExistingAnswerAfterItsCountdown) {
  Open("Talker:Select(Elder, {'a', 'b', 'c'}, {'Yes', 'No', 'Later'})");
  ASSERT_EQ(m_pTalker->GetLines().size(), 3u);
  EXPECT_EQ(m_pTalker->GetState(), CTalker::TS_CHOICE);
  // A smaller y is higher on the screen, so the first answer stands above the second.
  EXPECT_LT(m_pTalker->GetLines()[0]->m_vPosition.y, m_pTalker->GetLines()[1]->m_vPosition.y);
  // Key 5 with three answers: nothing.
  Frame({{CTalker::KEY_1 + 4, 1}});
  EXPECT_EQ(m_pTalker->GetState(), CTalker::TS_CHOICE);
  // 30 steps are longer than the countdown of a key choice, so a choice wrongly begun by key 5
  // would show in the log.
  Steps(30);
  EXPECT_EQ(Log(), "");

  Frame({{CTalker::KEY_1 + 1, 1}});
  EXPECT_EQ(m_pTalker->GetState(), CTalker::TS_KEY_CHOICE);
  // The answer is marked in yellow at once, while the script hears of it only when the countdown
  // ends.
  EXPECT_EQ(m_pTalker->GetLines()[1]->GetTextureName(), "coloryellow.tga");
  // The 19th step is still silent and the 20th reports the answer. The answer's handler runs first
  // and the continuation after it.
  Steps(19);
  EXPECT_EQ(Log(), "");
  Steps(1);
  EXPECT_EQ(Log(), "select b;next;");
  Steps(30);
  EXPECT_EQ(Log(), "select b;next;");
}

TEST_F(TalkerTest, AClickOnAnAnswerChoosesIt) {
  Open("Talker:Select(Elder, {'a', 'b'}, {'Yes', 'No'})");
  // The line belongs to the talker, so this pointer is used only up to the click that chooses it.
  const CRenderString* second = m_pTalker->GetLines()[1].get();
  // The second line's middle, in pixels (the line's position is its baseline, in units).
  const float x = (second->m_vPosition.x + 5.0f) * 320.0f / 800.0f;
  // Units become pixels by 320 / 800 and 240 / 600, both 0.4. Going up half the line's height from
  // the baseline puts the pointer in the middle of the text.
  const float y = (second->m_vPosition.y - second->m_vSize.y / 2.0f) * 240.0f / 600.0f;
  Frame({}, {}, x, y);
  EXPECT_EQ(m_pTalker->GetLines()[1]->GetTextureName(), "coloryellow.tga");
  // Hovering marks only the line under the pointer, and nothing is chosen yet.
  EXPECT_EQ(m_pTalker->GetLines()[0]->GetTextureName(), "colorwhiteblue.tga");
  EXPECT_EQ(m_pCursor->GetState(), "Use");
  Frame({}, {NInput::BC_LEFT_DOWN}, x, y);
  // Unlike a key, a click needs no countdown: the answer and the continuation are both logged
  // within the same frame.
  EXPECT_EQ(Log(), "select b;next;");
}

TEST_F(TalkerTest, OpenSceneHandsTheNameAndTableToLuaListenersAndClearsTheView) {
  m_Script.Run("function OnInfo(name, t) log = log .. name .. '=' .. tostring(t.page) .. ';' end");
  // The listener is joined to the script by the function's name, so OnInfo is defined first.
  nEvent::AddScriptListener(m_pTalker->GetInfoEvent(), nScript::Function("OnInfo"));
  Open("Talker:Speech(Elder, 'Look', 0, 'elder')");
  m_Script.Run("Talker:OpenScene('Journal', {page = 3})");
  EXPECT_EQ(Log(), "Journal=3;");
  EXPECT_TRUE(m_pTalker->GetLines().empty());
  // The picture is hidden but still exists, whereas the last End removes it and GetPicture then
  // returns null.
  EXPECT_FALSE(m_pTalker->GetPicture()->IsVisible());
  EXPECT_FALSE(m_pTalker->GetCroper()->IsVisible());
}

TEST_F(TalkerTest, TheDemoConversationRunsFromTheFirstLineToTheJournal) {
  // The demo's own scripts run over the fixture's, in this order. Dialog.Speakers, which the next
  // call changes, exists only after them.
  for (const char* file : {"quests.lua", "TextStyle.lua", "Journal.lua", "Dialog.lua"})
    m_Script.Run(ContentFile(file).c_str());
  // The demo's figures are not in this archive: the portraits show the test's tree.
  m_Script.Run(
      "for _, s in pairs(Dialog.Speakers) do s.Animation = Elder.Animation; s.ConversationCamera = "
      "Elder.ConversationCamera end");
  EXPECT_EQ(m_Script.Eval("tostring(Dialog:IsActive('Brenna'))"), "true");
  m_Script.Run("Dialog:Begin('Brenna')");
  Slide();
  ASSERT_EQ(m_pTalker->GetLines().size(), 1u);
  EXPECT_EQ(m_pTalker->GetLines()[0]->GetText().rfind("Halt, traveller.", 0), 0u);
  EXPECT_EQ(m_pTalker->GetLines()[0]->GetTextureName(), "coloryellow.tga");

  // The rest of the greeting, a line per Space, then the two answers.
  for (const char* line : {"What walks there?", "Wolves.", "Break that pack"}) {
    // Each Space replaces the line shown, so the count stays at 1 through the rest of the
    // greeting.
    Frame({kSpaceDown});
    ASSERT_EQ(m_pTalker->GetLines().size(), 1u);
    EXPECT_EQ(m_pTalker->GetLines()[0]->GetText().rfind(line, 0), 0u) << line;
  }
  Frame({kSpaceDown});
  ASSERT_EQ(m_pTalker->GetLines().size(), 2u);
  // The number in front of the answer is that of the key that chooses it.
  EXPECT_EQ(m_pTalker->GetLines()[0]->GetText(), "1. Then I will see to it.");
  Frame({{CTalker::KEY_1, 1}});
  Steps(CTalker::KEY_CHOICE_STEPS);
  // The script gets the answer's key, not the sentence that was shown for it.
  EXPECT_EQ(m_Script.Eval("Dialog.Answer"), "accept");
  ASSERT_EQ(m_pTalker->GetLines().size(), 1u);
  EXPECT_EQ(m_pTalker->GetLines()[0]->GetText().rfind("Then go", 0), 0u);

  Frame({kSpaceDown});
  // The reply was the last line, so this Space leads the script to end the talk, and the nesting
  // returns to 0.
  EXPECT_EQ(m_pTalker->GetState(), CTalker::TS_CLOSING);
  EXPECT_EQ(m_pTalker->GetNesting(), 0);
  EXPECT_EQ(m_Script.Eval("Journal.Entries[1]")
                .rfind("Wolves of the Old Forest: Captain Brenna asked me to break the wolf pack", 0),
            0u);
  // Taking the quest withdraws the offer: the same question was answered with true before the
  // talk.
  EXPECT_EQ(m_Script.Eval("tostring(Dialog:IsActive('Brenna'))"), "false");
  Slide();
  EXPECT_FALSE(m_pTalker->IsBusy());
}

TEST_F(TalkerTest, ASaoKeyShowsThatObjectsOwnFigureUntilItDies) {
  RegisterNPCListClass();
  m_Script.Run(
      "NPC = { saoGate = { ViewDistance = 10, Enabled = true, Animation = { Action = {}, Talk = {} } } }"
      "gateEntry = { 'saoGate', {0, 0, 0}, 0, '' }");
  // Held by a unique_ptr so that the test can destroy the object while its figure is still being
  // shown.
  auto gate = std::make_unique<CNpc>(nScript::Table("gateEntry"), nullptr, nullptr);
  Open("Talker:Speech(Elder, 'Creak.', 0, 'saoGate')");
  EXPECT_EQ(m_pTalker->GetPortraitNpc(), gate.get());
  // An ordinary key, and a "sao" key without a list, show the speaker's own figure.
  for (const char* key : {"elder", "sao", "saoNone"}) {
    // A new Speech replaces the portrait within the open talk, so each key has to clear the gate
    // shown before it.
    m_Script.Run((std::string("Talker:Speech(Elder, 'Hm.', 0, '") + key + "')").c_str());
    EXPECT_EQ(m_pTalker->GetPortraitNpc(), nullptr) << key;
  }
  m_Script.Run("Talker:Speech(Elder, 'Creak.', 0, 'saoGate')");
  gate.reset();
  EXPECT_EQ(m_pTalker->GetPortraitNpc(), nullptr);
  // The talk goes on for a frame without the object; a pointer kept to it would be followed here.
  m_pTalker->Update(0);
  // The fixture's TearDown does not remove the collector, so the tests that make a person remove
  // it themselves.
  KillSingleton<NPCCollector>();
}

TEST_F(TalkerTest, TheClosedTalkAsksThePersonsOfferAgainAndForgetsThem) {
  RegisterNPCListClass();
  // IsActive returns the global offer whatever the name, so the test can change the answer in the
  // middle of a talk.
  m_Script.Run(
      "NPC = { Elder = { ViewDistance = 10, Enabled = true, Animation = { Action = {}, Talk = {} } } }"
      "offer = true function Dialog:IsActive(name) return offer end "
      "elderEntry = { 'Elder', {0, 0, 0}, 0, '' }");
  auto elder = std::make_unique<CNpc>(nScript::Table("elderEntry"), nullptr, nullptr);
  // The person keeps the answer it got while offer was true, which is why the change below does
  // not show at once.
  EXPECT_TRUE(elder->HasDialog());
  m_pTalker->SetNpc(elder.get());
  Open("Talker:Speech(Elder, 'Thank you.', 0, 'elder')");
  m_Script.Run("offer = false Talker:End()");
  EXPECT_TRUE(elder->HasDialog()) << "asked when the bars are gone";
  Slide();
  // The slide's last frames close the talk, and only then is the person asked again and dropped by
  // the talker.
  EXPECT_FALSE(elder->HasDialog());
  EXPECT_EQ(m_pTalker->GetNpc(), nullptr);
  // A person that dies during a talk is forgotten at once.
  m_pTalker->SetNpc(elder.get());
  // No talk needs to be closed for this: the person's end alone clears the talker's pointer.
  elder.reset();
  EXPECT_EQ(m_pTalker->GetNpc(), nullptr);
  KillSingleton<NPCCollector>();
}
