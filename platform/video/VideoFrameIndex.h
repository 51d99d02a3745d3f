#pragma once
// What the picture decoders need of one video file, read once: the best video stream's
// parameters, its size and frame rate, the frames in presentation order (time, key frame,
// the packet that carries it) and the stream's packets themselves in decoding order. With the
// packets kept, a decoder never demuxes again: going to a frame is choosing the packet to
// send next, so a step back to a key frame costs no seek in the container.
//
// Every decoder open on the same bytes shares one index (Share): a file is read and indexed
// once however many handles show it. The index is immutable once built and lives while a
// decoder uses it. Only the video module includes this header.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodec;
struct AVCodecParameters;
struct AVPacket;

class CVideoFrameIndex {
 public:
  ~CVideoFrameIndex();
  CVideoFrameIndex(const CVideoFrameIndex&) = delete;
  CVideoFrameIndex& operator=(const CVideoFrameIndex&) = delete;

  // The index of these bytes: the one already built for equal bytes while a decoder still
  // holds it, else a new one. nullptr with the reason in error when the bytes are not a
  // whole video the game plays (the reasons of the decoder's Open).
  static std::shared_ptr<const CVideoFrameIndex> Share(const void* data, std::size_t size, std::string* error);

  unsigned GetWidth() const { return m_nWidth; }
  unsigned GetHeight() const { return m_nHeight; }
  AVRational GetRate() const { return m_Rate; }
  AVRational GetTimeBase() const { return m_TimeBase; }
  const AVCodec* GetCodec() const { return m_pCodec; }
  const AVCodecParameters* GetParameters() const { return m_pParameters; }

  unsigned GetFrameCount() const { return static_cast<unsigned>(m_Times.size()); }
  // The nearest key frame at or before `frame` (frame 0 always counts as one).
  unsigned KeyBefore(unsigned frame) const;
  // The frame whose time is the nearest at or after `time` (the frame count when past the last).
  unsigned FrameAt(std::int64_t time) const;
  // The packet (decoding order) that carries the frame.
  std::size_t PacketOf(unsigned frame) const { return m_PacketOf[frame]; }
  // Where decoding starts to reach a key frame: its packet, the first one for frame 0.
  std::size_t StartPacketOf(unsigned key) const { return key == 0 ? 0 : m_PacketOf[key]; }
  std::size_t GetPacketCount() const { return m_Packets.size(); }
  const AVPacket* GetPacket(std::size_t packet) const { return m_Packets[packet]; }

 private:
  CVideoFrameIndex() = default;
  static std::shared_ptr<const CVideoFrameIndex> Build(const void* data, std::size_t size, std::string* error);
  bool ReadPackets(struct AVFormatContext* format, int stream, std::string* error);

  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
  AVRational m_Rate{0, 1};
  AVRational m_TimeBase{0, 1};
  const AVCodec* m_pCodec = nullptr;
  AVCodecParameters* m_pParameters = nullptr;
  // Presentation order: each frame's time (strictly rising), key flag and packet.
  std::vector<std::int64_t> m_Times;
  std::vector<bool> m_Keys;
  std::vector<std::size_t> m_PacketOf;
  std::vector<AVPacket*> m_Packets;  // decoding order
};
