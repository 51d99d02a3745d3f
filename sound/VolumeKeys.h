#pragma once
// The keys that step a sound manager's volume while they are held (music: NumPad 7/9,
// ambience: NumPad 4/6, unit sounds: NumPad 1/3), read from the game's keyboard state.

namespace NSound {

// The volume change of one step with a key held.
constexpr float VOLUME_KEY_STEP = 0.05f;

// The volume after one step, kept within 0..1 after each key: lowered while `downKey` is
// held, raised while `upKey` is (DIK codes); unchanged without the input.
float StepVolumeByKeys(float volume, int downKey, int upKey);

}  // namespace NSound
