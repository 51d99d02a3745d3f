// The keyboard and mouse devices over injected system events: key codes of every key,
// buffered records and their order, motion merged per axis, the message queue keeping its
// messages, focus loss, overflow and the set-up calls.
#include "platform/DirectInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Counter.h"
#include "platform/EventInjection.h"
#include "platform/Platform.h"
#include "tests/platform/WindowFixture.h"

namespace {

// A reduced view of DIDEVICEOBJECTDATA that keeps only the offset and the data, so an expected
// list can be compared with ==. The time stamp and sequence number are dropped, and tests that
// need them call GetDeviceData themselves.
struct Record {
  DWORD ofs;
  LONG data;
  bool operator==(const Record&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Record
// for failures to show values rather than raw bytes.
void PrintTo(const Record& r, std::ostream* os) { *os << "{" << r.ofs << ", " << r.data << "}"; }

using Records = std::vector<Record>;

class DirectInputTest : public WindowTest {
 protected:
  // The base set-up comes first because Make passes hwnd_ to SetCooperativeLevel. If the ASSERT
  // fails, the devices stay null and TearDown still runs, hence its null checks.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_EQ(DirectInput8Create(GetModuleHandle(), DIRECTINPUT_VERSION, IID_IDirectInput8A, &m_pDI, nullptr), DI_OK);
    m_pKeyboard = Make(GUID_SysKeyboard, c_dfDIKeyboard, 64);
    m_pMouse = Make(GUID_SysMouse, c_dfDIMouse, 64);
  }

  // Goes in the reverse order of SetUp: devices, then the interface that made them, then the
  // window they are bound to.
  void TearDown() override {
    for (IDirectInputDevice8* device : {m_pKeyboard, m_pMouse})
      if (device != nullptr) device->Release();
    if (m_pDI != nullptr) m_pDI->Release();
    WindowTest::TearDown();
  }

  // Returns an acquired device whose reference the caller must release. The order matters: Acquire
  // is refused without a data format, and the buffer size can't be changed once the device is
  // acquired.
  IDirectInputDevice8* Make(const GUID& kind, const DIDATAFORMAT& format, DWORD bufferSize,
                            DWORD level = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) {
    IDirectInputDevice8* device = nullptr;
    EXPECT_EQ(m_pDI->CreateDevice(kind, &device, nullptr), DI_OK);
    EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
    EXPECT_EQ(device->SetCooperativeLevel(hwnd_, level), DI_OK);
    // The zero object with DIPH_DEVICE addresses the device as a whole. The last value is the
    // buffer's capacity in records, not bytes.
    DIPROPDWORD buffer{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, bufferSize};
    EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph), DI_OK);
    EXPECT_EQ(device->Acquire(), DI_OK);
    return device;
  }

  // Reads every waiting record; result receives the read's result.
  static Records Read(IDirectInputDevice8* device, HRESULT* result = nullptr, DWORD max = 64) {
    // The array holds 64 records, so max must not go above 64.
    DIDEVICEOBJECTDATA data[64];
    // Goes in as the room available and comes back as the number of records delivered. The tests
    // that expect an empty list with an error rely on a failed read setting it to 0, since the
    // loop below runs whatever the result.
    DWORD count = max;
    const HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
    if (result != nullptr) *result = hr;
    Records out;
    // dwData is unsigned, so the cast restores the sign of motion: 0xFFFFFFFE becomes -2.
    for (DWORD i = 0; i < count; ++i) out.push_back({data[i].dwOfs, static_cast<LONG>(data[i].dwData)});
    return out;
  }

  IDirectInput8* m_pDI = nullptr;
  IDirectInputDevice8* m_pKeyboard = nullptr;
  IDirectInputDevice8* m_pMouse = nullptr;
};

// The code serves twice: as the index into the 256-byte keyboard state and as the offset in a
// buffered record.
struct KeyCase {
  const char* sdlName;
  int code;
};

// Every key the input names, by its SDL name, with its code written out as a number.
constexpr KeyCase kKeys[] = {
    {"Escape", 1}, {"1", 2}, {"2", 3}, {"3", 4}, {"4", 5}, {"5", 6}, {"6", 7}, {"7", 8}, {"8", 9}, {"9", 10},
    {"0", 11}, {"-", 12}, {"=", 13}, {"Backspace", 14}, {"Tab", 15}, {"Q", 16}, {"W", 17}, {"E", 18},
    {"R", 19}, {"T", 20}, {"Y", 21}, {"U", 22}, {"I", 23}, {"O", 24}, {"P", 25}, {"[", 26}, {"]", 27},
    {"Return", 28}, {"Left Ctrl", 29}, {"A", 30}, {"S", 31}, {"D", 32}, {"F", 33}, {"G", 34}, {"H", 35},
    {"J", 36}, {"K", 37}, {"L", 38}, {";", 39}, {"'", 40}, {"`", 41}, {"Left Shift", 42}, {"\\", 43},
    {"Z", 44}, {"X", 45}, {"C", 46}, {"V", 47}, {"B", 48}, {"N", 49}, {"M", 50}, {",", 51}, {".", 52},
    {"/", 53}, {"Right Shift", 54}, {"Keypad *", 55}, {"Left Alt", 56}, {"Space", 57}, {"CapsLock", 58},
    {"F1", 59}, {"F2", 60}, {"F3", 61}, {"F4", 62}, {"F5", 63}, {"F6", 64}, {"F7", 65}, {"F8", 66},
    {"F9", 67}, {"F10", 68}, {"Numlock", 69}, {"ScrollLock", 70}, {"Keypad 7", 71}, {"Keypad 8", 72},
    {"Keypad 9", 73}, {"Keypad -", 74}, {"Keypad 4", 75}, {"Keypad 5", 76}, {"Keypad 6", 77},
    {"Keypad +", 78}, {"Keypad 1", 79}, {"Keypad 2", 80}, {"Keypad 3", 81}, {"Keypad 0", 82},
    {"Keypad .", 83}, {"F11", 87}, {"F12", 88}, {"Keypad Enter", 156}, {"Right Ctrl", 157},
    {"Keypad /", 181}, {"PrintScreen", 183}, {"Right Alt", 184}, {"Pause", 197}, {"Home", 199},
    {"Up", 200}, {"PageUp", 201}, {"Left", 203}, {"Right", 205}, {"End", 207}, {"Down", 208},
    {"PageDown", 209}, {"Insert", 210}, {"Delete", 211}, {"Left GUI", 219}, {"Right GUI", 220},
    {"Application", 221},
};

}  // namespace

// Each round drains the buffer and leaves its key up, so the next key starts clean and a wrong
// code can't be hidden by leftovers.
TEST_F(DirectInputTest, EveryKeyHasItsCode) {
  for (const KeyCase& key : kKeys) {
    ASSERT_TRUE(InjectKey(key.sdlName, true)) << key.sdlName;
    BYTE state[256] = {};
    ASSERT_EQ(m_pKeyboard->GetDeviceState(sizeof(state), state), DI_OK);
    EXPECT_EQ(state[key.code], 0x80) << key.sdlName;
    ASSERT_TRUE(InjectKey(key.sdlName, false));
    // Both records are still waiting here, which also shows that GetDeviceState takes nothing from
    // the buffer.
    EXPECT_EQ(Read(m_pKeyboard), (Records{{static_cast<DWORD>(key.code), 0x80}, {static_cast<DWORD>(key.code), 0}}))
        << key.sdlName;
    ASSERT_EQ(m_pKeyboard->GetDeviceState(sizeof(state), state), DI_OK);
    EXPECT_EQ(state[key.code], 0) << key.sdlName;
  }
}

// The third argument marks a press as a repeat; of the three presses only the first one leaves a
// record.
TEST_F(DirectInputTest, AutoRepeatGivesNoRecords) {
  InjectKey("A", true);
  InjectKey("A", true, true);
  InjectKey("A", true, true);
  EXPECT_EQ(Read(m_pKeyboard), (Records{{DIK_A, 0x80}}));
}

// The devices record what the message queue translates, and the queue keeps every message.
TEST_F(DirectInputTest, MessagesAndRecordsBothArrive) {
  InjectKey("Space", true);
  InjectMouseButton(InjectedButton::Middle, true, 5, 6);
  std::vector<UINT> messages;
  // Here the messages are taken before the device records, and further down the records before the
  // message. Neither reader may use up what the other is due.
  for (const MSG& msg : TakeAll()) messages.push_back(msg.message);
  EXPECT_EQ(messages, (std::vector<UINT>{WM_KEYDOWN, WM_MBUTTONDOWN}));
  EXPECT_EQ(Read(m_pKeyboard), (Records{{DIK_SPACE, 0x80}}));
  EXPECT_EQ(Read(m_pMouse), (Records{{DIMOFS_BUTTON2, 0x80}}));

  InjectKey("Space", false);
  EXPECT_EQ(Read(m_pKeyboard), (Records{{DIK_SPACE, 0}}));
  ASSERT_EQ(TakeAll().size(), 1u);
}

// Motion adds up per axis until a button record closes the run. The first run gives X 3 + 5 = 8
// and Y -2 + 0 = -2; after the left press, X and Y start again at 1. The wheel merges too: 2 - 1 =
// 1 notch, reported as 120.
TEST_F(DirectInputTest, MotionMergesPerAxisBetweenButtonRecords) {
  InjectMouseMove(0, 0, 3, -2);
  InjectMouseMove(0, 0, 5, 0);
  InjectMouseButton(InjectedButton::Left, true, 0, 0);
  InjectMouseMove(0, 0, 1, 1);
  InjectMouseWheel(2);
  InjectMouseWheel(-1);
  // A release with no press before it is still recorded, with data 0.
  InjectMouseButton(InjectedButton::Right, false, 0, 0);
  EXPECT_EQ(Read(m_pMouse), (Records{{DIMOFS_X, 8},
                                     {DIMOFS_Y, -2},
                                     {DIMOFS_BUTTON0, 0x80},
                                     {DIMOFS_X, 1},
                                     {DIMOFS_Y, 1},
                                     {DIMOFS_Z, 120},
                                     {DIMOFS_BUTTON1, 0}}));
  // Motion after a read starts new records.
  InjectMouseMove(0, 0, -4, 0);
  EXPECT_EQ(Read(m_pMouse), (Records{{DIMOFS_X, -4}}));
}

// Both devices draw from one sequence: if the first key record is n, the mouse press is n + 1 and
// the key release n + 2. A reader can therefore restore the order of events across devices.
TEST_F(DirectInputTest, RecordsAreNumberedAcrossDevices) {
  InjectKey("A", true);
  InjectMouseButton(InjectedButton::Left, true, 0, 0);
  InjectKey("A", false);
  DIDEVICEOBJECTDATA keys[2], mouse[1];
  DWORD keyCount = 2, mouseCount = 1;
  ASSERT_EQ(m_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), keys, &keyCount, 0), DI_OK);
  ASSERT_EQ(m_pMouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), mouse, &mouseCount, 0), DI_OK);
  ASSERT_EQ(keyCount, 2u);
  ASSERT_EQ(mouseCount, 1u);
  EXPECT_EQ(mouse[0].dwSequence, keys[0].dwSequence + 1);
  EXPECT_EQ(keys[1].dwSequence, mouse[0].dwSequence + 1);
  EXPECT_LE(keys[0].dwTimeStamp, keys[1].dwTimeStamp);
}

// A record carries the time its event happened, not the time it was read: a slow frame that
// reads two presses late still sees them as far apart as they were made.
TEST_F(DirectInputTest, RecordsKeepTheTimeTheirEventHappened) {
  InjectMouseButton(InjectedButton::Left, true, 0, 0);
  Sleep(120);
  InjectMouseButton(InjectedButton::Left, false, 0, 0);
  // Delays the read. If records were stamped when read, both differences checked below would be
  // close to 0.
  Sleep(200);
  DIDEVICEOBJECTDATA mouse[2];
  DWORD count = 2;
  ASSERT_EQ(m_pMouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), mouse, &count, 0), DI_OK);
  const DWORD readAt = GetTickCount();
  ASSERT_EQ(count, 2u);
  // The bounds are one millisecond under the sleeps, as stamps in whole milliseconds can cut off a
  // fraction. Unsigned subtraction stays right even if the tick count wraps between the two.
  EXPECT_GE(mouse[1].dwTimeStamp - mouse[0].dwTimeStamp, 119u);
  EXPECT_GE(readAt - mouse[1].dwTimeStamp, 199u);
}

TEST_F(DirectInputTest, ReadsTakeTheOldestFirst) {
  for (const char* key : {"A", "S", "D"}) InjectKey(key, true);
  EXPECT_EQ(Read(m_pKeyboard, nullptr, 2), (Records{{DIK_A, 0x80}, {DIK_S, 0x80}}));
  EXPECT_EQ(Read(m_pKeyboard), (Records{{DIK_D, 0x80}}));
}

TEST_F(DirectInputTest, AFullBufferLosesNewerRecordsAndSaysSo) {
  // An acquired device refuses a new buffer size, so it is replaced. Storing the new one in the
  // member lets TearDown release it.
  m_pKeyboard->Release();
  m_pKeyboard = Make(GUID_SysKeyboard, c_dfDIKeyboard, 3);
  for (const char* key : {"A", "S", "D", "F"}) InjectKey(key, true);
  HRESULT hr = DI_OK;
  EXPECT_EQ(Read(m_pKeyboard, &hr), (Records{{DIK_A, 0x80}, {DIK_S, 0x80}, {DIK_D, 0x80}}));
  // The overflow result still comes with the three records that fitted; F is the one lost. It is
  // reported once, and the next read gives DI_OK.
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
  EXPECT_TRUE(Read(m_pKeyboard, &hr).empty());
  EXPECT_EQ(hr, DI_OK);
}

TEST_F(DirectInputTest, FocusLossTakesForegroundDevicesAway) {
  // Made before the key press so that it sees the same events as the foreground keyboard and can
  // be compared with it.
  IDirectInputDevice8* background = Make(GUID_SysKeyboard, c_dfDIKeyboard, 64, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  InjectKey("A", true);
  InjectWindowEvent(InjectedWindowEvent::FocusLost);
  HRESULT hr = DI_OK;
  // The press of A was already waiting, yet it is discarded along with the acquisition.
  EXPECT_TRUE(Read(m_pKeyboard, &hr).empty());
  EXPECT_EQ(hr, DIERR_INPUTLOST);
  EXPECT_TRUE(Read(m_pMouse, &hr).empty());
  EXPECT_EQ(hr, DIERR_INPUTLOST);
  // A refused Acquire leaves the device in the lost state, so the next read reports
  // DIERR_INPUTLOST again.
  EXPECT_EQ(m_pKeyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
  EXPECT_EQ(Read(m_pKeyboard, &hr).size(), 0u);
  EXPECT_EQ(hr, DIERR_INPUTLOST);
  EXPECT_EQ(Read(background, &hr), (Records{{DIK_A, 0x80}}));
  EXPECT_EQ(hr, DI_OK);

  InjectKey("S", true);  // while another program has the focus
  InjectWindowEvent(InjectedWindowEvent::FocusGained);
  EXPECT_EQ(m_pKeyboard->Acquire(), DI_OK);
  BYTE state[256] = {};
  ASSERT_EQ(m_pKeyboard->GetDeviceState(sizeof(state), state), DI_OK);
  EXPECT_EQ(state[DIK_A], 0);  // released elsewhere, never seen
  InjectKey("D", true);
  // Only D appears: neither the old A nor the S pressed without focus turns up after acquiring
  // again.
  EXPECT_EQ(Read(m_pKeyboard, &hr), (Records{{DIK_D, 0x80}}));
  EXPECT_EQ(hr, DI_OK);
  background->Release();
}

TEST_F(DirectInputTest, NothingIsRecordedWhileNotAcquired) {
  EXPECT_EQ(m_pKeyboard->Unacquire(), DI_OK);
  InjectKey("A", true);
  HRESULT hr = DI_OK;
  EXPECT_TRUE(Read(m_pKeyboard, &hr).empty());
  EXPECT_EQ(hr, DIERR_NOTACQUIRED);
  EXPECT_EQ(m_pKeyboard->Acquire(), DI_OK);
  InjectKey("A", false);
  // The press was missed, so the release stands alone. Code that pairs records must accept this.
  EXPECT_EQ(Read(m_pKeyboard), (Records{{DIK_A, 0}}));
}

TEST_F(DirectInputTest, SetUpCallsCheckTheirArguments) {
  IDirectInput8* other = nullptr;
  EXPECT_EQ(DirectInput8Create(GetModuleHandle(), 0x0700, IID_IDirectInput8A, &other, nullptr), DIERR_INVALIDPARAM);
  EXPECT_EQ(other, nullptr);

  IDirectInputDevice8* device = nullptr;
  EXPECT_EQ(m_pDI->CreateDevice(GUID{77}, &device, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(device, nullptr);
  ASSERT_EQ(m_pDI->CreateDevice(GUID_SysMouse, &device, nullptr), DI_OK);
  EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
  // The format has to suit the kind of device; a keyboard layout is refused by the mouse.
  EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->SetCooperativeLevel(hwnd_, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
            DIERR_INVALIDPARAM);
  device->Release();

  DIPROPDWORD buffer{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 8};
  EXPECT_EQ(m_pKeyboard->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph), DIERR_ACQUIRED);
  DIDEVICEOBJECTDATA data[1];
  DWORD count = 1;
  EXPECT_EQ(m_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA) - 1, data, &count, 0), DIERR_INVALIDPARAM);
  BYTE state[16];
  EXPECT_EQ(m_pKeyboard->GetDeviceState(sizeof(state), state), DIERR_INVALIDPARAM);
  BYTE keys[256];
  // Larger than the mouse state, and still refused: the size has to match the format, not merely
  // be big enough.
  EXPECT_EQ(m_pMouse->GetDeviceState(sizeof(keys), keys), DIERR_INVALIDPARAM);
  EXPECT_EQ(m_pMouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 2), DIERR_INVALIDPARAM);
}

// The mouse's state gives the pointer where the records taken so far left it: a reader that
// takes a click without the motion after it sees the pointer where the click was. A peek
// leaves the records (and the position) as they are.
TEST_F(DirectInputTest, TheMouseStateHoldsThePointerAsOfTheLastRecordTaken) {
  // Uses EXPECT because a fatal ASSERT can't be used in a lambda that returns a value.
  const auto pointer = [this] {
    DIMOUSESTATE state{};
    EXPECT_EQ(m_pMouse->GetDeviceState(sizeof(state), &state), DI_OK);
    return std::vector<LONG>{state.lX, state.lY, state.rgbButtons[0]};
  };
  // The first pair is the pointer's position, the second the motion: 50 + 2 + 148 = 200 across and
  // 40 + 1 + 59 = 100 down.
  InjectMouseMove(50, 40, 50, 40);
  InjectMouseButton(InjectedButton::Left, true, 50, 40);
  InjectMouseMove(52, 41, 2, 1);  // a little motion while held
  InjectMouseButton(InjectedButton::Left, false, 52, 41);
  InjectMouseMove(200, 100, 148, 59);

  DIDEVICEOBJECTDATA data[64];
  DWORD count = 64;
  ASSERT_EQ(m_pMouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, DIGDD_PEEK), DI_OK);
  // Three moves of two axes each, plus a press and a release.
  EXPECT_EQ(count, 8u);
  EXPECT_EQ(pointer(), (std::vector<LONG>{0, 0, 0}));  // nothing taken yet
  EXPECT_EQ(Read(m_pMouse, nullptr, 3), (Records{{DIMOFS_X, 50}, {DIMOFS_Y, 40}, {DIMOFS_BUTTON0, 0x80}}));
  // The position follows the records taken, but the button does not: the press was just read, yet
  // the state shows 0 because the button is already up.
  EXPECT_EQ(pointer(), (std::vector<LONG>{50, 40, 0}));
  EXPECT_EQ(Read(m_pMouse, nullptr, 3), (Records{{DIMOFS_X, 2}, {DIMOFS_Y, 1}, {DIMOFS_BUTTON0, 0}}));
  EXPECT_EQ(pointer(), (std::vector<LONG>{52, 41, 0}));
  EXPECT_EQ(Read(m_pMouse), (Records{{DIMOFS_X, 148}, {DIMOFS_Y, 59}}));
  EXPECT_EQ(pointer(), (std::vector<LONG>{200, 100, 0}));
  // Held buttons are in the state at once.
  InjectMouseButton(InjectedButton::Left, true, 200, 100);
  // The press is still unread in the buffer, but the state already shows it.
  EXPECT_EQ(pointer()[2], 0x80);
}
