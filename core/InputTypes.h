#pragma once
// The records the input hands to its readers: key events, mouse-button events, and the
// modes of the input (live, recording, playing back).
#include <cstdint>

namespace NInput {

// One key event of a poll: the key code and whether it went down (1) or up (0).
struct ST_KEY_TYPE {
  std::uint8_t key;
  std::uint8_t isDown;
};

// One mouse-button event of a poll. BC_NONE marks an event that a reader has consumed.
enum E_BC_TYPE : std::uint8_t {
  BC_LEFT_DOWN = 0,
  BC_LEFT_UP = 1,
  BC_RIGHT_DOWN = 2,
  BC_RIGHT_UP = 3,
  BC_MIDDLE_DOWN = 4,
  BC_MIDDLE_UP = 5,
  BC_NONE = 6,
};

}  // namespace NInput

enum E_INPUT_MODE {
  IM_LIVE = 0,
  IM_RECORD = 1,
  IM_PLAYBACK = 2,
};
