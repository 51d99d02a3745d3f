/*
 * Decodes the sound track of a video in memory to interleaved 16-bit samples, mono or stereo, at
 * the track's own rate. Open prepares demuxer, decoder and converter in a local state and stores
 * it only when each step worked, so the other methods take a null state as closed. Fill moves
 * packets from the demuxer to the decoder, and Convert appends the decoded sound to the caller's
 * vector. Seek repositions the demuxer, empties the decoder and lets Fill run again after the end.
 */
#include "platform/video/VideoTrackCodec.h"

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include "platform/video/VideoMemoryInput.h"

struct CVideoTrackCodec::SState {
  CVideoMemoryInput m_Input;
  AVCodecContext* m_pCodec = nullptr;
  AVPacket* m_pPacket = nullptr;
  AVFrame* m_pFrame = nullptr;
  SwrContext* m_pResample = nullptr;
  int m_nStreamIndex = -1;
  int m_nRate = 0;
  int m_nChannels = 0;
  bool m_bEnded = false;

  // The body runs before m_Input is destroyed, so the decoder goes before the demuxer. The free
  // calls accept null, which covers an Open that stopped early.
  ~SState() {
    swr_free(&m_pResample);
    av_frame_free(&m_pFrame);
    av_packet_free(&m_pPacket);
    avcodec_free_context(&m_pCodec);
  }

  void Convert(std::vector<std::int16_t>* pending);
};

CVideoTrackCodec::CVideoTrackCodec() = default;
CVideoTrackCodec::~CVideoTrackCodec() = default;

bool CVideoTrackCodec::Open(const void* data, std::size_t size) {
  m_pState.reset();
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
  // One channel stays mono and two or more become stereo, so a six-channel track is mixed down to
  // 2.
  s->m_nChannels = s->m_pCodec->ch_layout.nb_channels >= 2 ? 2 : 1;
  if (s->m_nRate < 1000 || s->m_nRate > 192000 || s->m_pCodec->ch_layout.nb_channels < 1) return false;
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, s->m_nChannels);
  // Input and output rate are equal: only the sample format and the channel layout change.
  const int result = swr_alloc_set_opts2(&s->m_pResample, &layout, AV_SAMPLE_FMT_S16, s->m_nRate,
                                         &s->m_pCodec->ch_layout, s->m_pCodec->sample_fmt, s->m_nRate, 0, nullptr);
  av_channel_layout_uninit(&layout);
  if (result < 0 || swr_init(s->m_pResample) < 0) return false;
  m_pState = std::move(s);
  return true;
}

int CVideoTrackCodec::GetRate() const { return m_pState ? m_pState->m_nRate : 0; }
int CVideoTrackCodec::GetChannels() const { return m_pState ? m_pState->m_nChannels : 0; }

void CVideoTrackCodec::Seek(double seconds) {
  if (!m_pState) return;
  SState& s = *m_pState;
  const auto time = static_cast<std::int64_t>(seconds * AV_TIME_BASE);
  // Stream -1 makes the times count in AV_TIME_BASE units, so 1.5 seconds is 1500000. With the
  // target as upper limit too, the seek aims at or before it.
  avformat_seek_file(s.m_Input.GetFormat(), -1, INT64_MIN, time, time, 0);
  // Drops sound from the old position and also ends draining, after which the decoder takes
  // packets again.
  avcodec_flush_buffers(s.m_pCodec);
  s.m_bEnded = false;
}

void CVideoTrackCodec::Fill(std::size_t frames, std::vector<std::int16_t>* pending) {
  if (!m_pState) return;
  SState& s = *m_pState;
  AVFormatContext* format = s.m_Input.GetFormat();
  // Samples already pending count: 2048 stereo samples are 1024 frames. Decoded frames are
  // converted whole, so the result can exceed the request.
  while (!s.m_bEnded && pending->size() / s.m_nChannels < frames) {
    const int received = avcodec_receive_frame(s.m_pCodec, s.m_pFrame);
    if (received == 0) {
      s.Convert(pending);
      av_frame_unref(s.m_pFrame);
      continue;
    }
    if (received != AVERROR(EAGAIN)) {  // the end, or a decoder that gave up: silence from here
      s.m_bEnded = true;
      break;
    }
    // A failed read counts as the end. The null packet starts draining: the decoder hands out what
    // it still holds, then reports its end, which sets m_bEnded.
    if (av_read_frame(format, s.m_pPacket) < 0) {
      avcodec_send_packet(s.m_pCodec, nullptr);
      continue;
    }
    if (s.m_pPacket->stream_index == s.m_nStreamIndex) avcodec_send_packet(s.m_pCodec, s.m_pPacket);  // bad packets dropped
    av_packet_unref(s.m_pPacket);
  }
}

void CVideoTrackCodec::SState::Convert(std::vector<std::int16_t>* pending) {
  // An upper bound, so the vector grows first and is trimmed after: in stereo, 100 old samples
  // with room 1024 make 2148, and 1000 frames made cut that to 2100. A failed conversion goes back
  // to 100.
  const int room = swr_get_out_samples(m_pResample, m_pFrame->nb_samples);
  if (room <= 0) return;
  const std::size_t old = pending->size();
  pending->resize(old + static_cast<std::size_t>(room) * m_nChannels);
  // Taken after the resize, which may move the storage.
  auto* out = reinterpret_cast<std::uint8_t*>(pending->data() + old);
  const int made = swr_convert(m_pResample, &out, room, const_cast<const std::uint8_t**>(m_pFrame->extended_data),
                               m_pFrame->nb_samples);
  pending->resize(old + static_cast<std::size_t>(made > 0 ? made : 0) * m_nChannels);
}
