// The input over stand-in devices: key events, state and flags, mouse buttons and motion,
// the global events, lost devices, clearing, the fixed-step modes, and key names.
#include "core/Input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "platform/Counter.h"
#include "tests/core/FakeDirectInput.h"

namespace {

// Records which global events were raised, in order, with their payloads.
struct EventLog {
  // One string per raised event. Tests compare the whole list, so a missing, extra or reordered
  // event fails them.
  std::vector<std::string> entries;

  void LeftDown(nEvent::NullInfo&) { entries.push_back("LeftDown"); }
  void LeftUp(nEvent::NullInfo&) { entries.push_back("LeftUp"); }
  void RightDown(nEvent::NullInfo&) { entries.push_back("RightDown"); }
  void RightUp(nEvent::NullInfo&) { entries.push_back("RightUp"); }
  void KeyDown(evKeyInfo& info) { entries.push_back("KeyDown " + std::to_string(info.m_nKey)); }
  void KeyUp(evKeyInfo& info) { entries.push_back("KeyUp " + std::to_string(info.m_nKey)); }
  // The floats are cut to integers to keep the entries short; motion of 8, -4 and wheel -120 reads
  // "Move 8 -4 -120".
  void Move(evMoveInfo& info) {
    entries.push_back("Move " + std::to_string(static_cast<int>(info.m_fDX)) + " " +
                      std::to_string(static_cast<int>(info.m_fDY)) + " " + std::to_string(static_cast<int>(info.m_fDWheel)));
  }

  // The events are global and are given this object's address, so a log must stay where it was
  // built while subscribed.
  EventLog() {
    g_evLeftDown.Subscribe(this, &EventLog::LeftDown);
    g_evLeftUp.Subscribe(this, &EventLog::LeftUp);
    g_evRightDown.Subscribe(this, &EventLog::RightDown);
    g_evRightUp.Subscribe(this, &EventLog::RightUp);
    g_evKeyDown.Subscribe(this, &EventLog::KeyDown);
    g_evKeyUp.Subscribe(this, &EventLog::KeyUp);
    g_evMouseMove.Subscribe(this, &EventLog::Move);
  }
  // Must undo every subscription of the constructor: the events outlive the test and would
  // otherwise call into a destroyed log.
  ~EventLog() {
    g_evLeftDown.RemoveListener(this, &EventLog::LeftDown);
    g_evLeftUp.RemoveListener(this, &EventLog::LeftUp);
    g_evRightDown.RemoveListener(this, &EventLog::RightDown);
    g_evRightUp.RemoveListener(this, &EventLog::RightUp);
    g_evKeyDown.RemoveListener(this, &EventLog::KeyDown);
    g_evKeyUp.RemoveListener(this, &EventLog::KeyUp);
    g_evMouseMove.RemoveListener(this, &EventLog::Move);
  }
};

using Strings = std::vector<std::string>;

class InputTest : public testing::Test {
 protected:
  void SetUp() override { Start(IM_LIVE); }
  // Destroys the input before the CConfig singleton, which the member's own destruction would do
  // too late.
  void TearDown() override {
    m_pInput.reset();
    KillSingleton<CConfig>();
  }

  // Can be called again to change the mode: the assignment destroys the previous input before Init
  // runs on the new one, and both device pointers move to the new fake. Records queued on the
  // earlier devices do not carry over.
  void Start(int mode) {
    m_pInput = std::make_unique<CInput>();
    auto* fake = new FakeDirectInput;
    m_pKeyboard = fake->m_pKeyboard;
    m_pMouse = fake->m_pMouse;
    m_pInput->Init(mode, fake);
  }

  std::vector<NInput::E_BC_TYPE> Buttons() { return {m_pInput->m_Buttons.begin(), m_pInput->m_Buttons.end()}; }
  // Turns the key list into short text, the code followed by + for down or - for up: a tap of
  // Space is "57+", "57-".
  Strings KeyEvents() {
    Strings out;
    for (const NInput::ST_KEY_TYPE& e : m_pInput->m_Keys) out.push_back(std::to_string(e.key) + (e.isDown ? "+" : "-"));
    return out;
  }

  std::unique_ptr<CInput> m_pInput;
  FakeInputDevice* m_pKeyboard = nullptr;
  FakeInputDevice* m_pMouse = nullptr;
  EventLog m_Log;
};

}  // namespace

TEST_F(InputTest, InitReadsTheKeyboardStateAndEnablesBothDevices) {
  // Init has to run on a device prepared beforehand, so the input from SetUp is discarded.
  // m_pKeyboard and m_pMouse still refer to the first fake, which is why this test works through
  // its own.
  m_pInput.reset();
  m_pInput = std::make_unique<CInput>();
  auto* fake = new FakeDirectInput;
  // Must be set before Init, which takes over the device's table as it is. The byte therefore
  // reads 0x80, not the code | 0x80 that a polled press leaves.
  fake->m_pKeyboard->m_State[DIK_SPACE] = 0x80;
  m_pInput->Init(IM_LIVE, fake);
  EXPECT_EQ(m_pInput->m_KeyState[DIK_SPACE], 0x80);
  EXPECT_TRUE(m_pInput->m_bKeyboardEnabled);
  EXPECT_TRUE(m_pInput->m_bMouseEnabled);
  EXPECT_EQ(m_pInput->m_hr, DI_OK);
}

TEST_F(InputTest, WithoutDevicesPollsDoNothing) {
  m_pInput.reset();
  m_pInput = std::make_unique<CInput>();
  // A null device interface leaves both devices disabled, and the update after it must cope with
  // that.
  m_pInput->Init(IM_LIVE, nullptr);
  EXPECT_FALSE(m_pInput->m_bKeyboardEnabled);
  EXPECT_FALSE(m_pInput->m_bMouseEnabled);
  m_pInput->Update(16.0f);
  EXPECT_TRUE(m_pInput->m_Keys.IsEmpty());
}

TEST_F(InputTest, PressAndReleaseInOnePollGiveTwoEventsInOrder) {
  m_pKeyboard->Key(DIK_SPACE, true);
  m_pKeyboard->Key(DIK_SPACE, false);
  m_pInput->Update(16.0f);
  EXPECT_EQ(KeyEvents(), (Strings{"57+", "57-"}));
  EXPECT_EQ(m_Log.entries, (Strings{"KeyDown 57", "KeyUp 57"}));
  // The flag shows the last thing that happened in the poll; the press before it can be seen only
  // in the event list.
  EXPECT_NE(m_pInput->m_KeyFlags[DIK_SPACE] & KF_RELEASED, 0);
  EXPECT_EQ(m_pInput->m_KeyState[DIK_SPACE] & 0x80, 0);
}

// Walks one key through its four flags, one poll each: pressed, held, released, up. Held and up
// come from polls without a new record, so polling twice in a frame would already lose the pressed
// state.
TEST_F(InputTest, KeyStateAndFlagsFollowPressHoldRelease) {
  m_pKeyboard->Key(DIK_W, true);
  m_pInput->PollKeyboard();
  EXPECT_EQ(m_pInput->m_KeyState[DIK_W], DIK_W | 0x80);
  EXPECT_EQ(m_pInput->m_KeyFlags[DIK_W], KF_PRESSED);
  m_pInput->PollKeyboard();
  EXPECT_EQ(m_pInput->m_KeyFlags[DIK_W], KF_HELD);
  EXPECT_TRUE(m_pInput->m_Keys.IsEmpty());
  m_pKeyboard->Key(DIK_W, false);
  m_pInput->PollKeyboard();
  // A release clears only bit 7: the byte goes from 0x91 to 0x11, the code of W. Testing the byte
  // for non-zero would still find the key down.
  EXPECT_EQ(m_pInput->m_KeyState[DIK_W], DIK_W);
  EXPECT_EQ(m_pInput->m_KeyFlags[DIK_W], KF_RELEASED);
  m_pInput->PollKeyboard();
  EXPECT_EQ(m_pInput->m_KeyFlags[DIK_W], KF_UP);
}

TEST_F(InputTest, RecordsThatAreNotKeyCodesAreSkipped) {
  // Offset 511 lies outside the 256 key codes. The valid record behind it must still be read, so
  // skipping may not end the loop.
  m_pKeyboard->m_Pending.push_back({0x1FF, 0x80, 0, 0});
  m_pKeyboard->Key(DIK_A, true);
  m_pInput->PollKeyboard();
  EXPECT_EQ(KeyEvents(), (Strings{"30+"}));
}

struct ButtonCase {
  const char* name;
  bool editor;
  // What the list holds after the second poll only, so the earlier right press is not part of it.
  std::vector<NInput::E_BC_TYPE> buttons;
  Strings events;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

// Takes the devices and the log from InputTest and adds the case as a parameter.
class InputButtonTest : public InputTest, public testing::WithParamInterface<ButtonCase> {};

// The right button is held, then the left one is pressed and released.
TEST_P(InputButtonTest, LeftPressWhileRightHeld) {
  const ButtonCase& c = GetParam();
  // Decides whether a left press counts while the right button is held.
  m_pInput->m_bEditorEnabled = c.editor;
  m_pMouse->Mouse(DIMOFS_BUTTON1, 0x80);
  m_pInput->PollMouse();
  // Forgets the event of the right press, so only what the left button causes is compared.
  m_Log.entries.clear();
  m_pMouse->Mouse(DIMOFS_BUTTON0, 0x80);
  m_pMouse->Mouse(DIMOFS_BUTTON0, 0);
  m_pInput->PollMouse();
  // In the game case the press is dropped but its release is still reported, so a reader can meet
  // a release with no press before it.
  EXPECT_EQ(Buttons(), c.buttons);
  EXPECT_EQ(m_Log.entries, c.events);
  EXPECT_TRUE(m_pInput->m_bRightDown);
  EXPECT_FALSE(m_pInput->m_bLeftDown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputButtonTest,
    testing::Values(ButtonCase{"Game", false, {NInput::BC_LEFT_UP}, {"LeftUp"}},
                    ButtonCase{"Editor", true, {NInput::BC_LEFT_DOWN, NInput::BC_LEFT_UP}, {"LeftDown", "LeftUp"}}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST_F(InputTest, MotionRecordsOfOnePollRaiseOneMoveWithTheirSums) {
  // The two x records add up to 3 + 5 = 8, with the y record between them, and the vertical and
  // wheel motion join the same event.
  m_pMouse->Mouse(DIMOFS_X, 3);
  m_pMouse->Mouse(DIMOFS_Y, -4);
  m_pMouse->Mouse(DIMOFS_X, 5);
  m_pMouse->Mouse(DIMOFS_Z, -120);
  m_pMouse->Mouse(DIMOFS_BUTTON3, 0x80);  // the fourth button is not used
  m_pInput->PollMouse();
  EXPECT_EQ(m_Log.entries, (Strings{"Move 8 -4 -120"}));
  EXPECT_FLOAT_EQ(m_pInput->GetMouseDX(), 8.0f);
  EXPECT_FLOAT_EQ(m_pInput->GetMouseDY(), -4.0f);
  EXPECT_TRUE(m_pInput->IsMouseMoved());
  // The fourth button's record leaves no entry, not even an empty one.
  EXPECT_TRUE(Buttons().empty());

  m_pInput->PollMouse();  // nothing new: no move, motion zero
  EXPECT_EQ(m_Log.entries.size(), 1u);
  EXPECT_FALSE(m_pInput->IsMouseMoved());
  EXPECT_FLOAT_EQ(m_pInput->m_fWheel, 0.0f);
}

// What arrives between two polls is split where a button and motion meet: a click is seen
// before the motion after it, and a drag's last motion before the release that ends it.
struct SplitCase {
  const char* name;
  std::vector<std::pair<DWORD, int>> records;
  // Also sets how many polls the test makes. " held" is added while the left button is down after
  // the poll.
  std::vector<std::string> polls;  // per poll: the button events, then the x motion
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// Takes its devices from InputTest and one sequence of records per case.
class InputSplitTest : public InputTest, public testing::WithParamInterface<SplitCase> {};

TEST_P(InputSplitTest, EachPollTakesTheRecordsUpToWhereAButtonAndMotionMeet) {
  // Everything is queued before the first poll, as after a slow frame, so any division comes from
  // the input itself.
  for (const auto& [offset, data] : GetParam().records) m_pMouse->Mouse(offset, data);
  std::vector<std::string> polls;
  for (std::size_t i = 0; i < GetParam().polls.size(); ++i) {
    m_pInput->PollMouse();
    std::string poll;
    // Whatever is not a left press is written as "up", which is enough because the cases use the
    // left button alone.
    for (NInput::E_BC_TYPE button : Buttons()) poll += button == NInput::BC_LEFT_DOWN ? "down " : "up ";
    polls.push_back(poll + "x" + std::to_string(static_cast<int>(m_pInput->GetMouseDX())) +
                    (m_pInput->m_bLeftDown ? " held" : ""));
  }
  EXPECT_EQ(polls, GetParam().polls);
}

// In Drag the first poll stops after the press, the second gathers 5 + 7 = 12 and stops before the
// release, and the third takes the release. Motion followed by a press stays in one poll, as
// MotionThenClick shows, but motion followed directly by a release is divided.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputSplitTest,
    testing::Values(
        SplitCase{"QuickClick", {{DIMOFS_BUTTON0, 0x80}, {DIMOFS_BUTTON0, 0}}, {"down up x0"}},
        SplitCase{"MotionThenClick", {{DIMOFS_X, 5}, {DIMOFS_BUTTON0, 0x80}, {DIMOFS_BUTTON0, 0}}, {"down up x5"}},
        SplitCase{"ClickThenMotion", {{DIMOFS_BUTTON0, 0x80}, {DIMOFS_BUTTON0, 0}, {DIMOFS_X, 5}}, {"down up x0", "x5"}},
        SplitCase{"Drag",
                  {{DIMOFS_BUTTON0, 0x80}, {DIMOFS_X, 5}, {DIMOFS_X, 7}, {DIMOFS_BUTTON0, 0}},
                  {"down x0 held", "x12 held", "up x0"}},
        SplitCase{"HeldThenMotionAndRelease", {{DIMOFS_X, 9}, {DIMOFS_BUTTON0, 0}}, {"x9", "up x0"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Each button event keeps the time its record says it happened, however late the poll; an
// event a caller puts into the list itself happened at the time it is asked about.
TEST_F(InputTest, ButtonEventsKeepTheTimeTheyHappened) {
  // The last argument is the time stamp of the record. Uneven gaps make a mixed-up order visible.
  m_pMouse->Mouse(DIMOFS_BUTTON0, 0x80, 1000);
  m_pMouse->Mouse(DIMOFS_BUTTON0, 0, 1050);
  m_pMouse->Mouse(DIMOFS_BUTTON1, 0x80, 1120);
  m_pMouse->Mouse(DIMOFS_BUTTON1, 0, 1130);
  m_pInput->PollMouse();
  ASSERT_EQ(Buttons(), (std::vector<NInput::E_BC_TYPE>{NInput::BC_LEFT_DOWN, NInput::BC_LEFT_UP, NInput::BC_RIGHT_DOWN,
                                                       NInput::BC_RIGHT_UP}));
  std::vector<DWORD> times;
  for (std::size_t i = 0; i < 4; ++i) times.push_back(m_pInput->GetButtonTime(i));
  EXPECT_EQ(times, (std::vector<DWORD>{1000, 1050, 1120, 1130}));

  // An empty poll clears the list, so the event pushed next has index 0.
  m_pInput->PollMouse();
  // Put in without a device record, so there is no stored time, and the answer must fall between
  // the two clock readings around the call.
  m_pInput->m_Buttons.Push(NInput::BC_LEFT_DOWN);
  const DWORD before = GetTickCount();
  const DWORD time = m_pInput->GetButtonTime(0);
  EXPECT_GE(time, before);
  EXPECT_LE(time, GetTickCount());
}

TEST_F(InputTest, LostKeyboardIsAcquiredAgainAndReadsEmpty) {
  m_pKeyboard->Key(DIK_A, true);
  m_pInput->PollKeyboard();
  m_pKeyboard->Key(DIK_B, true);
  // The next read fails once; the record of B stays queued behind it.
  m_pKeyboard->m_ReadResults = {DIERR_INPUTLOST};
  // Two failed attempts and then a success account for the three acquisitions counted below, all
  // within one poll.
  m_pKeyboard->m_AcquireResults = {DIERR_INPUTLOST, DIERR_INPUTLOST, DI_OK};
  const int before = m_pKeyboard->m_nAcquires;
  m_pInput->PollKeyboard();
  EXPECT_EQ(m_pKeyboard->m_nAcquires - before, 3);
  EXPECT_EQ(m_pInput->m_hr, DI_OK);
  EXPECT_TRUE(m_pInput->m_Keys.IsEmpty());
  // A was down before the loss, and its state is cleared because a release could have been missed
  // meanwhile.
  EXPECT_EQ(m_pInput->m_KeyState[DIK_A], 0);
  m_pInput->PollKeyboard();  // acquired again: the waiting record arrives
  EXPECT_EQ(KeyEvents(), (Strings{"48+"}));
}

TEST_F(InputTest, ADeviceThatStaysLostDoesNotHangThePoll) {
  m_pKeyboard->m_ReadResults = {DIERR_INPUTLOST};
  // Far more losses than the poll may try, so only its own limit can end the loop.
  m_pKeyboard->m_AcquireResults.assign(1000, DIERR_INPUTLOST);
  m_pInput->PollKeyboard();
  // The count includes the acquisition made by Init, which is taken off.
  EXPECT_EQ(m_pKeyboard->m_nAcquires - 1, CInput::MAX_REACQUIRE);  // 1: at Init
  EXPECT_EQ(m_pInput->m_hr, DIERR_INPUTLOST);
}

// The last device result is shared: a mouse that could not be acquired again sends the
// next keyboard poll down its failure path, though the keyboard read itself worked.
TEST_F(InputTest, FailedMouseAcquisitionFailsTheNextKeyboardPoll) {
  m_pInput->Update(16.0f);
  m_pMouse->Mouse(DIMOFS_X, 7);
  m_pMouse->m_ReadResults = {DIERR_INPUTLOST};
  // This result is not a loss, and the poll gives up with it instead of trying on.
  m_pMouse->m_AcquireResults = {DIERR_OTHERAPPHASPRIO};
  m_pInput->PollMouse();
  EXPECT_EQ(m_pInput->m_hr, DIERR_OTHERAPPHASPRIO);
  // The queued motion of 7 is not delivered by the failed poll.
  EXPECT_FLOAT_EQ(m_pInput->m_fDX, 0.0f);

  m_pKeyboard->Key(DIK_C, true);
  const int before = m_pKeyboard->m_nAcquires;
  m_pInput->PollKeyboard();
  // The one acquisition is the failure path at work; it succeeds, which puts the shared result
  // back to DI_OK.
  EXPECT_EQ(m_pKeyboard->m_nAcquires - before, 1);
  // The press of C does not show in this poll, although its read reported no failure.
  EXPECT_TRUE(m_pInput->m_Keys.IsEmpty());
  EXPECT_TRUE(m_Log.entries.empty());
  EXPECT_EQ(m_pInput->m_hr, DI_OK);
}

TEST_F(InputTest, ResetKeepsTheCountsButEmptiesTheEvents) {
  m_pKeyboard->Key(DIK_Q, true);
  m_pKeyboard->Key(DIK_E, true);
  m_pMouse->Mouse(DIMOFS_BUTTON0, 0x80);
  m_pMouse->Mouse(DIMOFS_BUTTON2, 0x80);
  m_pInput->Update(16.0f);
  // Readers that loop up to the count still run twice over each list, but find key 0 and BC_NONE
  // instead of the real entries.
  m_pInput->Reset();
  EXPECT_EQ(KeyEvents(), (Strings{"0+", "0+"}));
  EXPECT_EQ(Buttons(), (std::vector<NInput::E_BC_TYPE>{NInput::BC_NONE, NInput::BC_NONE}));
  EXPECT_EQ(m_pInput->m_KeyState[DIK_Q], 0);
  EXPECT_FALSE(m_pInput->m_bLeftDown);
  EXPECT_FALSE(m_pInput->m_bMiddleDown);
}

// Record mode runs one frame on the first update, then whenever 1000/30 ms have gathered;
// the updates between leave the lists empty and the motion zero.
TEST_F(InputTest, RecordingRunsAtTheFixedStep) {
  Start(IM_RECORD);
  std::vector<int> recordedAt;
  for (int update = 1; update <= 8; ++update) {
    // Alternates press and release so that every update brings a new key record; an empty list
    // then means the update did not poll.
    m_pKeyboard->Key(DIK_R, update % 2 == 1);
    m_pMouse->Mouse(DIMOFS_Y, 2);
    const std::uint32_t before = m_pInput->GetRecordedSize();
    m_pInput->Update(10.0f);
    // Growth of the recording is the sign that this update ran a frame.
    if (m_pInput->GetRecordedSize() != before) {
      recordedAt.push_back(update);
      EXPECT_FALSE(m_pInput->m_Keys.IsEmpty()) << update;
    } else {
      EXPECT_TRUE(m_pInput->m_Keys.IsEmpty()) << update;
      EXPECT_TRUE(m_pInput->m_Buttons.IsEmpty()) << update;
      EXPECT_FLOAT_EQ(m_pInput->m_fDY, 0.0f) << update;
    }
  }
  // The first update's 10 ms already count: 10, 20, 30, 40 passes 33.3 at update 4. The 6.7 ms
  // left over are kept and give 16.7, 26.7, 36.7 at update 7.
  EXPECT_EQ(recordedAt, (std::vector<int>{1, 4, 7}));
}

// A recording ends with the last frame that fits into its buffer; later frames are not
// appended, so what was recorded stays a whole, replayable run.
TEST_F(InputTest, RecordingStopsWhenTheBufferIsFull) {
  Start(IM_RECORD);
  // Three zero counts of one byte each and three floats of four bytes: 3 + 12.
  constexpr std::uint32_t kMinimalFrame = 15;
  // Integer division drops the remainder, which is too small for another whole frame.
  const std::uint32_t fitting = CInput::RECORD_CAPACITY / kMinimalFrame;
  // Calls RecordFrame directly, without polling, so every frame is empty and of minimal size. The
  // ten extra calls must leave the size alone.
  for (std::uint32_t i = 0; i < fitting + 10; ++i) m_pInput->RecordFrame();
  EXPECT_EQ(m_pInput->GetRecordedSize(), fitting * kMinimalFrame);
  EXPECT_TRUE(m_pInput->m_bRecordFull);
}

TEST_F(InputTest, KeyNames) {
  EXPECT_EQ(CInput::KeyNameToCode("space"), 57);
  EXPECT_EQ(CInput::KeyNameToCode("SpAcE"), 57);
  EXPECT_EQ(CInput::KeyNameToCode("numpadenter"), 156);
  // The plain names of the modifier keys have codes of their own, and such a code has no display
  // name, as 243 shows below.
  EXPECT_EQ(CInput::KeyNameToCode("shift"), 243);
  EXPECT_EQ(CInput::KeyNameToCode("ctrl"), 244);
  EXPECT_EQ(CInput::KeyNameToCode("alt"), 245);
  EXPECT_EQ(CInput::KeyNameToCode("\\"), 43);
  // 255 is the answer for a name that is not known, the empty one included.
  EXPECT_EQ(CInput::KeyNameToCode("nokey"), 255);
  EXPECT_EQ(CInput::KeyNameToCode(""), 255);
  // 0x139 has the low byte 0x39 = 57, so the bit above it does not stop the name from being found.
  EXPECT_EQ(CInput::KeyCodeToName(0x139), "Space");
  EXPECT_EQ(CInput::KeyCodeToName(0), "");
  EXPECT_EQ(CInput::KeyCodeToName(243), "");

  // Every display name leads back to its code; 104 keys have one.
  int named = 0;
  for (unsigned code = 0; code < 256; ++code) {
    const std::string name = CInput::KeyCodeToName(code);
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(CInput::KeyNameToCode(name), code) << name;
  }
  // The loop skips codes without a name, so an empty table would pass it; the count rules that
  // out.
  EXPECT_EQ(named, 104);
}
