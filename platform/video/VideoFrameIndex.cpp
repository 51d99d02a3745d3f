/*
 * Turns a video held in memory into a table of frames and packets, and hands the same table to
 * callers that open equal bytes. Share looks for a live index under a lock, else calls Build,
 * which opens a temporary demuxer, checks picture size and frame rate, copies the codec parameters
 * and has ReadPackets collect the packets and order the frames by time. A failed step sets the
 * error text and gives null, so a partly filled index never leaves Build. KeyBefore and FrameAt
 * then search the finished vectors.
 */
#include "platform/video/VideoFrameIndex.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string_view>
#include <tuple>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/VideoDecoder.h"
#include "platform/video/VideoError.h"
#include "platform/video/VideoMemoryInput.h"

namespace {

// The indexes alive, by the size and a hash of their bytes; an entry whose index every
// decoder let go is replaced or dropped at the next index built.
struct SShared {
  std::size_t size;
  std::size_t hash;
  // Weak, so the list itself keeps no index alive.
  std::weak_ptr<const CVideoFrameIndex> index;
};

std::mutex g_SharedLock;
std::vector<SShared> g_Shared;

}  // namespace

// Also runs for an index that Build gives up halfway, when the parameters may still be null.
CVideoFrameIndex::~CVideoFrameIndex() {
  for (AVPacket*& packet : m_Packets) av_packet_free(&packet);
  avcodec_parameters_free(&m_pParameters);
}

std::shared_ptr<const CVideoFrameIndex> CVideoFrameIndex::Share(const void* data, std::size_t size,
                                                                std::string* error) {
  // Null data gets hash 0 instead of a string_view over null; Build then reports it as an empty
  // file.
  const std::size_t hash =
      data != nullptr ? std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size)) : 0;
  {
    const std::lock_guard<std::mutex> lock(g_SharedLock);
    // lock() gives null for an index already let go, so the search passes over such entries.
    for (const SShared& shared : g_Shared)
      if (shared.size == size && shared.hash == hash)
        if (std::shared_ptr<const CVideoFrameIndex> index = shared.index.lock()) return index;
  }
  // Built outside the lock, so reading a long file does not hold up callers that want another one.
  std::shared_ptr<const CVideoFrameIndex> index = Build(data, size, error);
  if (index == nullptr) return nullptr;
  const std::lock_guard<std::mutex> lock(g_SharedLock);
  std::erase_if(g_Shared, [](const SShared& shared) { return shared.index.expired(); });
  g_Shared.push_back({size, hash, index});
  return index;
}

std::shared_ptr<const CVideoFrameIndex> CVideoFrameIndex::Build(const void* data, std::size_t size,
                                                                std::string* error) {
  CVideoMemoryInput input;
  if (!input.Open(data, size, error)) return nullptr;
  AVFormatContext* format = input.GetFormat();
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream < 0 || codec == nullptr) {
    *error = stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video stream" : "no video stream";
    return nullptr;
  }
  const AVStream* video = format->streams[stream];
  const AVCodecParameters* params = video->codecpar;
  // The signs are tested first, so a negative side cannot turn into a huge unsigned one.
  if (params->width <= 0 || params->height <= 0 || static_cast<unsigned>(params->width) > CVideoDecoder::MAX_SIDE ||
      static_cast<unsigned>(params->height) > CVideoDecoder::MAX_SIDE) {
    *error = "unsupported picture size " + std::to_string(params->width) + "x" + std::to_string(params->height);
    return nullptr;
  }
  // The constructor is private, which rules out make_shared. From here on an early return frees
  // what was gathered through the destructor.
  std::shared_ptr<CVideoFrameIndex> index(new CVideoFrameIndex);
  index->m_nWidth = static_cast<unsigned>(params->width);
  index->m_nHeight = static_cast<unsigned>(params->height);
  // The average rate comes first; r_frame_rate steps in when the container gives no usable
  // average.
  index->m_Rate = video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0 ? video->avg_frame_rate
                                                                                  : video->r_frame_rate;
  if (index->m_Rate.num <= 0 || index->m_Rate.den <= 0) {
    *error = "no frame rate";
    return nullptr;
  }
  // Lowest terms, so 50/2 becomes 25/1.
  av_reduce(&index->m_Rate.num, &index->m_Rate.den, index->m_Rate.num, index->m_Rate.den, 1 << 30);
  index->m_TimeBase = video->time_base;
  index->m_pCodec = codec;
  // A copy, because the stream's own parameters go away with the demuxer when input leaves scope.
  index->m_pParameters = avcodec_parameters_alloc();
  if (index->m_pParameters == nullptr || avcodec_parameters_copy(index->m_pParameters, params) < 0) {
    *error = "out of memory";
    return nullptr;
  }
  if (!index->ReadPackets(format, stream, error)) return nullptr;
  return index;
}

// Reads every packet once (the file is in memory: no decoding, only the container), keeps the
// stream's packets for the decoders, and compares their number with what the header declares.
bool CVideoFrameIndex::ReadPackets(AVFormatContext* format, int stream, std::string* error) {
  // (time, key frame, packet) of each frame, in decoding order first.
  std::vector<std::tuple<std::int64_t, bool, std::size_t>> frames;
  // Starts at -1 so that a first packet without any timestamp gets time 0.
  std::int64_t previous = -1;
  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr) {
    *error = "out of memory";
    return false;
  }
  for (;;) {
    const int result = av_read_frame(format, packet);
    if (result == AVERROR_EOF) break;
    if (result < 0) {
      av_packet_free(&packet);
      *error = "damaged or cut short after " + std::to_string(frames.size()) + " frames (" + VideoErrorText(result) + ")";
      return false;
    }
    // Packets of other streams and empty ones get no frame number; their reference is dropped
    // before the next read.
    if (packet->stream_index != stream || packet->size <= 0) {
      av_packet_unref(packet);
      continue;
    }
    // Tested before the frame is added, so a file with exactly MAX_FRAMES frames still passes.
    if (frames.size() >= CVideoDecoder::MAX_FRAMES) {
      av_packet_free(&packet);
      *error = "more than " + std::to_string(CVideoDecoder::MAX_FRAMES) + " frames";
      return false;
    }
    std::int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (time == AV_NOPTS_VALUE) time = previous + 1;
    previous = time;
    // m_Packets.size() is the place this packet takes at the push_back below; the two must stay in
    // step.
    frames.emplace_back(time, (packet->flags & AV_PKT_FLAG_KEY) != 0, m_Packets.size());
    // The packet outlives the demuxer: its bytes must be its own.
    AVPacket* kept = av_packet_alloc();
    if (kept == nullptr || av_packet_make_refcounted(packet) < 0) {
      av_packet_free(&kept);
      av_packet_free(&packet);
      *error = "out of memory";
      return false;
    }
    // Moving the reference leaves packet blank and ready for the next read.
    av_packet_move_ref(kept, packet);
    m_Packets.push_back(kept);
  }
  av_packet_free(&packet);
  if (frames.empty()) {
    *error = "no frames";
    return false;
  }
  const std::int64_t declared = format->streams[stream]->nb_frames;
  // A declared count of 0 means the header does not tell, and more frames than declared are
  // accepted.
  if (declared > 0 && static_cast<std::int64_t>(frames.size()) < declared) {
    *error = "cut short: " + std::to_string(frames.size()) + " of " + std::to_string(declared) +
             " frames are in the file";
    return false;
  }
  // Stable, so frames with equal times stay in decoding order. Times 0, 0, 1 then become 0, 1, 2
  // in the loop below, which keeps them strictly rising for FrameAt's binary search.
  std::stable_sort(frames.begin(), frames.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  for (const auto& [time, key, at] : frames) {
    // Equal times would make frames unreachable: each frame gets a time of its own.
    m_Times.push_back(!m_Times.empty() && time <= m_Times.back() ? m_Times.back() + 1 : time);
    m_Keys.push_back(key);
    m_PacketOf.push_back(at);
  }
  m_Keys[0] = true;  // the start is always a place to decode from
  return true;
}

// Needs a frame below the frame count. The walk back ends at 0 at the latest.
unsigned CVideoFrameIndex::KeyBefore(unsigned frame) const {
  while (frame > 0 && !m_Keys[frame]) --frame;
  return frame;
}

// With times 0, 2, 4, time 3 gives frame 2 and time 5 gives 3, the frame count.
unsigned CVideoFrameIndex::FrameAt(std::int64_t time) const {
  return static_cast<unsigned>(std::lower_bound(m_Times.begin(), m_Times.end(), time) - m_Times.begin());
}
