#include "platform/video/VideoPictureCodec.h"

#include <algorithm>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "platform/video/VideoError.h"
#include "platform/video/VideoFrameIndex.h"

namespace {

// Pictures up to this many pixels decode on the caller's thread alone: threads would cost more
// to start and to wait for than the picture takes to decode.
constexpr unsigned SMALL_PICTURE_PIXELS = 256 * 256;

}  // namespace

struct CVideoPictureCodec::SState {
  std::shared_ptr<const CVideoFrameIndex> m_pIndex;
  AVCodecContext* m_pCodec = nullptr;  // started at the first DecodeFrame
  AVFrame* m_pFrame = nullptr;
  SwsContext* m_pScale = nullptr;
  // The converter's own picture: rows padded and aligned, room after the last row.
  std::vector<std::uint8_t> m_Scratch;
  unsigned m_nDecoded = 0;        // frame in m_pFrame; == count when none
  std::size_t m_nNextPacket = 0;  // the index's packet the decoder is sent next
  bool m_bSent = false;           // packets were sent since the start or the last flush
  bool m_bDraining = false;       // every packet was sent and the end signalled
  bool m_bEndOfStream = false;    // the decoder was drained: only a jump goes on

  ~SState() {
    sws_freeContext(m_pScale);
    av_frame_free(&m_pFrame);
    avcodec_free_context(&m_pCodec);
  }

  unsigned Count() const { return m_pIndex->GetFrameCount(); }

  bool StartDecoder(std::string* error);
  void JumpTo(unsigned key);
  bool DecodeUpTo(unsigned frame, std::string* error);
};

CVideoPictureCodec::CVideoPictureCodec() = default;
CVideoPictureCodec::~CVideoPictureCodec() = default;

bool CVideoPictureCodec::Open(const void* data, std::size_t size, std::string* error) {
  m_pState.reset();
  auto state = std::make_unique<SState>();
  state->m_pIndex = CVideoFrameIndex::Share(data, size, error);
  if (state->m_pIndex == nullptr) return false;
  state->m_nDecoded = state->Count();
  m_pState = std::move(state);
  return true;
}

unsigned CVideoPictureCodec::GetWidth() const { return m_pState ? m_pState->m_pIndex->GetWidth() : 0; }
unsigned CVideoPictureCodec::GetHeight() const { return m_pState ? m_pState->m_pIndex->GetHeight() : 0; }
unsigned CVideoPictureCodec::GetFrameCount() const { return m_pState ? m_pState->Count() : 0; }
int CVideoPictureCodec::GetRateNumerator() const { return m_pState ? m_pState->m_pIndex->GetRate().num : 0; }
int CVideoPictureCodec::GetRateDenominator() const { return m_pState ? m_pState->m_pIndex->GetRate().den : 1; }
unsigned CVideoPictureCodec::GetDecodedFrame() const { return m_pState ? m_pState->m_nDecoded : 0; }

// FFmpeg's decoder of the stream. Frame threads are never used: each holds a picture back, so
// a jump would wait for all of them and refill them before its first picture.
bool CVideoPictureCodec::SState::StartDecoder(std::string* error) {
  const CVideoFrameIndex& index = *m_pIndex;
  m_pCodec = avcodec_alloc_context3(index.GetCodec());
  m_pFrame = av_frame_alloc();
  if (m_pCodec == nullptr || m_pFrame == nullptr) {
    avcodec_free_context(&m_pCodec);
    *error = "out of memory";
    return false;
  }
  int result = avcodec_parameters_to_context(m_pCodec, index.GetParameters());
  if (result >= 0) {
    m_pCodec->thread_type = FF_THREAD_SLICE;
    m_pCodec->thread_count = index.GetWidth() * index.GetHeight() <= SMALL_PICTURE_PIXELS ? 1 : 0;
    m_pCodec->pkt_timebase = index.GetTimeBase();
    result = avcodec_open2(m_pCodec, index.GetCodec(), nullptr);
  }
  if (result < 0) {
    avcodec_free_context(&m_pCodec);
    *error = "its decoder does not start (" + VideoErrorText(result) + ")";
    return false;
  }
  return true;
}

// Decoding goes on from the key frame's packet; what the decoder held is dropped.
void CVideoPictureCodec::SState::JumpTo(unsigned key) {
  if (m_bSent) avcodec_flush_buffers(m_pCodec);
  m_nNextPacket = m_pIndex->StartPacketOf(key);
  m_bSent = m_bDraining = m_bEndOfStream = false;
  m_nDecoded = Count();
}

// Decodes onward until the picture holds `frame` (or the first frame after it, for a frame
// the decoder skips).
bool CVideoPictureCodec::SState::DecodeUpTo(unsigned frame, std::string* error) {
  const CVideoFrameIndex& index = *m_pIndex;
  unsigned last = m_nDecoded;
  for (;;) {
    int result = avcodec_receive_frame(m_pCodec, m_pFrame);
    if (result == 0) {
      const std::int64_t time = m_pFrame->best_effort_timestamp;
      last = time != AV_NOPTS_VALUE ? index.FrameAt(time) : (last >= Count() ? 0 : last + 1);
      m_nDecoded = std::min(last, Count() - 1);
      if (last >= frame) return true;
      continue;
    }
    if (result == AVERROR_EOF || (result == AVERROR(EAGAIN) && m_bDraining)) {
      m_bEndOfStream = true;
      *error = "the stream ends before frame " + std::to_string(frame);
      return false;
    }
    if (result != AVERROR(EAGAIN)) {
      *error = "frame " + std::to_string(frame) + " does not decode (" + VideoErrorText(result) + ")";
      return false;
    }
    m_bSent = true;
    if (m_nNextPacket >= index.GetPacketCount()) {
      m_bDraining = true;
      avcodec_send_packet(m_pCodec, nullptr);
      continue;
    }
    result = avcodec_send_packet(m_pCodec, index.GetPacket(m_nNextPacket++));
    // A damaged packet is dropped, as players do; the next key frame recovers.
    if (result < 0 && result != AVERROR_INVALIDDATA && result != AVERROR(EAGAIN)) {
      *error = "frame " + std::to_string(frame) + " does not decode (" + VideoErrorText(result) + ")";
      return false;
    }
  }
}

// Onward decoding when the frame lies ahead and no key frame after the decoded one comes
// before it; otherwise a jump to the key frame at or before it (for a key frame that is the
// frame itself, so a step back among key frames decodes one picture).
bool CVideoPictureCodec::DecodeFrame(unsigned frame, std::string* error) {
  if (!m_pState) {
    *error = "not open";
    return false;
  }
  SState& s = *m_pState;
  if (frame >= s.Count()) {
    *error = "frame " + std::to_string(frame) + " is past the last (" + std::to_string(s.Count()) + " frames)";
    return false;
  }
  if (frame == s.m_nDecoded) return true;
  if (s.m_pCodec == nullptr && !s.StartDecoder(error)) return false;
  const unsigned key = s.m_pIndex->KeyBefore(frame);
  const bool onward = s.m_nDecoded < s.Count() && frame > s.m_nDecoded && !s.m_bEndOfStream && key <= s.m_nDecoded + 1;
  if (!onward) s.JumpTo(key);
  return s.DecodeUpTo(frame, error);
}

void CVideoPictureCodec::CopyBGRA(void* target, int pitch, unsigned rows) const {
  if (!m_pState || m_pState->m_nDecoded >= m_pState->Count() || target == nullptr) return;
  SState& s = *m_pState;
  const AVFrame* frame = s.m_pFrame;
  const unsigned width = s.m_pIndex->GetWidth(), pictureHeight = s.m_pIndex->GetHeight();
  s.m_pScale = sws_getCachedContext(s.m_pScale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                    static_cast<int>(width), static_cast<int>(pictureHeight), AV_PIX_FMT_BGRA,
                                    SWS_POINT, nullptr, nullptr, nullptr);
  if (s.m_pScale == nullptr) return;
  const unsigned height = std::min(rows, pictureHeight);
  // The converter writes whole blocks of pixels: past a row's end when the width is not a
  // multiple of the block, and so past the last row of a picture packed row after row. It
  // writes into a picture of our own with aligned, padded rows and room after the last
  // one; the rows asked for are copied out.
  constexpr std::size_t ALIGN = 64;
  const std::size_t rowBytes = std::size_t{width} * 4;
  const std::size_t paddedPitch = (rowBytes + 2 * ALIGN - 1) / ALIGN * ALIGN;
  s.m_Scratch.resize(paddedPitch * (std::size_t{pictureHeight} + 1) + ALIGN);
  const auto address = reinterpret_cast<std::uintptr_t>(s.m_Scratch.data());
  std::uint8_t* scratch = s.m_Scratch.data() + (ALIGN - address % ALIGN) % ALIGN;
  std::uint8_t* scratchPlanes[4] = {scratch, nullptr, nullptr, nullptr};
  int scratchPitches[4] = {static_cast<int>(paddedPitch), 0, 0, 0};
  sws_scale(s.m_pScale, frame->data, frame->linesize, 0, frame->height, scratchPlanes, scratchPitches);
  auto* out = static_cast<std::uint8_t*>(target);
  for (unsigned y = 0; y < height; ++y)
    std::copy_n(scratch + std::size_t{y} * paddedPitch, rowBytes, out + std::ptrdiff_t(y) * pitch);
}
