#pragma once
// The sound track of a video held in memory: the video module (VideoModule.h) decodes its
// best audio stream, and the samples (16 bits, mono or stereo
// at the track's rate) go to an OpenAL stream a few blocks ahead of what is heard. It runs
// on the caller's thread: Update, called often (the player calls it while it waits for the
// next frame), keeps the queue filled. A video without sound, or a machine without a
// sound device, plays silently.
#include <cstddef>
#include <memory>

class CVideoSound {
 public:
  CVideoSound();
  ~CVideoSound();
  CVideoSound(const CVideoSound&) = delete;
  CVideoSound& operator=(const CVideoSound&) = delete;

  // false (silent) when the file has no sound track that decodes or no device is open.
  bool Open(const void* data, std::size_t size);
  void Close();
  bool IsAudible() const;

  // Plays from `seconds` into the track.
  void Start(double seconds);
  void Stop();
  // Takes back played blocks and decodes new ones up to the queue's length.
  void Update();
  // Sample frames queued so far since Start (for tests).
  std::size_t GetQueuedFrames() const;

  // Blocks kept queued and their length.
  static constexpr int QUEUED_BLOCKS = 4;
  static constexpr double BLOCK_SECONDS = 0.05;

 private:
  struct SState;
  std::unique_ptr<SState> m_pState;
};
