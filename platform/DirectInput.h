#pragma once
// Keyboard and mouse devices in the shape the engine's input code expects: an input
// interface creates the system keyboard and the system mouse; each device is given a data
// format, a cooperative level and a buffer size, is acquired, and then hands out its
// buffered records (GetDeviceData) or, for the keyboard, the state of all keys
// (GetDeviceState).
//
// The devices are fed by the layer's system events (keys, mouse motion, buttons, wheel,
// window focus) as they enter the event queue, so they see the same input as the message
// queue without taking any of it away. Engine code sees only this header.
//
// Behaviour the engine relies on:
// - keyboard records: offset = key code (DIKeyCodes.h), bit 7 of the data set when the key
//   went down; auto-repeat produces no records;
// - mouse records: DIMOFS_X / DIMOFS_Y carry relative motion, DIMOFS_Z the wheel (120 per
//   notch, positive away from the player), all as signed 32-bit values in the data;
//   DIMOFS_BUTTON0..3 (left, right, middle, first extra button) carry 0x80 when pressed,
//   0 when released. Motion that arrives after the last button record is added to the
//   record that the buffer already holds for that axis, so a fast mouse cannot fill it;
// - records are numbered by one sequence shared by both devices and stamped with the
//   layer's milliseconds;
// - a device is filled only while it is acquired; when its buffer is full, newer records
//   are lost and the next read returns DI_BUFFEROVERFLOW with the records it kept;
// - the mouse also knows where the system pointer is in the window's client area: its state
//   (GetDeviceState with DIMOUSESTATE) gives the pointer's position as of the last record
//   taken, so a reader that takes records up to a click sees the pointer where it clicked;
// - a device with the foreground cooperative level loses its acquisition when its window
//   loses the focus: its reads then return DIERR_INPUTLOST, and Acquire returns
//   DIERR_OTHERAPPHASPRIO until the window has the focus again. A window counts as having
//   the focus until the window system says it lost it.
#include "platform/DIKeyCodes.h"
#include "platform/WinTypes.h"

// Names a device kind, an interface or a property.
struct GUID {
  DWORD id;
};
constexpr bool operator==(const GUID& a, const GUID& b) { return a.id == b.id; }

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;
inline constexpr GUID IID_IDirectInput8A{0x8A0800};
inline constexpr GUID GUID_SysKeyboard{1};
inline constexpr GUID GUID_SysMouse{2};
inline constexpr GUID DIPROP_BUFFERSIZE{0x100};

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_BUFFEROVERFLOW = 1;
constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_NOTBUFFERED = static_cast<HRESULT>(0x80040207u);

// Cooperative levels: one of exclusive / non-exclusive with one of foreground / background.
// Exclusive access is accepted and behaves as non-exclusive (other programs keep the keys
// and the system cursor).
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

// Mouse record offsets.
constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON1 = 13;
constexpr DWORD DIMOFS_BUTTON2 = 14;
constexpr DWORD DIMOFS_BUTTON3 = 15;

// The mouse's state: lX and lY the pointer's position in the client area of the window of
// the cooperative level (pixels, as of the last record taken), lZ 0, the four buttons held
// (0x80) or not.
struct DIMOUSESTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[4];
};

// GetDeviceData flag: the records are copied but stay in the buffer.
constexpr DWORD DIGDD_PEEK = 0x1;

// One buffered record.
struct DIDEVICEOBJECTDATA {
  DWORD dwOfs;        // key code or mouse offset
  DWORD dwData;       // bit 7: pressed; or the signed axis amount
  DWORD dwTimeStamp;  // milliseconds of the layer's clock
  DWORD dwSequence;   // increases by one per record, across both devices
};

// What a device reports in its state: the 256 key bytes of the keyboard, or the mouse's
// three axes and four buttons. Only the two standard formats below exist.
struct DIDATAFORMAT {
  DWORD dwDataSize;  // bytes of the device state
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;

// Device properties. A DIPROPDWORD sets DIPROP_BUFFERSIZE (records) for the whole device.
struct DIPROPHEADER {
  DWORD dwSize;        // sizeof(DIPROPDWORD)
  DWORD dwHeaderSize;  // sizeof(DIPROPHEADER)
  DWORD dwObj;         // 0: the device
  DWORD dwHow;         // DIPH_DEVICE
};
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};
constexpr DWORD DIPH_DEVICE = 0;

// A keyboard or mouse device. Reference counted: the creator holds one reference.
class IDirectInputDevice8 {
 public:
  // c_dfDIKeyboard for the keyboard, c_dfDIMouse for the mouse; not while acquired.
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  // The foreground level needs a live window; not while acquired. The default is
  // non-exclusive, background.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // DIPROP_BUFFERSIZE only; not while acquired. 0 (the default) means no buffer.
  virtual HRESULT SetProperty(const GUID& property, const DIPROPHEADER* header) = 0;
  // Starts delivering input with an empty buffer. Needs the data format. DI_OK also when
  // already acquired.
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // The keyboard's 256 key bytes (0x80 = down), or the mouse's DIMOUSESTATE; size must be
  // the format's size.
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
  // Takes up to *count records, oldest first, and sets *count to the number taken.
  // recordSize must be sizeof(DIDEVICEOBJECTDATA) and flags 0 or DIGDD_PEEK (the records
  // stay, to be taken by a later read). Reads the system's pending
  // events first, so the records are complete up to the moment of the call.
  virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags) = 0;
  virtual ULONG_PTR Release() = 0;

 protected:
  virtual ~IDirectInputDevice8() = default;
};

// The input interface: makes the devices.
class IDirectInput8 {
 public:
  // GUID_SysKeyboard or GUID_SysMouse; outer must be null.
  virtual HRESULT CreateDevice(const GUID& device, IDirectInputDevice8** out, void* outer) = 0;
  virtual ULONG_PTR Release() = 0;

 protected:
  virtual ~IDirectInput8() = default;
};

// version DIRECTINPUT_VERSION and iid IID_IDirectInput8A; outer must be null. Fills *out
// and returns DI_OK, or sets *out to null and returns DIERR_INVALIDPARAM.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& iid, IDirectInput8** out, void* outer);
