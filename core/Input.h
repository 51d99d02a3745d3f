#pragma once
// The keyboard and the mouse as the game reads them. Once per engine update the input
// polls both devices' buffered records and turns them into a key-state array, per-key
// transition flags, this poll's key events and mouse-button events, the mouse motion, and
// the global input events (InputEvents.h). Readers use the fields directly.
//
// It can instead record its frames into memory (IM_RECORD) or play frames back from
// "input.dat" (IM_PLAYBACK); both run at the fixed step of 1000/30 ms, one frame per update
// at most (CInputFrame gives the byte form). Playback raises no events and leaves the key
// flags and the held flags alone: only readers of the state, the lists and the motion see
// replayed input. When the recording ends, the input goes on live. A recording stops
// (keeping what it has) when the next frame would not fit into its 1,000,000 bytes.
//
// When the mouse reports the system pointer, a recording keeps the pointer's motion in
// back-buffer pixels (the first frame's from the top-left corner, where a replayed cursor
// starts), so that a replayed cursor goes where the recorded one went.
#include <cstdint>
#include <memory>
#include <string>

#include "core/InputActions.h"
#include "core/InputEvents.h"
#include "core/InputFrame.h"
#include "core/InputTypes.h"
#include "core/SimpleStack.h"
#include "core/Singleton.h"
#include "core/UpdateObject.h"
#include "platform/DirectInput.h"

class CConfig;

// Key flag bits (CInput::m_KeyFlags).
constexpr std::uint8_t KF_HELD = 1;
constexpr std::uint8_t KF_PRESSED = 2;  // went down during the last poll
constexpr std::uint8_t KF_UP = 4;
constexpr std::uint8_t KF_RELEASED = 8;  // went up during the last poll

class CInput : public CSingleton<CInput>, public CUpdateObject {
 public:
  static constexpr std::size_t EVENT_CAPACITY = 64;
  static constexpr std::uint32_t RECORD_CAPACITY = 1000000;
  // Acquisitions tried in one failed poll while the device keeps answering "input lost".
  static constexpr int MAX_REACQUIRE = 16;

  // Creates the input-binding reader (CReadInputCfg), which lives as long as the input.
  CInput();
  // Releases the devices and the input interface, and deletes the binding reader.
  ~CInput() noexcept(false) override;

  // Creates the program's input interface, then as below.
  void Init(int mode);
  // Sets up the keyboard and the mouse of the interface (which the input owns from now
  // on; null leaves both devices absent), keeps the mode (E_INPUT_MODE), prepares the
  // recording or loads the replay, and reads the keyboard's state. A damaged "input.dat"
  // throws CGameException naming the file.
  void Init(int mode, IDirectInput8* directInput);

  void Update(float dt) override;
  void FixedUpdate() override;
  void PollKeyboard();
  void PollMouse();

  // When the mouse-button event `event` of the last poll happened (m_ButtonTimes); an event
  // without a time of its own (put into m_Buttons by a caller) happened now.
  DWORD GetButtonTime(std::size_t event) const;
  // Every buffered button event becomes BC_NONE (the count stays); the held flags clear.
  void ClearMouseButtons();
  // The key state becomes all 0 and every buffered key event's code 0 (the count stays).
  void ClearKeys();
  void Reset();
  // A window message of that device was handled by a scene (a control took the click or the
  // key): the device's records up to it are taken and dropped, so that nothing acts on them
  // again. Live, only that device is polled: the other device's records wait for the
  // frame's poll, which would otherwise start afresh without them. Recording or replaying,
  // the input steps as before.
  void DropHandledMouse();
  void DropHandledKeys();

  void RecordFrame();
  void PlaybackFrame();
  void LoadReplay();

  // The frames recorded so far, back to back.
  const std::uint8_t* GetRecording() const { return m_pBuffer.get(); }
  std::uint32_t GetRecordedSize() const { return m_nRecordSize; }

  float GetMouseDX() const { return m_fDX; }
  float GetMouseDY() const { return m_fDY; }
  bool IsMouseMoved() const { return m_bMoved; }
  // The system pointer in back-buffer pixels as of the records of the last mouse poll; known
  // when the mouse reports it (the system mouse does, in its state).
  bool HasPointer() const { return m_bPointer; }
  float GetPointerX() const { return m_fPointerX; }
  float GetPointerY() const { return m_fPointerY; }
  // A place in the window's client area in back-buffer pixels (the window may have been
  // resized since the back buffer was made).
  static void WindowToScreen(int x, int y, float& screenX, float& screenY);

  static std::uint8_t KeyNameToCode(std::string name);
  static std::string KeyCodeToName(unsigned code);

  // The action table (CInputActions); files are read from the executable's directory.
  int GetActionIndex(const std::string& name) const { return m_Actions.GetActionIndex(name); }
  void LoadActions();
  void LoadBindings(const std::string& fileName);
  void SetBinding(const std::string& action, const std::string& keyName) { m_Actions.SetBinding(action, keyName); }
  void SetBindingCode(const std::string& action, std::uint8_t code) { m_Actions.SetBindingCode(action, code); }
  void ResetBindings() { m_Actions.ResetBindings(); }

  IDirectInput8* m_pDI = nullptr;
  IDirectInputDevice8* m_pKeyboard = nullptr;
  IDirectInputDevice8* m_pMouse = nullptr;
  HRESULT m_hr = DI_OK;  // the last device result, shared by both devices

  std::uint8_t m_KeyState[256] = {};  // bit 7: down
  std::uint8_t m_KeyFlags[256] = {};  // KF_ bits
  DIDEVICEOBJECTDATA m_Data[EVENT_CAPACITY] = {};
  float m_fDX = 0.0f;
  float m_fDY = 0.0f;
  float m_fWheel = 0.0f;
  CSimpleStack<NInput::ST_KEY_TYPE> m_Keys{EVENT_CAPACITY};
  CSimpleStack<NInput::E_BC_TYPE> m_Buttons{EVENT_CAPACITY};
  // When each of m_Buttons happened, in step with them: milliseconds of the layer's clock
  // (GetTickCount). A slow frame handles a click later than the player made it; readers
  // that time clicks use these. A replayed button has the time of its frame in the replay.
  CSimpleStack<DWORD> m_ButtonTimes{EVENT_CAPACITY};
  bool m_bLeftDown = false;
  bool m_bRightDown = false;
  bool m_bMiddleDown = false;
  bool m_bKeyboardEnabled = false;
  bool m_bMouseEnabled = false;
  bool m_bMoved = false;
  // Set by the editor while it is enabled: the mouse buttons may then be pressed together.
  bool m_bEditorEnabled = false;

  E_INPUT_MODE m_eMode = IM_LIVE;
  std::unique_ptr<std::uint8_t[]> m_pBuffer;  // the recording, or the replay's frames
  std::uint32_t m_nBufferCapacity = 0;
  std::uint32_t m_nRecordSize = 0;
  std::uint32_t m_nReplayCursor = 0;
  // The replay's clock: when its first frame played, and the frames played since.
  DWORD m_nReplayStartMs = 0;
  std::uint32_t m_nReplayFrames = 0;
  bool m_bRecordFull = false;

  bool m_bPointer = false;
  float m_fPointerX = 0.0f;
  float m_fPointerY = 0.0f;
  // Where the pointer was at the last recorded frame; a recording starts from the corner.
  float m_fRecordedPointerX = 0.0f;
  float m_fRecordedPointerY = 0.0f;

  CConfig* m_pConfig = nullptr;  // borrowed: the executable's directory
  CInputActions m_Actions;

 private:
  HRESULT SetUpDevice(const GUID& kind, const DIDATAFORMAT& format, IDirectInputDevice8*& device);
  void ReleaseDevices();
  void ZeroMotion();
  // Empties the button events and their times.
  void ClearButtonEvents();
  void PushButton(NInput::E_BC_TYPE event, DWORD time);
  // How many of the peeked records one poll takes: a click is taken without the motion that
  // follows it, which waits for the next poll, so that the click meets the cursor where it was;
  // and motion is taken without the release that follows it, so that a drag's motion is seen
  // while its button is held.
  static DWORD RecordsUpToMotionAfterButton(const DIDEVICEOBJECTDATA* records, DWORD count);
  // Reads the mouse's pointer position and scales it from the window to the back buffer.
  void ReadPointer();
  // The current state as a frame: held keys, this poll's events and motion.
  CInputFrame CurrentFrame();
};
