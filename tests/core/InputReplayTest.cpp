// Recorded input: the byte form of frames, "input.dat" checked against hostile contents,
// playback of a frame, the end of a replay, and a recording of injected system events
// played back frame for frame.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "core/ProcessGlobals.h"
#include "platform/Counter.h"
#include "platform/EventInjection.h"
#include "tests/core/FakeDirectInput.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/platform/WindowFixture.h"

namespace {

// Frame bytes written by hand, field by field.
struct FrameBytes {
  // Grows in call order, and nothing checks a count against what follows it, so a frame may
  // announce more entries than it holds.
  std::string bytes;

  // Keeps the low eight bits of v. Returning the object lets a frame be written as one chain of
  // calls.
  FrameBytes& U8(unsigned v) {
    bytes += static_cast<char>(v);
    return *this;
  }
  // Takes the bit pattern apart with shifts, lowest byte first, so the result does not depend on
  // the machine's byte order: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
  FrameBytes& F32(float v) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) U8((bits >> (8 * i)) & 0xFF);
    return *this;
  }
  FrameBytes& Motion(float dx, float dy, float wheel) { return F32(dx).F32(dy).F32(wheel); }
  // A frame without held keys, events or motion.
  FrameBytes& Empty() { return U8(0).U8(0).U8(0).Motion(0, 0, 0); }
};

// Puts a four-byte length, lowest byte first, before the frames. It counts the bytes after itself,
// not the frames: one empty frame of 15 bytes gives 0F 00 00 00 and a file of 19 bytes.
std::string ReplayFile(const std::string& frames) {
  std::string file;
  const auto n = static_cast<std::uint32_t>(frames.size());
  for (int i = 0; i < 4; ++i) file += static_cast<char>((n >> (8 * i)) & 0xFF);
  return file + frames;
}

// Builds a correct file and then overwrites its four length bytes with n. The frames stay as they
// are, so the declared length can disagree with the bytes present.
std::string WithLength(std::uint32_t n, const std::string& frames) {
  std::string file = ReplayFile(frames);
  for (int i = 0; i < 4; ++i) file[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return file;
}

// Writes event lists longer than is handy by hand: 65 copies of a key and down byte are 130 bytes.
// The pairs passed in hold no zero byte, so their conversion from a literal loses nothing.
std::string Repeat(unsigned count, const std::string& pair) {
  std::string out;
  for (unsigned i = 0; i < count; ++i) out += pair;
  return out;
}

struct HostileCase {
  const char* name;
  std::string file;
  const char* fault;  // part of the error; null: the file is accepted
  // Compared only when the file is accepted; for a refused file the value is not looked at.
  std::size_t frames;
};

// Each name becomes part of a test name, so it must be unique and made of letters and digits. The
// event limits are tested from both sides for keys: 64 are accepted and 65 refused. HeldPairsCut
// announces five pairs but holds one, and BytesAfterTheFrames declares 15 bytes where 16 follow.
std::vector<HostileCase> HostileCases() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One held key, one key event, one button event and motion: 3 + 3 + 2 + 12 = 20 bytes. In
  // SecondFrameCut the second frame therefore starts at file offset 4 + 20 = 24, the offset its
  // error names, although the bytes run out nine later.
  const std::string oneFrame = FrameBytes().U8(1).U8(57).U8(0xB9).U8(1).U8(57).U8(1).U8(1).U8(0).Motion(1, 2, 3).bytes;
  return {
      {"NoLength", "", "нет длины", 0},
      {"ShortLength", std::string("\x01\x00\x00", 3), "нет длины", 0},
      {"NoFrames", ReplayFile(""), nullptr, 0},
      {"OneFrame", ReplayFile(oneFrame), nullptr, 1},
      {"TwoFrames", ReplayFile(oneFrame + FrameBytes().Empty().bytes), nullptr, 2},
      {"LengthPastTheEnd", WithLength(100, FrameBytes().Empty().bytes), "длина записи 100", 0},
      {"HugeLength", WithLength(0xFFFFFFFFu, FrameBytes().Empty().bytes), "длина записи 4294967295", 0},
      {"BytesAfterTheFrames", WithLength(15, FrameBytes().Empty().U8(0).bytes), "длина записи 15", 0},
      {"HeldPairsCut", ReplayFile(FrameBytes().U8(5).U8(57).U8(0x80).bytes), "кадр обрезан", 0},
      {"KeyCountCut", ReplayFile(FrameBytes().U8(0).bytes), "кадр обрезан", 0},
      {"TooManyKeyEvents", ReplayFile(FrameBytes().U8(0).U8(65).bytes + Repeat(65, "\x39\x01") + FrameBytes().U8(0).Motion(0, 0, 0).bytes),
       "событий клавиш больше 64", 0},
      {"AllKeyEvents", ReplayFile(FrameBytes().U8(0).U8(64).bytes + Repeat(64, "\x39\x01") + FrameBytes().U8(0).Motion(0, 0, 0).bytes),
       nullptr, 1},
      {"TooManyButtonEvents", ReplayFile(FrameBytes().U8(0).U8(0).U8(65).bytes + std::string(65, '\0') + FrameBytes().Motion(0, 0, 0).bytes),
       "событий кнопок мыши больше 64", 0},
      {"UnknownButton", ReplayFile(FrameBytes().U8(0).U8(0).U8(1).U8(7).Motion(0, 0, 0).bytes), "неизвестное событие", 0},
      {"MotionCut", ReplayFile(FrameBytes().U8(0).U8(0).U8(0).F32(1).bytes), "кадр обрезан", 0},
      {"NaNMotion", ReplayFile(FrameBytes().U8(0).U8(0).U8(0).Motion(0, nan, 0).bytes), "не число", 0},
      {"InfiniteWheel", ReplayFile(FrameBytes().U8(0).U8(0).U8(0).Motion(0, 0, -inf).bytes), "не число", 0},
      {"SecondFrameCut", ReplayFile(oneFrame + oneFrame.substr(0, 9)), "кадр обрезан (смещение 24)", 0},
  };
}

// GoogleTest finds this overload through the argument's type and prints the case name instead of a
// dump of the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class ReplayFileTest : public testing::TestWithParam<HostileCase> {};

// The null fault decides which half of the checks runs. A refusal is checked by searching for part
// of the message, so the parser may add details such as an offset around it.
TEST_P(ReplayFileTest, ParseAcceptsOnlyWholeFrames) {
  const HostileCase& c = GetParam();
  std::vector<CInputFrame> frames;
  std::string error;
  const bool ok = CInputFrame::ParseReplay(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size(),
                                           &frames, error);
  if (c.fault == nullptr) {
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(frames.size(), c.frames);
  } else {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, ReplayFileTest, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// Goes both ways: the bytes are read into a frame, and the frame is written back and compared with
// them. The 22 bytes are one held pair, two key events, one button and the motion, and Read must
// move offset past exactly those.
TEST(InputFrameTest, ReadGivesWhatWasStored) {
  const std::string bytes =
      FrameBytes().U8(1).U8(57).U8(0xB9).U8(2).U8(30).U8(5).U8(30).U8(0).U8(1).U8(3).Motion(1.5f, -2, 240).bytes;
  CInputFrame frame;
  std::size_t offset = 0;
  // Read reports success with a null pointer, hence the comparison with nullptr.
  ASSERT_EQ(CInputFrame::Read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), offset, frame), nullptr);
  EXPECT_EQ(offset, bytes.size());
  ASSERT_EQ(frame.m_Held.size(), 1u);
  EXPECT_EQ(frame.m_Held[0].key, 57);
  EXPECT_EQ(frame.m_Held[0].state, 0xB9);
  ASSERT_EQ(frame.m_Keys.size(), 2u);
  EXPECT_EQ(frame.m_Keys[0].isDown, 1);  // any byte other than 0 is down
  EXPECT_EQ(frame.m_Keys[1].isDown, 0);
  EXPECT_EQ(frame.m_Buttons, (std::vector<NInput::E_BC_TYPE>{NInput::BC_RIGHT_UP}));
  EXPECT_FLOAT_EQ(frame.m_fDX, 1.5f);
  EXPECT_FLOAT_EQ(frame.m_fWheel, 240.0f);

  // Write is given no buffer length, so GetByteSize must supply the room first. The comparison
  // below also proves that size, since a longer or shorter string would differ.
  std::string written(frame.GetByteSize(), '\0');
  frame.Write(reinterpret_cast<std::uint8_t*>(written.data()));
  std::string expected = bytes;
  // Index 5 follows the held count, the held pair, the key count and the first key code.
  expected[5] = 1;  // the down byte 5 reads as 1
  EXPECT_EQ(written, expected);
}

// Playback through "input.dat" in the resource archive, over stand-in devices.
class PlaybackTest : public testing::Test {
 protected:
  // The input is destroyed here by hand because as a member it would live on until after TearDown,
  // and so outlast the CConfig singleton.
  void TearDown() override {
    m_pInput.reset();
    KillSingleton<CConfig>();
  }

  // The archive must be written and mounted before the input is started, because starting playback
  // is what looks for "input.dat".
  void Play(const std::string& file) {
    m_Env.WriteArchive(0, CArchiveFixture().Add("input.dat", file).Build());
    m_Env.Mount();
    StartPlayback();
  }

  // Starts playback without touching the archive, so a test can mount one that lacks the
  // recording. The fixture does not delete the fake it hands to Init; it only keeps the keyboard
  // pointer for queuing keys.
  void StartPlayback() {
    m_pInput = std::make_unique<CInput>();
    auto* fake = new FakeDirectInput;
    m_pKeyboard = fake->m_pKeyboard;
    m_pInput->Init(IM_PLAYBACK, fake);
  }

  CFileSystemEnv m_Env;
  std::unique_ptr<CInput> m_pInput;
  FakeInputDevice* m_pKeyboard = nullptr;
};

// Counts raised key events, to show that playback fills the lists without raising the global ones.
struct KeyCounter {
  int raised = 0;
  void On(evKeyInfo& /*info*/) { ++raised; }
};

TEST_F(PlaybackTest, AFrameSetsStateListsAndMotionOnly) {
  Play(ReplayFile(FrameBytes().U8(1).U8(57).U8(0xB9).U8(1).U8(57).U8(1).U8(1).U8(0).Motion(4, 5, 6).bytes +
                  FrameBytes().Empty().bytes));
  KeyCounter counter;
  g_evKeyDown.Subscribe(&counter, &KeyCounter::On);
  // Set beforehand so that a change by the replay would show: the frame holds key 57 down, yet its
  // flag must stay KF_UP.
  m_pInput->m_KeyFlags[57] = KF_UP;
  // Key 30 marked as down, 0x80 | 30 = 0x9E. The frame does not list it as held, so playing the
  // frame must clear it.
  m_pInput->m_KeyState[30] = 0x9E;

  m_pInput->Update(1.0f);  // the first update plays a frame at once
  EXPECT_EQ(m_pInput->m_KeyState[57], 0xB9);
  EXPECT_EQ(m_pInput->m_KeyState[30], 0);
  EXPECT_EQ(m_pInput->m_KeyFlags[57], KF_UP);
  ASSERT_EQ(m_pInput->m_Keys.GetCount(), 1u);
  EXPECT_EQ(m_pInput->m_Keys[0].key, 57);
  ASSERT_EQ(m_pInput->m_Buttons.GetCount(), 1u);
  EXPECT_EQ(m_pInput->m_Buttons[0], NInput::BC_LEFT_DOWN);
  // The press is in the list, but the button state is not derived from it during playback.
  EXPECT_FALSE(m_pInput->m_bLeftDown);
  EXPECT_FLOAT_EQ(m_pInput->m_fWheel, 6.0f);
  EXPECT_EQ(counter.raised, 0);
  g_evKeyDown.RemoveListener(&counter, &KeyCounter::On);
}

TEST_F(PlaybackTest, AtTheEndOfTheRecordingInputGoesOnLive) {
  Play(ReplayFile(FrameBytes().Empty().bytes));
  m_pInput->Update(1.0f);
  EXPECT_EQ(m_pInput->m_eMode, IM_PLAYBACK);
  // A full step makes the next frame due. The mode changes on the update that finds no frame, not
  // on the one that played the last.
  m_pInput->Update(FIXED_STEP_MS);  // no frame left
  EXPECT_EQ(m_pInput->m_eMode, IM_LIVE);
  m_pKeyboard->Key(DIK_F1, true);
  // One millisecond is enough for the key to arrive, since live input does not wait for the fixed
  // step.
  m_pInput->Update(1.0f);
  ASSERT_EQ(m_pInput->m_Keys.GetCount(), 1u);
  EXPECT_EQ(m_pInput->m_Keys[0].key, DIK_F1);
}

// A replayed click is timed by its frame's place in the recording, whatever time the updates
// that play it take: presses two frames apart stay two steps apart.
TEST_F(PlaybackTest, ReplayedButtonsAreTimedByTheirFrames) {
  const std::string press = FrameBytes().U8(0).U8(0).U8(1).U8(NInput::BC_LEFT_DOWN).Motion(0, 0, 0).bytes;
  Play(ReplayFile(press + FrameBytes().Empty().bytes + press));
  m_pInput->Update(1.0f);
  // Taken now because the next update replaces the button list that index 0 refers to.
  const DWORD first = m_pInput->GetButtonTime(0);
  for (int i = 0; i < 2; ++i) {
    // Two such pauses add at least 200 ms of real time, far more than two recording steps, so a
    // time taken from the clock would fail the check below.
    Sleep(100);  // a slow frame
    m_pInput->Update(FIXED_STEP_MS);
  }
  ASSERT_EQ(m_pInput->m_Buttons.GetCount(), 1u);
  EXPECT_EQ(m_pInput->GetButtonTime(0) - first, static_cast<DWORD>(2 * FIXED_STEP_MS));
}

// The length of 1000 exceeds the 15 bytes present. Searching backwards from position 0 can match
// only at the start, so the message must begin with the file name.
TEST_F(PlaybackTest, ADamagedFileIsRefusedByName) {
  const std::string text = GameExceptionText([&] { Play(WithLength(1000, FrameBytes().Empty().bytes)); });
  EXPECT_EQ(text.rfind("input.dat - ", 0), 0u) << text;
}

TEST_F(PlaybackTest, AMissingFileIsReportedAndInputRunsLive) {
  // An archive that mounts properly but holds another file, so the only thing absent is the
  // recording.
  m_Env.WriteArchive(0, CArchiveFixture().Add("other.dat", "x").Build());
  m_Env.Mount();
  const auto missing = RecordMissingFiles([&] { StartPlayback(); });
  EXPECT_EQ(missing, (std::vector<std::string>{"input.dat"}));
  EXPECT_EQ(m_pInput->m_eMode, IM_LIVE);
  EXPECT_EQ(m_pInput->GetRecordedSize(), 0u);
}

// What the readers of one frame see.
struct Snapshot {
  std::vector<std::pair<int, int>> held;  // keys whose state has bit 7, with their bytes
  std::vector<std::pair<int, int>> keys;
  std::vector<int> buttons;
  float dx, dy, wheel;

  // Copies everything out of the input, because the next update overwrites its lists. Held keys
  // come out in ascending code order.
  static Snapshot Of(CInput& input) {
    Snapshot s{{}, {}, {}, input.m_fDX, input.m_fDY, input.m_fWheel};
    // Bytes without bit 7 are left out: after a live release the key code stays in the table,
    // while a replayed frame writes 0 there. Comparing whole tables would report a difference
    // between two keys that are both up.
    for (int k = 0; k < 256; ++k)
      if ((input.m_KeyState[k] & 0x80) != 0) s.held.emplace_back(k, input.m_KeyState[k]);
    for (const NInput::ST_KEY_TYPE& e : input.m_Keys) s.keys.emplace_back(e.key, e.isDown);
    for (const NInput::E_BC_TYPE b : input.m_Buttons) s.buttons.push_back(b);
    return s;
  }
  // Compares member by member, the motion without tolerance, because a replay has to give back the
  // very same floats.
  bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* os) {
  *os << "held " << testing::PrintToString(s.held) << " keys " << testing::PrintToString(s.keys) << " buttons "
      << testing::PrintToString(s.buttons) << " motion " << s.dx << "," << s.dy << "," << s.wheel;
}

class RecordReplayTest : public WindowTest {
 protected:
  // Clears the global window handle before the base fixture tears down, so that it does not carry
  // this test's window into the next one.
  void TearDown() override {
    KillSingleton<CConfig>();
    g_hWnd = nullptr;
    WindowTest::TearDown();
  }
  CFileSystemEnv m_Env;
};

// System events injected while recording; the recording written as "input.dat" and played
// back gives every frame the same held keys, events and motion.
TEST_F(RecordReplayTest, ARecordedSessionReplaysIdentically) {
  g_hWnd = hwnd_;
  std::vector<Snapshot> recorded;
  std::string file;
  {
    // The inner block ends the recorder before the player is created. The recording is copied into
    // file first, since GetRecording only gives a pointer.
    CInput recorder;
    recorder.Init(IM_RECORD);
    // One entry per frame, and the checks below refer to them by index. The empty step matters: W
    // and Left Shift must stay held in a frame that brings no event.
    const std::vector<std::function<void()>> steps = {
        [] { InjectKey("W", true); InjectMouseMove(10, 10, 3, -2); },
        [] { InjectKey("Left Shift", true); InjectMouseButton(InjectedButton::Left, true, 10, 10); },
        [] {},
        [] { InjectMouseButton(InjectedButton::Left, false, 10, 10); InjectMouseWheel(-1); InjectKey("W", false); },
        [] { InjectKey("Space", true); InjectKey("Space", false); InjectMouseMove(12, 9, 2, -1); },
        [] { InjectMouseButton(InjectedButton::Right, true, 1, 1); InjectMouseButton(InjectedButton::Left, true, 1, 1); },
        [] { InjectKey("Left Shift", false); InjectMouseButton(InjectedButton::Right, false, 1, 1); },
    };
    for (const auto& step : steps) {
      step();
      // A full step per update makes each one record a frame, so the snapshots and the recorded
      // frames match index for index.
      recorder.Update(FIXED_STEP_MS);
      recorded.push_back(Snapshot::Of(recorder));
    }
    ASSERT_GT(recorder.GetRecordedSize(), 0u);
    // The recording is bare frames; ReplayFile adds the length that playback expects in front.
    file = ReplayFile(std::string(reinterpret_cast<const char*>(recorder.GetRecording()), recorder.GetRecordedSize()));
  }
  // Not a trivial session: keys held across frames, events and motion were all recorded.
  EXPECT_EQ(recorded[1].held, (std::vector<std::pair<int, int>>{{DIK_W, DIK_W | 0x80}, {DIK_LSHIFT, DIK_LSHIFT | 0x80}}));
  // Both events survive although the key is up again at the end of the frame, which the held list
  // alone would not show.
  EXPECT_EQ(recorded[4].keys, (std::vector<std::pair<int, int>>{{DIK_SPACE, 1}, {DIK_SPACE, 0}}));
  EXPECT_EQ(recorded[3].buttons, (std::vector<int>{NInput::BC_LEFT_UP}));
  // One wheel notch towards the user is -120 in Windows units.
  EXPECT_FLOAT_EQ(recorded[3].wheel, -120.0f);
  EXPECT_EQ(recorded[5].buttons, (std::vector<int>{NInput::BC_RIGHT_DOWN}));  // left ignored while right held

  m_Env.WriteArchive(0, CArchiveFixture().Add("input.dat", file).Build());
  m_Env.Mount();
  CInput player;
  player.Init(IM_PLAYBACK);
  InjectKey("Q", true);  // live input does not reach a replay
  for (std::size_t frame = 0; frame < recorded.size(); ++frame) {
    player.Update(FIXED_STEP_MS);
    EXPECT_EQ(Snapshot::Of(player), recorded[frame]) << "frame " << frame;
  }
  // All frames have been played, but the switch to live input would need one more update.
  EXPECT_EQ(player.m_eMode, IM_PLAYBACK);
  // Drops messages left over from the injected events, so that they do not reach a later test.
  ClearMessageQueue();
}

}  // namespace
