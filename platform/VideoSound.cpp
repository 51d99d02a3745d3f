#include "platform/VideoSound.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include "platform/AudioStream.h"
#include "platform/VideoMemoryInput.h"

struct CVideoSound::SState {
  CVideoMemoryInput m_Input;
  AVCodecContext* m_pCodec = nullptr;
  AVPacket* m_pPacket = nullptr;
  AVFrame* m_pFrame = nullptr;
  SwrContext* m_pResample = nullptr;
  CAudioStream m_Stream;
  int m_nStreamIndex = -1;
  int m_nRate = 0;
  int m_nChannels = 0;
  bool m_bEnded = false;
  bool m_bPlaying = false;
  std::vector<std::int16_t> m_Pending;  // converted samples not yet queued
  std::size_t m_nQueuedFrames = 0;

  ~SState() {
    swr_free(&m_pResample);
    av_frame_free(&m_pFrame);
    av_packet_free(&m_pPacket);
    avcodec_free_context(&m_pCodec);
  }

  // Decodes until `frames` sample frames are pending or the track ends.
  void Fill(std::size_t frames);
  void Convert();
};

CVideoSound::CVideoSound() = default;
CVideoSound::~CVideoSound() = default;

bool CVideoSound::Open(const void* data, std::size_t size) {
  Close();
  if (!CAudioStream::HasDevice()) return false;
  auto s = std::make_unique<SState>();
  std::string error;
  if (!s->m_Input.Open(data, size, &error)) return false;
  AVFormatContext* format = s->m_Input.GetFormat();
  const AVCodec* codec = nullptr;
  s->m_nStreamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (s->m_nStreamIndex < 0 || codec == nullptr) return false;
  // Only the sound track's packets are of interest to this demuxer.
  for (unsigned i = 0; i < format->nb_streams; ++i)
    if (static_cast<int>(i) != s->m_nStreamIndex) format->streams[i]->discard = AVDISCARD_ALL;
  s->m_pCodec = avcodec_alloc_context3(codec);
  s->m_pPacket = av_packet_alloc();
  s->m_pFrame = av_frame_alloc();
  if (s->m_pCodec == nullptr || s->m_pPacket == nullptr || s->m_pFrame == nullptr) return false;
  const AVStream* stream = format->streams[s->m_nStreamIndex];
  if (avcodec_parameters_to_context(s->m_pCodec, stream->codecpar) < 0) return false;
  s->m_pCodec->pkt_timebase = stream->time_base;
  if (avcodec_open2(s->m_pCodec, codec, nullptr) < 0) return false;
  s->m_nRate = s->m_pCodec->sample_rate;
  s->m_nChannels = s->m_pCodec->ch_layout.nb_channels >= 2 ? 2 : 1;
  if (s->m_nRate < 1000 || s->m_nRate > 192000 || s->m_pCodec->ch_layout.nb_channels < 1) return false;
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, s->m_nChannels);
  const int result = swr_alloc_set_opts2(&s->m_pResample, &layout, AV_SAMPLE_FMT_S16, s->m_nRate,
                                         &s->m_pCodec->ch_layout, s->m_pCodec->sample_fmt, s->m_nRate, 0, nullptr);
  av_channel_layout_uninit(&layout);
  if (result < 0 || swr_init(s->m_pResample) < 0) return false;
  if (!s->m_Stream.Open(s->m_nRate, s->m_nChannels)) return false;
  m_pState = std::move(s);
  return true;
}

void CVideoSound::Close() { m_pState.reset(); }
bool CVideoSound::IsAudible() const { return m_pState != nullptr; }
std::size_t CVideoSound::GetQueuedFrames() const { return m_pState ? m_pState->m_nQueuedFrames : 0; }

void CVideoSound::Start(double seconds) {
  if (!m_pState) return;
  SState& s = *m_pState;
  s.m_Stream.Stop();
  s.m_Pending.clear();
  s.m_nQueuedFrames = 0;
  const auto time = static_cast<std::int64_t>(seconds * AV_TIME_BASE);
  avformat_seek_file(s.m_Input.GetFormat(), -1, INT64_MIN, time, time, 0);
  avcodec_flush_buffers(s.m_pCodec);
  s.m_bEnded = false;
  s.m_bPlaying = true;
  Update();
}

void CVideoSound::Stop() {
  if (!m_pState) return;
  m_pState->m_Stream.Stop();
  m_pState->m_bPlaying = false;
}

void CVideoSound::Update() {
  if (!m_pState || !m_pState->m_bPlaying) return;
  SState& s = *m_pState;
  const auto block = static_cast<std::size_t>(s.m_nRate * BLOCK_SECONDS);
  for (int waiting = s.m_Stream.Update(); waiting < QUEUED_BLOCKS; ++waiting) {
    s.Fill(block);
    const std::size_t frames = std::min(block, s.m_Pending.size() / s.m_nChannels);
    if (frames == 0) return;
    s.m_Stream.Queue(s.m_Pending.data(), frames);
    s.m_Pending.erase(s.m_Pending.begin(), s.m_Pending.begin() + static_cast<std::ptrdiff_t>(frames * s.m_nChannels));
    s.m_nQueuedFrames += frames;
  }
}

void CVideoSound::SState::Fill(std::size_t frames) {
  AVFormatContext* format = m_Input.GetFormat();
  while (!m_bEnded && m_Pending.size() / m_nChannels < frames) {
    const int received = avcodec_receive_frame(m_pCodec, m_pFrame);
    if (received == 0) {
      Convert();
      av_frame_unref(m_pFrame);
      continue;
    }
    if (received != AVERROR(EAGAIN)) {  // the end, or a decoder that gave up: silence from here
      m_bEnded = true;
      break;
    }
    if (av_read_frame(format, m_pPacket) < 0) {
      avcodec_send_packet(m_pCodec, nullptr);
      continue;
    }
    if (m_pPacket->stream_index == m_nStreamIndex) avcodec_send_packet(m_pCodec, m_pPacket);  // bad packets dropped
    av_packet_unref(m_pPacket);
  }
}

void CVideoSound::SState::Convert() {
  const int room = swr_get_out_samples(m_pResample, m_pFrame->nb_samples);
  if (room <= 0) return;
  const std::size_t old = m_Pending.size();
  m_Pending.resize(old + static_cast<std::size_t>(room) * m_nChannels);
  auto* out = reinterpret_cast<std::uint8_t*>(m_Pending.data() + old);
  const int made = swr_convert(m_pResample, &out, room, const_cast<const std::uint8_t**>(m_pFrame->extended_data),
                               m_pFrame->nb_samples);
  m_Pending.resize(old + static_cast<std::size_t>(made > 0 ? made : 0) * m_nChannels);
}
