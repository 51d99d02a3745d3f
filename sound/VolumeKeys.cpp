/*
 * Steps a volume from the held state of two keys, so the change repeats with every call.
 */
#include "sound/VolumeKeys.h"

#include <algorithm>

#include "core/Input.h"

namespace NSound {

namespace {

bool IsKeyDown(const CInput& input, int code) { return (input.m_KeyState[code] & 0x80) != 0; }

}  // namespace

float StepVolumeByKeys(float volume, int downKey, int upKey) {
  const CInput* input = CSingleton<CInput>::m_instance;
  if (input == nullptr) return volume;
  // Lowering comes first: with both keys held, 0 stays 0 and then becomes 0.05.
  if (IsKeyDown(*input, downKey)) volume = std::max(volume - VOLUME_KEY_STEP, 0.0f);
  if (IsKeyDown(*input, upKey)) volume = std::min(volume + VOLUME_KEY_STEP, 1.0f);
  return volume;
}

}  // namespace NSound
