/*
 * Turns the buffered records of the DirectInput keyboard and mouse into per-poll key state, event
 * lists, motion and global events, and can record those results as frames or play them back. Init
 * has to run first; after that each Update either polls both devices at once (live) or advances an
 * accumulator that lets through at most one fixed-step frame. Recording polls the devices and then
 * serialises the outcome into m_pBuffer, while playback reads frames from that buffer into the
 * same fields and goes live when they run out. Both devices share the scratch array m_Data and the
 * last result m_hr, so the order of polls matters.
 */
#include "core/Input.h"

#include <algorithm>
#include <cstring>

#include "core/Config.h"
#include "platform/Counter.h"
#include "platform/Window.h"
#include "core/GameFile.h"
#include "core/KeyNames.h"
#include "core/ProcessGlobals.h"
#include "core/ReadInputCfg.h"

namespace {

// Opened under this bare name, whereas the action and binding files get the executable's directory
// put in front.
constexpr const char* kReplayFile = "input.dat";
constexpr const char* kActionsFile = "all_i.cfg";
// DirectInput marks a pressed key or button with bit 7 of the data; m_KeyState keeps its down mark
// in the same bit.
constexpr std::uint8_t kDown = 0x80;

}  // namespace

// The binding reader is created here only so that it exists from now on; the destructor kills it.
CInput::CInput() : CUpdateObject(std::string(), nullptr), m_pConfig(CSingleton<CConfig>::Instance()) {
  CSingleton<CReadInputCfg>::Instance();
}

CInput::~CInput() noexcept(false) {
  ReleaseDevices();
  m_pBuffer.reset();
  KillSingleton<CReadInputCfg>();
}

// Each pointer is nulled after its release, so Init can call this before any set-up and the
// destructor can call it again. Clearing the enabled flags makes both polls return at once until
// Init sets them.
void CInput::ReleaseDevices() {
  if (m_pKeyboard != nullptr) {
    m_pKeyboard->Unacquire();
    m_pKeyboard->Release();
    m_pKeyboard = nullptr;
  }
  if (m_pDI != nullptr) {
    m_pDI->Release();
    m_pDI = nullptr;
  }
  if (m_pMouse != nullptr) {
    m_pMouse->Unacquire();
    m_pMouse->Release();
    m_pMouse = nullptr;
  }
  m_bKeyboardEnabled = false;
  m_bMouseEnabled = false;
}

void CInput::Init(int mode) {
  IDirectInput8* directInput = nullptr;
  // If creation fails the pointer stays null, and the Init below then runs with both devices
  // absent.
  DirectInput8Create(g_hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &directInput, nullptr);
  Init(mode, directInput);
}

// Makes one device ready for buffered reading. DI_OK is 0, so the OR of the results is DI_OK only
// when each call returned it; any other value says that some step did not, not which one. The data
// format and the buffer size have to be set before Acquire, because DirectInput refuses to change
// them on an acquired device, and without a buffer size GetDeviceData has nothing to deliver.
HRESULT CInput::SetUpDevice(const GUID& kind, const DIDATAFORMAT& format, IDirectInputDevice8*& device) {
  if (m_pDI == nullptr) return DIERR_INVALIDPARAM;
  HRESULT hr = m_pDI->CreateDevice(kind, &device, nullptr);
  if (device == nullptr) return hr != DI_OK ? hr : DIERR_INVALIDPARAM;
  hr |= device->SetDataFormat(&format);
  hr |= device->SetCooperativeLevel(g_hWnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  DIPROPDWORD buffer{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, EVENT_CAPACITY};
  hr |= device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph);
  hr |= device->Acquire();
  return hr;
}

void CInput::Init(int mode, IDirectInput8* directInput) {
  ReleaseDevices();
  // Any value other than the record and playback modes means live input.
  m_eMode = mode == IM_RECORD || mode == IM_PLAYBACK ? static_cast<E_INPUT_MODE>(mode) : IM_LIVE;
  m_pDI = directInput;
  m_hr = SetUpDevice(GUID_SysKeyboard, c_dfDIKeyboard, m_pKeyboard);
  m_hr = SetUpDevice(GUID_SysMouse, c_dfDIMouse, m_pMouse);

  ZeroMotion();
  m_pBuffer.reset();
  m_nBufferCapacity = 0;
  m_nRecordSize = 0;
  m_nReplayCursor = 0;
  m_bRecordFull = false;
  m_bPointer = false;
  m_fRecordedPointerX = 0.0f;
  m_fRecordedPointerY = 0.0f;
  if (m_eMode == IM_RECORD) {
    m_pBuffer = std::make_unique<std::uint8_t[]>(RECORD_CAPACITY);
    m_nBufferCapacity = RECORD_CAPACITY;
  } else if (m_eMode == IM_PLAYBACK) {
    // May put the mode back to live when there is no file. If it throws, the enabled flags are
    // still false from ReleaseDevices, so neither device is polled.
    LoadReplay();
  }

  // The first update of a recording or a replay runs a frame at once.
  m_fAccum = m_fStep + 0.01f;
  // A device that could not be made stays disabled rather than being polled through null.
  m_bKeyboardEnabled = m_pKeyboard != nullptr;
  m_bMouseEnabled = m_pMouse != nullptr;
  std::memset(m_KeyState, 0, sizeof(m_KeyState));
  // Picks up keys that are already down at start, which would send no new press record.
  if (m_pKeyboard != nullptr) m_hr = m_pKeyboard->GetDeviceState(sizeof(m_KeyState), m_KeyState);
}

// Live input ignores dt. Otherwise, with a step of 33.33 ms and updates of 16 ms, the accumulator
// starts at 33.34: the first update reaches 49.34, runs a frame and keeps 16.01; the second
// reaches 32.01 and runs none; the third reaches 48.01 and runs the next.
void CInput::Update(float dt) {
  if (m_eMode == IM_LIVE) {
    PollKeyboard();
    PollMouse();
    return;
  }
  m_fAccum += dt;
  if (m_fAccum >= m_fStep) {
    FixedUpdate();
    // One frame per update at most: the surplus time is dropped. A step that does not
    // shrink the accumulator ends the loop instead of repeating it forever.
    while (m_fAccum >= m_fStep) {
      const float before = m_fAccum;
      m_fAccum -= m_fStep;
      if (!(m_fAccum < before)) {
        m_fAccum = 0.0f;
        break;
      }
    }
    return;
  }
  // No frame is due, so the last frame's events and motion are emptied lest readers handle them
  // twice. m_KeyState stays, because held keys remain held between frames.
  m_Keys.Clear();
  ClearButtonEvents();
  ZeroMotion();
}

void CInput::FixedUpdate() {
  if (m_eMode == IM_RECORD)
    RecordFrame();
  else if (m_eMode == IM_PLAYBACK)
    PlaybackFrame();
}

void CInput::PollKeyboard() {
  if (!m_bKeyboardEnabled || m_pKeyboard == nullptr) return;
  // The one-poll bits age before new records are read, even if the read then fails. A key pressed
  // in one poll and released in a later one goes from KF_UP (4) to KF_PRESSED (2), then KF_HELD
  // (1), KF_RELEASED (8) and back to KF_UP.
  for (std::uint8_t& flags : m_KeyFlags) {
    if ((flags & KF_PRESSED) != 0)
      flags = KF_HELD;
    else if ((flags & KF_RELEASED) != 0)
      flags = KF_UP;
  }

  // In: the room in m_Data. Out: the number of records delivered.
  DWORD count = EVENT_CAPACITY;
  HRESULT hr = m_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), m_Data, &count, 0);
  // m_hr may hold a result of the mouse, so a failure there also leads into this branch. The
  // device is acquired again, at most MAX_REACQUIRE times, and the state is zeroed because
  // releases may have been missed and a key would otherwise seem stuck down.
  if ((hr | m_hr) != DI_OK) {
    int tries = 0;
    do {
      hr = m_pKeyboard->Acquire();
    } while (hr == DIERR_INPUTLOST && ++tries < MAX_REACQUIRE);
    m_hr = hr;
    std::memset(m_KeyState, 0, sizeof(m_KeyState));
    m_Keys.Clear();
    return;
  }

  // Listeners run inside the loop and may poll again; the records are taken first.
  DIDEVICEOBJECTDATA records[EVENT_CAPACITY];
  count = std::min<DWORD>(count, EVENT_CAPACITY);
  std::copy_n(m_Data, count, records);
  m_Keys.Clear();
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].dwOfs > 0xFF) continue;  // not a key code
    const auto key = static_cast<std::uint8_t>(records[i].dwOfs);
    const bool down = (records[i].dwData & kDown) != 0;
    if (m_Keys.GetCount() < m_Keys.GetCapacity())
      m_Keys.Push(NInput::ST_KEY_TYPE{key, static_cast<std::uint8_t>(down ? 1 : 0)});
    // Raised before m_KeyState and m_KeyFlags change, so a listener still finds the key's previous
    // state there, though m_Keys already has the event.
    evKeyInfo info(key);
    (down ? g_evKeyDown : g_evKeyUp).Raise(info);
    if (down) {
      // The low bits carry the key code, so only bit 7 tells whether a key is down: code 0x1E is
      // stored as 0x9E when pressed and 0x1E when released, which is not zero.
      m_KeyState[key] = static_cast<std::uint8_t>(key | kDown);
      m_KeyFlags[key] = static_cast<std::uint8_t>((m_KeyFlags[key] & ~KF_UP) | KF_PRESSED);
    } else {
      m_KeyState[key] = static_cast<std::uint8_t>(key & ~kDown);
      m_KeyFlags[key] = static_cast<std::uint8_t>((m_KeyFlags[key] & ~KF_HELD) | KF_RELEASED);
    }
  }
}

// Returns the index of the first record to leave for the next poll. Motion, down, up, motion gives
// 3: the whole click is taken and the last motion waits. Motion, up gives 1: the release waits.
// The first record never stops the scan, so a non-empty buffer always yields at least one record
// and the polls make progress.
DWORD CInput::RecordsUpToMotionAfterButton(const DIDEVICEOBJECTDATA* records, DWORD count) {
  bool button = false;
  bool motionSinceButton = false;
  for (DWORD i = 0; i < count; ++i) {
    const DWORD offset = records[i].dwOfs;
    const bool motion = offset == DIMOFS_X || offset == DIMOFS_Y;
    if (motion && button) return i;
    if (offset >= DIMOFS_BUTTON0 && offset <= DIMOFS_BUTTON3) {
      // A release after motion with the button held waits too: the motion of a drag is seen
      // in a frame while the button is still down.
      if ((records[i].dwData & kDown) == 0 && motionSinceButton) return i;
      button = true;
      motionSinceButton = false;
    }
    if (motion) motionSinceButton = true;
  }
  return count;
}

void CInput::ReadPointer() {
  DIMOUSESTATE state{};
  // On failure the old pointer position stays in place and m_bPointer marks it as unknown.
  m_bPointer = m_pMouse->GetDeviceState(sizeof(state), &state) == DI_OK;
  if (!m_bPointer) return;
  WindowToScreen(state.lX, state.lY, m_fPointerX, m_fPointerY);
}

void CInput::WindowToScreen(int x, int y, float& screenX, float& screenY) {
  // The window's client area may differ from the back buffer (a resized window).
  RECT client{};
  // An empty rectangle would divide by zero, so the scale is then 1. With a window 2048 wide and a
  // back buffer of 1024 the scale is 0.5, and x = 1000 becomes 500.
  const bool sized = GetWindowRect(g_hWnd, &client) && client.right > client.left && client.bottom > client.top;
  const float scaleX = sized ? g_fScreenWidth / static_cast<float>(client.right - client.left) : 1.0f;
  const float scaleY = sized ? g_fScreenHeight / static_cast<float>(client.bottom - client.top) : 1.0f;
  screenX = static_cast<float>(x) * scaleX;
  screenY = static_cast<float>(y) * scaleY;
}

void CInput::PollMouse() {
  if (!m_bMouseEnabled || m_pMouse == nullptr) return;
  DWORD count = EVENT_CAPACITY;
  // The records are looked at first and taken up to where a click is followed by motion, or
  // motion by a release.
  m_hr = m_pMouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), m_Data, &count, DIGDD_PEEK);
  // The peek leaves the records in the device buffer; the second read removes just the count it is
  // given, so those past the cut wait for the next poll. After an overflow no cut is made and a
  // full buffer's worth is asked for.
  if (m_hr == DI_OK || m_hr == DI_BUFFEROVERFLOW) {
    count = m_hr == DI_OK ? RecordsUpToMotionAfterButton(m_Data, std::min<DWORD>(count, EVENT_CAPACITY))
                          : EVENT_CAPACITY;
    m_hr = m_pMouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), m_Data, &count, 0);
  }
  if (m_hr != DI_OK) {
    for (int tries = 0; m_hr == DIERR_INPUTLOST && tries < MAX_REACQUIRE; ++tries) m_hr = m_pMouse->Acquire();
    ClearButtonEvents();
    ZeroMotion();
    return;
  }

  DIDEVICEOBJECTDATA records[EVENT_CAPACITY];
  count = std::min<DWORD>(count, EVENT_CAPACITY);
  std::copy_n(m_Data, count, records);
  ReadPointer();
  ZeroMotion();
  ClearButtonEvents();
  m_bMoved = false;
  nEvent::NullInfo none;
  for (DWORD i = 0; i < count; ++i) {
    const DIDEVICEOBJECTDATA& record = records[i];
    const auto push = [this, &record](NInput::E_BC_TYPE event) { PushButton(event, record.dwTimeStamp); };
    const bool down = (record.dwData & kDown) != 0;
    // Motion is signed but arrives in an unsigned field: 0xFFFFFFFF has to become -1, not about
    // 4.29 billion.
    const auto amount = static_cast<float>(static_cast<std::int32_t>(record.dwData));
    switch (record.dwOfs) {
      case DIMOFS_X: m_fDX += amount; m_bMoved = true; break;
      case DIMOFS_Y: m_fDY += amount; m_bMoved = true; break;
      case DIMOFS_Z: m_fWheel += amount; m_bMoved = true; break;
      // The held flag changes before the event is raised, so a listener sees the new state. Only
      // presses are filtered: the release of an ignored press still gives its up event.
      case DIMOFS_BUTTON0:
        if (down) {
          // Outside the editor, one button pressed while the other is held is ignored.
          if (!m_bEditorEnabled && m_bRightDown) break;
          push(NInput::BC_LEFT_DOWN);
          m_bLeftDown = true;
          g_evLeftDown.Raise(none);
        } else {
          push(NInput::BC_LEFT_UP);
          m_bLeftDown = false;
          g_evLeftUp.Raise(none);
        }
        break;
      case DIMOFS_BUTTON1:
        if (down) {
          if (!m_bEditorEnabled && m_bLeftDown) break;
          push(NInput::BC_RIGHT_DOWN);
          m_bRightDown = true;
          g_evRightDown.Raise(none);
        } else {
          push(NInput::BC_RIGHT_UP);
          m_bRightDown = false;
          g_evRightUp.Raise(none);
        }
        break;
      case DIMOFS_BUTTON2:
        if (down) {
          push(NInput::BC_MIDDLE_DOWN);
          m_bMiddleDown = true;
          g_evMiddleDown.Raise(none);
        } else {
          push(NInput::BC_MIDDLE_UP);
          m_bMiddleDown = false;
          g_evMiddleUp.Raise(none);
        }
        break;
      default:  // the fourth button
        break;
    }
  }
  // One event carries the summed motion of the poll, after its button events: X records of 2, -1
  // and 4 give a single 5.
  if (m_bMoved) {
    evMoveInfo info(m_fDX, m_fDY, m_fWheel);
    g_evMouseMove.Raise(info);
  }
}

DWORD CInput::GetButtonTime(std::size_t event) const {
  // Differing counts mean that a caller changed m_Buttons directly, so no index can be matched to
  // its time and all events count as happening now.
  if (m_ButtonTimes.GetCount() != m_Buttons.GetCount() || event >= m_ButtonTimes.GetCount()) return GetTickCount();
  return m_ButtonTimes[event];
}

void CInput::ClearButtonEvents() {
  m_Buttons.Clear();
  m_ButtonTimes.Clear();
}

void CInput::PushButton(NInput::E_BC_TYPE event, DWORD time) {
  // A full list drops the event together with its time, which keeps the two lists in step.
  if (m_Buttons.GetCount() >= m_Buttons.GetCapacity()) return;
  m_Buttons.Push(event);
  m_ButtonTimes.Push(time);
}

void CInput::ClearMouseButtons() {
  // Overwriting instead of emptying keeps the count equal to that of m_ButtonTimes.
  for (NInput::E_BC_TYPE& event : m_Buttons) event = NInput::BC_NONE;
  m_bLeftDown = false;
  m_bRightDown = false;
  m_bMiddleDown = false;
}

// Leaves m_KeyFlags alone, so readers of the flags still see the last poll's transitions.
void CInput::ClearKeys() {
  std::memset(m_KeyState, 0, sizeof(m_KeyState));
  for (NInput::ST_KEY_TYPE& event : m_Keys) event.key = 0;
}

void CInput::Reset() {
  ClearMouseButtons();
  ClearKeys();
}

// Outside live mode, Update(0) adds no time: it runs a frame only when one is already due, as
// right after Init, and otherwise just empties the events and motion.
void CInput::DropHandledMouse() {
  if (m_eMode == IM_LIVE)
    PollMouse();
  else
    Update(0.0f);
  ClearMouseButtons();
}

void CInput::DropHandledKeys() {
  if (m_eMode == IM_LIVE)
    PollKeyboard();
  else
    Update(0.0f);
  ClearKeys();
}

void CInput::ZeroMotion() {
  m_fDX = 0.0f;
  m_fDY = 0.0f;
  m_fWheel = 0.0f;
}

CInputFrame CInput::CurrentFrame() {
  CInputFrame frame;
  // Keys are taken in code order, and those beyond MAX_HELD are left out of the frame. The state
  // byte goes in unchanged, so playback restores the same value.
  for (unsigned key = 0; key < 256 && frame.m_Held.size() < CInputFrame::MAX_HELD; ++key)
    if ((m_KeyState[key] & kDown) != 0)
      frame.m_Held.push_back(CInputFrame::ST_HELD_KEY{static_cast<std::uint8_t>(key), m_KeyState[key]});
  frame.m_Keys.assign(m_Keys.begin(), m_Keys.end());
  frame.m_Buttons.assign(m_Buttons.begin(), m_Buttons.end());
  frame.m_fDX = m_fDX;
  frame.m_fDY = m_fDY;
  frame.m_fWheel = m_fWheel;
  return frame;
}

void CInput::RecordFrame() {
  PollKeyboard();
  PollMouse();
  // Replaces the device's motion with the pointer's travel since the last frame: a pointer first
  // at (300, 200) and then at (310, 195) records (300, 200) and (10, -5). The move event raised by
  // PollMouse has already carried the device's own figures.
  if (m_bPointer) {
    m_fDX = m_fPointerX - m_fRecordedPointerX;
    m_fDY = m_fPointerY - m_fRecordedPointerY;
    m_fRecordedPointerX = m_fPointerX;
    m_fRecordedPointerY = m_fPointerY;
  }
  // Polling above goes on after the recording is full, so the input still works for the player.
  if (m_bRecordFull || m_pBuffer == nullptr) return;
  const CInputFrame frame = CurrentFrame();
  const std::size_t bytes = frame.GetByteSize();
  // A frame that does not fit ends the recording: later frames would replay out of step.
  if (bytes > m_nBufferCapacity - m_nRecordSize) {
    m_bRecordFull = true;
    return;
  }
  // The size check keeps m_nRecordSize within m_nBufferCapacity, so its unsigned subtraction
  // cannot wrap.
  frame.Write(m_pBuffer.get() + m_nRecordSize);
  m_nRecordSize += static_cast<std::uint32_t>(bytes);
}

void CInput::PlaybackFrame() {
  // Cleared before the end check, so that no replayed key stays down once the input goes live.
  std::memset(m_KeyState, 0, sizeof(m_KeyState));
  CInputFrame frame;
  std::size_t cursor = m_nReplayCursor;
  if (m_pBuffer == nullptr || cursor >= m_nRecordSize ||
      CInputFrame::Read(m_pBuffer.get(), m_nRecordSize, cursor, frame) != nullptr) {
    // The recording has ended: the player takes over.
    m_Keys.Clear();
    ClearButtonEvents();
    ZeroMotion();
    m_eMode = IM_LIVE;
    return;
  }
  // The cursor is stored only after a complete frame has been read.
  m_nReplayCursor = static_cast<std::uint32_t>(cursor);
  for (const CInputFrame::ST_HELD_KEY& held : frame.m_Held) m_KeyState[held.key] = held.state;
  m_Keys.Clear();
  for (const NInput::ST_KEY_TYPE& key : frame.m_Keys) m_Keys.Push(key);
  ClearButtonEvents();
  // Button times follow the replay's fixed step, not the moment of playing, so the gaps between
  // clicks do not depend on how fast updates come. In the fifth frame, 4 steps of 33.33 ms give
  // the start time plus 133.
  if (m_nReplayFrames++ == 0) m_nReplayStartMs = GetTickCount();
  const auto frameMs = static_cast<DWORD>(static_cast<float>(m_nReplayFrames - 1) * m_fStep);
  for (const NInput::E_BC_TYPE button : frame.m_Buttons) PushButton(button, m_nReplayStartMs + frameMs);
  m_fDX = frame.m_fDX;
  m_fDY = frame.m_fDY;
  m_fWheel = frame.m_fWheel;
}

void CInput::LoadReplay() {
  m_pBuffer.reset();
  m_nBufferCapacity = 0;
  m_nRecordSize = 0;
  m_nReplayCursor = 0;
  m_nReplayFrames = 0;
  CGameFile file;
  if (!file.Open(kReplayFile, false)) {
    // A missing recording is no error: the input simply runs live.
    m_eMode = IM_LIVE;
    return;
  }
  // The whole file is checked before the first frame is played: a damaged recording is
  // refused rather than replayed up to its fault.
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.GetData());
  std::string error;
  if (!CInputFrame::ParseReplay(data, file.GetSize(), nullptr, error))
    THROW_GAME_EXCEPTION(std::string(kReplayFile) + " - повреждён файл записи ввода: " + error);
  // The first 4 bytes precede the frames and are not kept: a file of 104 bytes leaves 100, read
  // from cursor 0. The subtraction is unsigned and needs ParseReplay to have refused anything
  // shorter than 4 bytes.
  const std::uint32_t length = file.GetSize() - 4;
  m_pBuffer = std::make_unique<std::uint8_t[]>(length);
  std::memcpy(m_pBuffer.get(), data + 4, length);
  m_nBufferCapacity = length;
  m_nRecordSize = length;
}

std::uint8_t CInput::KeyNameToCode(std::string name) { return CKeyNames::NameToCode(std::move(name)); }

std::string CInput::KeyCodeToName(unsigned code) { return CKeyNames::CodeToName(code); }

// The file name is appended directly, so m_sExeDir has to end with a path separator; the same
// holds for LoadBindings.
void CInput::LoadActions() { m_Actions.LoadActions(m_pConfig->m_sExeDir + kActionsFile); }

void CInput::LoadBindings(const std::string& fileName) { m_Actions.LoadBindings(m_pConfig->m_sExeDir + fileName); }
