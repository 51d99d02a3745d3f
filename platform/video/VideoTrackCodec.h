#pragma once
// The video module's decoder of a video's sound track over FFmpeg: a demuxer of its own over
// the bytes reads the best audio stream, and the samples are converted to 16 bits, mono or
// stereo at the track's rate.
#include <memory>

#include "platform/VideoModule.h"

class CVideoTrackCodec final : public IVideoTrack {
 public:
  CVideoTrackCodec();
  ~CVideoTrackCodec() override;
  CVideoTrackCodec(const CVideoTrackCodec&) = delete;
  CVideoTrackCodec& operator=(const CVideoTrackCodec&) = delete;

  bool Open(const void* data, std::size_t size) override;
  int GetRate() const override;
  int GetChannels() const override;
  void Seek(double seconds) override;
  void Fill(std::size_t frames, std::vector<std::int16_t>* pending) override;

 private:
  struct SState;
  std::unique_ptr<SState> m_pState;
};
