#pragma once
// One input frame: what a poll leaves for the readers (held keys, key events, button
// events, motion), and its byte form, which recordings and "input.dat" use:
//   uint8 H, H x {uint8 key code, uint8 key-state byte}  (held keys, ascending codes)
//   uint8 K, K x {uint8 key code, uint8 down}            (key events)
//   uint8 B, B x uint8 E_BC_TYPE                         (button events)
//   float dx, float dy, float wheel                      (little-endian)
// "input.dat" is a uint32 N (little-endian) followed by N bytes of frames back to back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/InputTypes.h"

class CInputFrame {
 public:
  struct ST_HELD_KEY {
    std::uint8_t key;
    std::uint8_t state;
  };

  // The input's event lists hold 64 entries; a frame holds no more.
  static constexpr std::size_t MAX_EVENTS = 64;
  static constexpr std::size_t MAX_HELD = 255;
  static constexpr std::size_t MAX_BYTES = 1 + 2 * MAX_HELD + 1 + 2 * MAX_EVENTS + 1 + MAX_EVENTS + 12;

  std::size_t GetByteSize() const;
  // Writes GetByteSize() bytes at out. Lists longer than their limits throw.
  void Write(std::uint8_t* out) const;

  // Reads the frame that starts at data[offset], using no byte at or past data[size]. On
  // success fills frame, moves offset past the frame and returns null; otherwise returns
  // what is wrong and leaves offset alone. A down byte other than 0 reads as 1.
  static const char* Read(const std::uint8_t* data, std::size_t size, std::size_t& offset, CInputFrame& frame);

  // Checks the bytes of "input.dat": the length N must equal the bytes after it, which
  // must be whole frames with at most 64 key and 64 button events each, known button
  // codes and finite motion. Gives the frames (when frames is not null) or false with the
  // reason in error. Pure: bytes in, frames or an error out.
  static bool ParseReplay(const std::uint8_t* data, std::size_t size, std::vector<CInputFrame>* frames,
                          std::string& error);

  std::vector<ST_HELD_KEY> m_Held;
  std::vector<NInput::ST_KEY_TYPE> m_Keys;
  std::vector<NInput::E_BC_TYPE> m_Buttons;
  float m_fDX = 0.0f;
  float m_fDY = 0.0f;
  float m_fWheel = 0.0f;
};
