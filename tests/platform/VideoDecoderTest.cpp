// The video layer over FFmpeg: generated clips decoded to known frames in any order, the
// files it refuses and why, and the sound track through OpenAL's loopback device.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioStream.h"
#include "platform/VideoDecoder.h"
#include "platform/VideoSound.h"
#include "tests/support/DemoClip.h"

namespace {

// The frame code of the decoded picture.
int DecodedCode(const CVideoDecoder& video, const ST_DEMO_CLIP& clip) {
  std::vector<std::uint32_t> bgra(std::size_t(clip.width) * clip.height);
  video.CopyBGRA(bgra.data(), clip.width * 4, static_cast<unsigned>(clip.height));
  return ReadFrameCode(clip, [&](int x, int y) { return bgra[std::size_t(y) * clip.width + x]; });
}

// A TCP listener on the loopback device that counts the connections it is offered and
// closes each at once (a reader waiting for an answer then sees the end of the stream).
class CCountingListener {
 public:
  CCountingListener() {
    m_nFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_nFd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(m_nFd, 8) == 0 &&
        getsockname(m_nFd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      m_nPort = ntohs(address.sin_port);
    m_Thread = std::thread([this] {
      for (int client; (client = accept(m_nFd, nullptr, nullptr)) >= 0;) {
        ++m_nConnections;
        close(client);
      }
    });
  }
  ~CCountingListener() { Stop(); }
  // Ends the accepting thread; the count is final afterwards.
  int Stop() {
    if (m_Thread.joinable()) {
      shutdown(m_nFd, SHUT_RDWR);  // wakes the blocked accept
      m_Thread.join();
      close(m_nFd);
    }
    return m_nConnections;
  }
  int GetPort() const { return m_nPort; }

 private:
  int m_nFd = -1;
  int m_nPort = 0;
  std::atomic<int> m_nConnections{0};
  std::thread m_Thread;
};

}  // namespace

TEST(VideoDecoder, GeneratedClipDecodesToEachFrameAskedFor) {
  const ST_DEMO_CLIP clip = SmallCodedClip(30, 25);
  const std::string bytes = MakeClipBytes(clip);
  CVideoDecoder video;
  std::string error;
  ASSERT_TRUE(video.Open(bytes.data(), bytes.size(), &error)) << error;
  EXPECT_EQ(video.GetWidth(), 64u);
  EXPECT_EQ(video.GetHeight(), 48u);
  EXPECT_EQ(video.GetFrameCount(), 30u);
  EXPECT_EQ(video.GetRateNumerator(), 25);
  EXPECT_EQ(video.GetRateDenominator(), 1);
  EXPECT_EQ(video.GetDecodedFrame(), 0u);
  EXPECT_EQ(DecodedCode(video, clip), 0);
  // Onward, across key frames, backward (a seek), the last, and the same again.
  for (unsigned frame : {1u, 2u, 17u, 5u, 29u, 0u, 9u, 9u}) {
    ASSERT_TRUE(video.DecodeFrame(frame, &error)) << frame << ": " << error;
    EXPECT_EQ(video.GetDecodedFrame(), frame);
    EXPECT_EQ(DecodedCode(video, clip), static_cast<int>(frame));
  }
  // Alpha is opaque and the backdrop keeps its colour.
  std::vector<std::uint32_t> bgra(64 * 48);
  video.CopyBGRA(bgra.data(), 64 * 4, 48);
  const std::uint32_t corner = bgra[64 * 2 + 60];  // right of the square's start, above the disc
  EXPECT_EQ(corner >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((corner >> 16) & 0xFF), 0x20, 8);
  EXPECT_NEAR(static_cast<int>((corner >> 8) & 0xFF), 0x30, 8);
  EXPECT_NEAR(static_cast<int>(corner & 0xFF), 0x60, 8);
  EXPECT_FALSE(video.DecodeFrame(30, &error));
  EXPECT_NE(error.find("past the last"), std::string::npos) << error;
}

// The converter writes in blocks of pixels; a picture whose width is not a multiple of the
// block must still land in exactly its rows, with nothing written past the last one, for
// whole pictures and for fewer rows.
TEST(VideoDecoder, PictureOfAnyWidthFillsExactlyItsRows) {
  constexpr std::uint32_t kCanary = 0xA5A5A5A5u;
  for (const int width : {200, 36, 120, 64}) {
    ST_DEMO_CLIP clip = SmallCodedClip(2);
    clip.width = width;
    clip.height = 40;
    const std::string bytes = MakeClipBytes(clip);
    CVideoDecoder video;
    std::string error;
    ASSERT_TRUE(video.Open(bytes.data(), bytes.size(), &error)) << width << ": " << error;
    for (const int rows : {40, 17}) {
      std::vector<std::uint32_t> bgra(std::size_t(width) * rows + 256, kCanary);
      video.CopyBGRA(bgra.data(), width * 4, static_cast<unsigned>(rows));
      for (std::size_t i = std::size_t(width) * rows; i < bgra.size(); ++i)
        ASSERT_EQ(bgra[i], kCanary) << "width " << width << ", rows " << rows << ": written past the picture at " << i;
      for (int y = 0; y < rows; ++y)
        ASSERT_EQ(bgra[std::size_t(y) * width + width - 1] >> 24, 0xFFu) << "width " << width << ", row " << y;
    }
  }
}

TEST(VideoDecoder, RefusesWhatIsNotAWholeVideo) {
  const std::string good = MakeClipBytes(SmallCodedClip(30, 25));
  ST_DEMO_CLIP empty = SmallCodedClip(0, 25);
  empty.sound = false;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", std::string(), "empty"},
      {"text", std::string("-- a Lua script, not a video\nprint('hello')\n"), "not a video"},
      {"zeros", std::string(4096, '\0'), "not a video"},
      {"no frames", MakeClipBytes(empty), "no frames"},
      {"header only", good.substr(0, 300), ""},
      {"cut in half", good.substr(0, good.size() / 2), ""},
      {"riff tag alone", std::string("RIFF\x10\0\0\0AVI LIST", 16), ""},
  };
  for (const Case& c : cases) {
    CVideoDecoder video;
    std::string error;
    EXPECT_FALSE(video.Open(c.bytes.data(), c.bytes.size(), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(video.IsOpen());
  }
}

// A video decodes from its own bytes only: a playlist, a list of files or a container that
// names other inputs is refused without opening any of them.
TEST(VideoDecoder, FilesNamingOtherInputsOpenNothing) {
  CCountingListener listener;
  ASSERT_NE(listener.GetPort(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.GetPort()) + "/";
  const std::string cases[] = {
      "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\n" + url + "a.ts\n#EXT-X-ENDLIST\n",
      "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1000\n" + url + "list.m3u8\n",
      "ffconcat version 1.0\nfile '" + url + "clip.avi'\n",
      "ffconcat version 1.0\nfile 'clip.avi'\n",
  };
  for (const std::string& bytes : cases) {
    CVideoDecoder video;
    std::string error;
    EXPECT_FALSE(video.Open(bytes.data(), bytes.size(), &error)) << bytes;
    EXPECT_FALSE(error.empty()) << bytes;
    CVideoSound sound;
    EXPECT_FALSE(sound.Open(bytes.data(), bytes.size())) << bytes;
  }
  EXPECT_EQ(listener.Stop(), 0);
}

TEST(VideoDecoder, DamagedFilesOpenAndDecodeOrFailWithAReason) {
  const std::string good = MakeClipBytes(SmallCodedClip(30, 25));
  int opened = 0;
  // Scribbles of a few bytes at places through the file: each file is either refused with a
  // reason or opens (decoding its first frame, or only indexed), and then every frame
  // decodes or fails with a reason, without hanging.
  for (std::size_t start = 256; start < good.size(); start += good.size() / 8) {
    for (const bool indexed : {false, true}) {
      std::string bytes = good;
      for (std::size_t i = start; i < start + 64 && i < bytes.size(); i += 5)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
      CVideoDecoder video;
      std::string error;
      const bool open = indexed ? video.OpenIndexed(bytes.data(), bytes.size(), &error)
                                : video.Open(bytes.data(), bytes.size(), &error);
      if (!open) {
        EXPECT_FALSE(error.empty()) << start;
        continue;
      }
      ++opened;
      for (unsigned frame = 0; frame < video.GetFrameCount(); ++frame) {
        error.clear();
        if (!video.DecodeFrame(frame, &error)) {
          EXPECT_FALSE(error.empty()) << start << " frame " << frame;
        }
      }
    }
  }
  EXPECT_GT(opened, 0);  // picture data is damaged more often than the container
}

// OpenIndexed reads the file alone: the size, the frames and the rate are known and nothing
// is decoded until a frame is asked for. Decoders open on equal bytes (which share one frame
// index) decode each their own frames, also after one of them closed; a clip is stepped back
// frame by frame across its key frames, and a clip of key frames alone likewise.
TEST(VideoDecoder, IndexedDecodersOnEqualBytesDecodeEachTheirOwnFrames) {
  const ST_DEMO_CLIP clip = SmallCodedClip(30, 25);
  ST_DEMO_CLIP keys = SmallCodedClip(20, 30);
  keys.keyFrameInterval = 1;
  const std::string bytes = MakeClipBytes(clip);
  const std::string copy = bytes;  // equal bytes elsewhere in memory
  const std::string keyBytes = MakeClipBytes(keys);
  CVideoDecoder first, second, keyed;
  std::string error;
  ASSERT_TRUE(first.OpenIndexed(bytes.data(), bytes.size(), &error)) << error;
  ASSERT_TRUE(second.OpenIndexed(copy.data(), copy.size(), &error)) << error;
  ASSERT_TRUE(keyed.OpenIndexed(keyBytes.data(), keyBytes.size(), &error)) << error;
  EXPECT_EQ(first.GetWidth(), 64u);
  EXPECT_EQ(first.GetHeight(), 48u);
  EXPECT_EQ(first.GetFrameCount(), 30u);
  EXPECT_EQ(first.GetRateNumerator(), 25);
  EXPECT_EQ(keyed.GetFrameCount(), 20u);
  EXPECT_EQ(keyed.GetRateNumerator(), 30);
  EXPECT_EQ(first.GetDecodedFrame(), 30u);  // nothing decoded yet
  EXPECT_EQ(keyed.GetDecodedFrame(), 20u);
  const unsigned pairs[][2] = {{3, 27}, {20, 0}, {4, 13}, {0, 29}, {29, 29}};
  for (const auto& [a, b] : pairs) {
    ASSERT_TRUE(first.DecodeFrame(a, &error)) << a << ": " << error;
    ASSERT_TRUE(second.DecodeFrame(b, &error)) << b << ": " << error;
    EXPECT_EQ(DecodedCode(first, clip), static_cast<int>(a));
    EXPECT_EQ(DecodedCode(second, clip), static_cast<int>(b));
  }
  first.Close();
  for (unsigned frame = 30; frame-- > 0;) {
    ASSERT_TRUE(second.DecodeFrame(frame, &error)) << frame << ": " << error;
    EXPECT_EQ(DecodedCode(second, clip), static_cast<int>(frame));
  }
  for (unsigned frame = 20; frame-- > 0;) {
    ASSERT_TRUE(keyed.DecodeFrame(frame, &error)) << frame << ": " << error;
    EXPECT_EQ(keyed.GetDecodedFrame(), frame);
    EXPECT_EQ(DecodedCode(keyed, keys), static_cast<int>(frame));
  }
}

TEST(VideoSound, SoundTrackPlaysThroughTheLoopbackDevice) {
  ASSERT_TRUE(CAudioStream::EnableLoopbackDevice(44100));
  ST_DEMO_CLIP clip = SmallCodedClip(25, 25);  // one second of a rising tone
  const std::string bytes = MakeClipBytes(clip);
  {
    CVideoSound sound;
    ASSERT_TRUE(sound.Open(bytes.data(), bytes.size()));
    sound.Start(0.0);
    EXPECT_GT(sound.GetQueuedFrames(), 0u);
    std::vector<std::int16_t> mix(2 * 4096);
    double energy = 0;
    for (int round = 0; round < 8; ++round) {
      CAudioStream::RenderLoopback(mix.data(), 4096);
      for (std::int16_t s : mix) energy += double(s) * s;
      sound.Update();
    }
    EXPECT_GT(std::sqrt(energy / (8.0 * mix.size())), 1000.0);
  }
  // A clip without sound has no track to open.
  clip.sound = false;
  const std::string silent = MakeClipBytes(clip);
  CVideoSound none;
  EXPECT_FALSE(none.Open(silent.data(), silent.size()));
  CAudioStream::ShutdownDevice();
  EXPECT_FALSE(none.Open(bytes.data(), bytes.size()));  // no device: silent
}
