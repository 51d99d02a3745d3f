#pragma once
// The picture side of a video held in memory, over FFmpeg: the container recognised from
// its content, its best video stream decoded by FFmpeg's own decoder (Bink 1 included) and
// converted to 32-bit BGRA rows with alpha. Frames count from 0 in presentation order; the
// frame count comes from the packets the file really holds, so a file cut short opens with
// the reason instead of failing in the middle. Errors are returned as text: the callers
// above the platform layer turn them into their own exceptions. The decoding runs in the
// video module (VideoModule.h), loaded at the first Open; a missing module is Open's error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class IVideoPicture;

class CVideoDecoder {
 public:
  CVideoDecoder();
  ~CVideoDecoder();
  CVideoDecoder(const CVideoDecoder&) = delete;
  CVideoDecoder& operator=(const CVideoDecoder&) = delete;

  // Opens the video and decodes its first frame. The bytes must outlive the decoder.
  // false with the reason in error (not a video, no frames, no frame rate, cut short, a
  // first frame that does not decode, ...).
  bool Open(const void* data, std::size_t size, std::string* error);
  // Opens the video without decoding: the container is read and its frames indexed (once
  // for all decoders open on equal bytes at the same time), and the decoder starts at the
  // first DecodeFrame, which then reports what Open would have. For the many videos of a
  // screen of which few are ever shown.
  bool OpenIndexed(const void* data, std::size_t size, std::string* error);
  void Close();
  bool IsOpen() const;

  unsigned GetWidth() const;
  unsigned GetHeight() const;
  unsigned GetFrameCount() const;
  // The frame rate as a fraction (both at least 1 for an open video).
  int GetRateNumerator() const;
  int GetRateDenominator() const;

  // Makes the picture hold the frame (0 .. count - 1): nothing when it already does, onward
  // decoding when it lies ahead with no key frame between, otherwise decoding from the key
  // frame at or before it (the frame itself when it is one: no other frame is decoded).
  bool DecodeFrame(unsigned frame, std::string* error);
  // The frame the picture holds (the frame count before the first decode).
  unsigned GetDecodedFrame() const;
  // Writes the picture as BGRA rows (alpha 255 for videos without alpha) of GetWidth pixels;
  // at most `rows` rows.
  void CopyBGRA(void* target, int pitch, unsigned rows) const;

  // Limits for what a file may declare.
  static constexpr unsigned MAX_SIDE = 8192;
  static constexpr unsigned MAX_FRAMES = 1u << 22;

 private:
  std::unique_ptr<IVideoPicture> m_pPicture;
};
