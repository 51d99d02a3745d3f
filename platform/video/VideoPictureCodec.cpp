#include "platform/video/VideoPictureCodec.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "platform/VideoDecoder.h"
#include "platform/video/VideoError.h"
#include "platform/video/VideoMemoryInput.h"

struct CVideoPictureCodec::SState {
  CVideoMemoryInput m_Input;
  AVCodecContext* m_pCodec = nullptr;
  AVPacket* m_pPacket = nullptr;
  AVFrame* m_pFrame = nullptr;
  SwsContext* m_pScale = nullptr;
  int m_nStream = -1;
  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
  AVRational m_Rate{0, 1};
  // Presentation times of the frames in order, and whether a frame's packet is a key frame.
  std::vector<std::int64_t> m_Times;
  std::vector<bool> m_Keys;
  // The converter's own picture: rows padded and aligned, room after the last row.
  std::vector<std::uint8_t> m_Scratch;
  unsigned m_nDecoded = 0;      // frame in m_pFrame; == count when none
  bool m_bEndOfStream = false;  // the decoder was drained: only a seek goes on

  ~SState() {
    sws_freeContext(m_pScale);
    av_frame_free(&m_pFrame);
    av_packet_free(&m_pPacket);
    avcodec_free_context(&m_pCodec);
  }

  unsigned Count() const { return static_cast<unsigned>(m_Times.size()); }

  // The frame whose time is the nearest at or after `time` (count when past the last).
  unsigned FrameAt(std::int64_t time) const {
    return static_cast<unsigned>(std::lower_bound(m_Times.begin(), m_Times.end(), time) - m_Times.begin());
  }

  bool IndexFrames(std::string* error);
  bool SeekBefore(unsigned frame, std::string* error);
  bool DecodeUpTo(unsigned frame, std::string* error);
};

CVideoPictureCodec::CVideoPictureCodec() = default;
CVideoPictureCodec::~CVideoPictureCodec() = default;

bool CVideoPictureCodec::Open(const void* data, std::size_t size, std::string* error) {
  m_pState.reset();
  auto state = std::make_unique<SState>();
  if (!state->m_Input.Open(data, size, error)) return false;
  AVFormatContext* format = state->m_Input.GetFormat();
  const AVCodec* codec = nullptr;
  state->m_nStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (state->m_nStream < 0 || codec == nullptr) {
    *error = state->m_nStream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video stream" : "no video stream";
    return false;
  }
  AVStream* stream = format->streams[state->m_nStream];
  const AVCodecParameters* params = stream->codecpar;
  if (params->width <= 0 || params->height <= 0 || static_cast<unsigned>(params->width) > CVideoDecoder::MAX_SIDE ||
      static_cast<unsigned>(params->height) > CVideoDecoder::MAX_SIDE) {
    *error = "unsupported picture size " + std::to_string(params->width) + "x" + std::to_string(params->height);
    return false;
  }
  state->m_nWidth = static_cast<unsigned>(params->width);
  state->m_nHeight = static_cast<unsigned>(params->height);
  state->m_Rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate
                                                                                     : stream->r_frame_rate;
  if (state->m_Rate.num <= 0 || state->m_Rate.den <= 0) {
    *error = "no frame rate";
    return false;
  }
  av_reduce(&state->m_Rate.num, &state->m_Rate.den, state->m_Rate.num, state->m_Rate.den, 1 << 30);

  state->m_pCodec = avcodec_alloc_context3(codec);
  state->m_pPacket = av_packet_alloc();
  state->m_pFrame = av_frame_alloc();
  if (state->m_pCodec == nullptr || state->m_pPacket == nullptr || state->m_pFrame == nullptr) {
    *error = "out of memory";
    return false;
  }
  int result = avcodec_parameters_to_context(state->m_pCodec, params);
  if (result >= 0) {
    state->m_pCodec->thread_count = 0;  // as many as FFmpeg finds useful
    state->m_pCodec->pkt_timebase = stream->time_base;
    result = avcodec_open2(state->m_pCodec, codec, nullptr);
  }
  if (result < 0) {
    *error = "its decoder does not start (" + VideoErrorText(result) + ")";
    return false;
  }
  if (!state->IndexFrames(error)) return false;
  state->m_nDecoded = state->Count();
  if (!state->SeekBefore(0, error) || !state->DecodeUpTo(0, error)) return false;
  m_pState = std::move(state);
  return true;
}

unsigned CVideoPictureCodec::GetWidth() const { return m_pState ? m_pState->m_nWidth : 0; }
unsigned CVideoPictureCodec::GetHeight() const { return m_pState ? m_pState->m_nHeight : 0; }
unsigned CVideoPictureCodec::GetFrameCount() const { return m_pState ? m_pState->Count() : 0; }
int CVideoPictureCodec::GetRateNumerator() const { return m_pState ? m_pState->m_Rate.num : 0; }
int CVideoPictureCodec::GetRateDenominator() const { return m_pState ? m_pState->m_Rate.den : 1; }
unsigned CVideoPictureCodec::GetDecodedFrame() const { return m_pState ? m_pState->m_nDecoded : 0; }

// Reads every packet once (the file is in memory: no decoding, only the container) for the
// frame times and key frames, and compares their number with what the header declares.
bool CVideoPictureCodec::SState::IndexFrames(std::string* error) {
  AVFormatContext* format = m_Input.GetFormat();
  const AVStream* stream = format->streams[m_nStream];
  std::vector<std::pair<std::int64_t, bool>> frames;
  std::int64_t previous = -1;
  for (;;) {
    const int result = av_read_frame(format, m_pPacket);
    if (result == AVERROR_EOF) break;
    if (result < 0) {
      *error = "damaged or cut short after " + std::to_string(frames.size()) + " frames (" + VideoErrorText(result) + ")";
      return false;
    }
    if (m_pPacket->stream_index == m_nStream && m_pPacket->size > 0) {
      if (frames.size() >= CVideoDecoder::MAX_FRAMES) {
        av_packet_unref(m_pPacket);
        *error = "more than " + std::to_string(CVideoDecoder::MAX_FRAMES) + " frames";
        return false;
      }
      std::int64_t time = m_pPacket->pts != AV_NOPTS_VALUE ? m_pPacket->pts : m_pPacket->dts;
      if (time == AV_NOPTS_VALUE) time = previous + 1;
      previous = time;
      frames.emplace_back(time, (m_pPacket->flags & AV_PKT_FLAG_KEY) != 0);
    }
    av_packet_unref(m_pPacket);
  }
  if (frames.empty()) {
    *error = "no frames";
    return false;
  }
  if (stream->nb_frames > 0 && static_cast<std::int64_t>(frames.size()) < stream->nb_frames) {
    *error = "cut short: " + std::to_string(frames.size()) + " of " + std::to_string(stream->nb_frames) +
             " frames are in the file";
    return false;
  }
  std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Equal times would make frames unreachable: each frame gets a time of its own.
    std::int64_t time = frames[i].first;
    if (!m_Times.empty() && time <= m_Times.back()) time = m_Times.back() + 1;
    m_Times.push_back(time);
    m_Keys.push_back(frames[i].second);
  }
  m_Keys[0] = true;  // the start is always a place to decode from
  return true;
}

bool CVideoPictureCodec::SState::SeekBefore(unsigned frame, std::string* error) {
  unsigned key = frame;
  while (key > 0 && !m_Keys[key]) --key;
  AVFormatContext* format = m_Input.GetFormat();
  int result = av_seek_frame(format, m_nStream, m_Times[key], AVSEEK_FLAG_BACKWARD);
  if (result < 0 && key > 0) result = av_seek_frame(format, m_nStream, m_Times[0], AVSEEK_FLAG_BACKWARD);
  if (result < 0) result = avformat_seek_file(format, -1, INT64_MIN, 0, 0, 0);
  if (result < 0) {
    *error = "cannot seek to frame " + std::to_string(frame) + " (" + VideoErrorText(result) + ")";
    return false;
  }
  avcodec_flush_buffers(m_pCodec);
  m_bEndOfStream = false;
  m_nDecoded = Count();
  return true;
}

// Decodes onward until the picture holds `frame` (or the first frame after it, for a frame
// the decoder skips).
bool CVideoPictureCodec::SState::DecodeUpTo(unsigned frame, std::string* error) {
  AVFormatContext* format = m_Input.GetFormat();
  bool draining = false;
  unsigned last = m_nDecoded;
  for (;;) {
    int result = avcodec_receive_frame(m_pCodec, m_pFrame);
    if (result == 0) {
      const std::int64_t time = m_pFrame->best_effort_timestamp;
      last = time != AV_NOPTS_VALUE ? FrameAt(time) : (last >= Count() ? 0 : last + 1);
      m_nDecoded = std::min(last, Count() - 1);
      if (last >= frame) return true;
      continue;
    }
    if (result == AVERROR_EOF) {
      m_bEndOfStream = true;
      *error = "the stream ends before frame " + std::to_string(frame);
      return false;
    }
    if (result != AVERROR(EAGAIN)) {
      *error = "frame " + std::to_string(frame) + " does not decode (" + VideoErrorText(result) + ")";
      return false;
    }
    if (draining) continue;
    result = av_read_frame(format, m_pPacket);
    if (result < 0) {
      draining = true;
      avcodec_send_packet(m_pCodec, nullptr);
      continue;
    }
    if (m_pPacket->stream_index == m_nStream && m_pPacket->size > 0) {
      result = avcodec_send_packet(m_pCodec, m_pPacket);
      // A damaged packet is dropped, as players do; the next key frame recovers.
      if (result < 0 && result != AVERROR_INVALIDDATA && result != AVERROR(EAGAIN)) {
        av_packet_unref(m_pPacket);
        *error = "frame " + std::to_string(frame) + " does not decode (" + VideoErrorText(result) + ")";
        return false;
      }
    }
    av_packet_unref(m_pPacket);
  }
}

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
  bool seek = s.m_nDecoded >= s.Count() || frame < s.m_nDecoded || s.m_bEndOfStream;
  for (unsigned f = s.m_nDecoded + 1; !seek && f <= frame; ++f) seek = s.m_Keys[f] && f < frame;
  if (seek && !s.SeekBefore(frame, error)) return false;
  return s.DecodeUpTo(frame, error);
}

void CVideoPictureCodec::CopyBGRA(void* target, int pitch, unsigned rows) const {
  if (!m_pState || m_pState->m_nDecoded >= m_pState->Count() || target == nullptr) return;
  SState& s = *m_pState;
  const AVFrame* frame = s.m_pFrame;
  s.m_pScale = sws_getCachedContext(s.m_pScale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                    static_cast<int>(s.m_nWidth), static_cast<int>(s.m_nHeight), AV_PIX_FMT_BGRA,
                                    SWS_POINT, nullptr, nullptr, nullptr);
  if (s.m_pScale == nullptr) return;
  const unsigned height = std::min(rows, s.m_nHeight);
  // The converter writes whole blocks of pixels: past a row's end when the width is not a
  // multiple of the block, and so past the last row of a picture packed row after row. It
  // writes into a picture of our own with aligned, padded rows and room after the last
  // one; the rows asked for are copied out.
  constexpr std::size_t ALIGN = 64;
  const std::size_t rowBytes = std::size_t{s.m_nWidth} * 4;
  const std::size_t paddedPitch = (rowBytes + 2 * ALIGN - 1) / ALIGN * ALIGN;
  s.m_Scratch.resize(paddedPitch * (std::size_t{s.m_nHeight} + 1) + ALIGN);
  const auto address = reinterpret_cast<std::uintptr_t>(s.m_Scratch.data());
  std::uint8_t* scratch = s.m_Scratch.data() + (ALIGN - address % ALIGN) % ALIGN;
  std::uint8_t* scratchPlanes[4] = {scratch, nullptr, nullptr, nullptr};
  int scratchPitches[4] = {static_cast<int>(paddedPitch), 0, 0, 0};
  sws_scale(s.m_pScale, frame->data, frame->linesize, 0, frame->height, scratchPlanes, scratchPitches);
  auto* out = static_cast<std::uint8_t*>(target);
  for (unsigned y = 0; y < height; ++y)
    std::copy_n(scratch + std::size_t{y} * paddedPitch, rowBytes, out + std::ptrdiff_t(y) * pitch);
}
