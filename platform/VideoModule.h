#pragma once
// The video codecs live in a module of their own (VIDEO_MODULE_FILE, beside the executable)
// that links FFmpeg, so that a process loads FFmpeg and its many libraries only when it
// opens its first video, not at its start. The module is opened from the executable's own
// folder, never from a path of outside input, once per process; the decoder and the sound
// track of the video layer (VideoDecoder.h, VideoSound.h) work through these interfaces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* VIDEO_MODULE_FILE = "libcorvanex-video.so";
inline constexpr const char* VIDEO_MODULE_ENTRY = "CorvanexVideoModule";
// Changes whenever the interfaces below change: a stale module is refused.
inline constexpr int VIDEO_MODULE_VERSION = 2;

// The picture side of a video held in memory; see CVideoDecoder for what each call does
// (Open is its OpenIndexed).
class IVideoPicture {
 public:
  virtual ~IVideoPicture() = default;
  virtual bool Open(const void* data, std::size_t size, std::string* error) = 0;
  virtual unsigned GetWidth() const = 0;
  virtual unsigned GetHeight() const = 0;
  virtual unsigned GetFrameCount() const = 0;
  virtual int GetRateNumerator() const = 0;
  virtual int GetRateDenominator() const = 0;
  virtual bool DecodeFrame(unsigned frame, std::string* error) = 0;
  virtual unsigned GetDecodedFrame() const = 0;
  virtual void CopyBGRA(void* target, int pitch, unsigned rows) const = 0;
};

// The sound track of a video held in memory, decoded to 16-bit samples, mono or stereo at
// the track's own rate.
class IVideoTrack {
 public:
  virtual ~IVideoTrack() = default;
  // false when the file has no sound track that decodes.
  virtual bool Open(const void* data, std::size_t size) = 0;
  virtual int GetRate() const = 0;
  virtual int GetChannels() const = 0;
  // Decoding goes on from `seconds` into the track.
  virtual void Seek(double seconds) = 0;
  // Appends decoded samples until `frames` sample frames are pending or the track ends.
  virtual void Fill(std::size_t frames, std::vector<std::int16_t>* pending) = 0;
};

struct SVideoModule {
  int version;
  IVideoPicture* (*newPicture)();
  IVideoTrack* (*newTrack)();
};

// The module, opened on the first call; nullptr with the reason in error when it is missing
// or does not fit this build.
const SVideoModule* OpenVideoModule(std::string* error);
