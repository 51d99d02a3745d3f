#pragma once
// The video module's decoder of a video's pictures over FFmpeg (see CVideoDecoder): Open reads
// the file's shared frame index (VideoFrameIndex.h); FFmpeg's decoder starts at the first
// DecodeFrame.
#include <memory>

#include "platform/VideoModule.h"

class CVideoPictureCodec final : public IVideoPicture {
 public:
  CVideoPictureCodec();
  ~CVideoPictureCodec() override;
  CVideoPictureCodec(const CVideoPictureCodec&) = delete;
  CVideoPictureCodec& operator=(const CVideoPictureCodec&) = delete;

  bool Open(const void* data, std::size_t size, std::string* error) override;
  unsigned GetWidth() const override;
  unsigned GetHeight() const override;
  unsigned GetFrameCount() const override;
  int GetRateNumerator() const override;
  int GetRateDenominator() const override;
  bool DecodeFrame(unsigned frame, std::string* error) override;
  unsigned GetDecodedFrame() const override;
  void CopyBGRA(void* target, int pitch, unsigned rows) const override;

 private:
  struct SState;
  std::unique_ptr<SState> m_pState;
};
