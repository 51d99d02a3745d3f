#pragma once
// One voice of the sound device (an OpenAL source) playing a CAudioBuffer.
//  - 2D use: source-relative, beside the listener, panned with SetPan (0 left, 0.5 centre,
//    1 right; a stereo buffer keeps its own channels and ignores the pan).
//  - 3D use: SetPosition3D places it in the world (game coordinates, left-handed) and it
//    is heard from the listener; the level falls off as DirectSound's does: full inside
//    the minimum distance, min / (min + rolloff x (d - min)) beyond it, no further fall
//    beyond the maximum distance. Only mono buffers are placed; stereo ones play as 2D.
// Made without a device, or after the device closed, every call does nothing and the
// getters answer as a stopped source would (positions still count in the buffer's frames).
#include <cstddef>
#include <memory>

#include "platform/AudioBuffer.h"
#include "platform/AudioDevice.h"

class CAudioSource {
 public:
  static constexpr int MAX_LOOPS = 4096;

  explicit CAudioSource(E_AUDIO_GROUP group = E_AUDIO_GROUP_2D);
  ~CAudioSource();
  CAudioSource(const CAudioSource&) = delete;
  CAudioSource& operator=(const CAudioSource&) = delete;

  // Stops the source and gives it this buffer (null: none).
  void SetBuffer(std::shared_ptr<const CAudioBuffer> buffer);
  const std::shared_ptr<const CAudioBuffer>& GetBuffer() const { return m_pBuffer; }

  // Plays the buffer loops times (0: endlessly; at most MAX_LOOPS) from the frame set by
  // SetPlayFrame (the start unless set), then stops by itself.
  void Play(int loops = 1);
  // Stops; the next Play or Resume starts at the beginning.
  void Stop();
  void Pause();
  // Continues a paused source; a stopped one starts from its play frame with the loop
  // count of the last Play (once when never played).
  void Resume();
  bool IsPlaying() const;
  bool IsPaused() const;

  // Linear gain 0..1 (clamped), multiplied by the group's and the master gain.
  void SetGain(float gain);
  float GetGain() const { return m_fGain; }
  // 2D: back beside the listener with this pan (see above).
  void SetPan(float pan);
  float GetPan() const { return m_fPan; }
  // 3D: world position in game coordinates.
  void SetPosition3D(float x, float y, float z);
  void GetPosition3D(float& x, float& y, float& z) const;
  bool IsPositional() const { return m_bPositional; }
  void SetDistances(float minDistance, float maxDistance);
  float GetMinDistance() const { return m_fMinDistance; }
  float GetMaxDistance() const { return m_fMaxDistance; }

  // Play position in sample frames within the buffer (while looping, within the current
  // pass). Set while playing it jumps at once; set while stopped it is where the next
  // Play or Resume starts. Beyond the end it is clamped to the last frame.
  void SetPlayFrame(std::size_t frame);
  std::size_t GetPlayFrame() const;
  std::size_t GetLengthFrames() const { return m_pBuffer ? m_pBuffer->GetFrames() : 0; }

  // The OpenAL source name; 0 without a device.
  unsigned GetId() const;

 private:
  bool Live() const;
  void Start(int loops);
  void Apply2D();

  unsigned m_nId = 0;
  unsigned m_nGeneration = 0;
  E_AUDIO_GROUP m_eGroup;
  std::shared_ptr<const CAudioBuffer> m_pBuffer;
  float m_fGain = 1.0f;
  float m_fPan = 0.5f;
  bool m_bPositional = false;
  float m_fPosition[3] = {0.0f, 0.0f, 0.0f};
  float m_fMinDistance = 1.0f;
  float m_fMaxDistance = 1.0e9f;
  std::size_t m_nStartFrame = 0;  // where a stopped source starts
  int m_nLoops = 1;               // passes queued by the last Play (0: endless)
};
