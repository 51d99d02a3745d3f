/*
 * Draws a synthetic clip pixel by pixel and encodes it as an AVI file with MPEG-4 video and, if
 * asked for, 16-bit mono PCM sound. Write sets up the container, encoders and streams, then writes
 * the header. For each frame it takes colours from ColourAt, converts them with ToYuv and passes
 * the picture to SOutput::Encode, followed by the sound up to that frame's end. Both encoders are
 * flushed before the trailer. SOutput holds the FFmpeg objects, so an early return releases them.
 */
#include "tools/videogen/DemoClipWriter.h"

#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace {

constexpr double PI = 3.14159265358979323846;
// The frame code holds the low eight bits of the frame number, so it repeats after 256 frames:
// frame 256 looks like frame 0.
constexpr int CODE_BITS = 8;

std::string ErrorText(const char* what, int result) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, text, sizeof text);
  return std::string(what) + ": " + text;
}

// Owns what one Write call allocates.
struct SOutput {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;

  // Runs on early returns too, when only some members are set; the FFmpeg free functions used here
  // accept null pointers. The file is closed before the format context through which it is
  // reached, and the streams go with that context.
  ~SOutput() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format != nullptr) {
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends a frame (null flushes) and writes every packet the encoder gives back.
  int Encode(AVCodecContext* codec, AVStream* stream, AVFrame* input) {
    int result = avcodec_send_frame(codec, input);
    while (result >= 0) {
      result = avcodec_receive_packet(codec, packet);
      // Neither result is a failure: EAGAIN means the encoder wants another frame first, EOF that
      // a flush has given back its last packet.
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
      if (result < 0) return result;
      // The encoder counts in its own time base, but the muxer may have chosen another for the
      // stream when the header was written.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, so the same one serves the next
      // round.
      result = av_interleaved_write_frame(format, packet);
    }
    return result;
  }
};

// Rounds to the nearest value; the largest input let through, 255, becomes 255.5 and still
// truncates to 255.
std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); }

// Converts to limited-range YUV: black gives a luma of 16 and white 235, both with chroma 128.
void ToYuv(std::uint32_t rgb, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  *y = Clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b);
  *u = Clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b);
  *v = Clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b);
}

}  // namespace

// Gives the middle of a bit's cell, the point farthest from edges blurred by compression. Bit 0 is
// rightmost: at 320 x 240 the cells are 40 wide and bit 0 is read at (300, 210). This must match
// the layout in ColourAt, whose strip starts at y = 180 there.
void CDemoClipWriter::FrameCodeCell(const ST_DEMO_CLIP& clip, int bit, int* x, int* y) {
  const int cell = clip.width / CODE_BITS;
  *x = (CODE_BITS - 1 - bit) * cell + cell / 2;
  *y = clip.height - clip.height / 8;
}

// The first match wins: the code strip covers everything, then a painter replaces the built-in
// scene, in which the square hides the disc.
std::uint32_t CDemoClipWriter::ColourAt(const ST_DEMO_CLIP& c, int frame, int x, int y) {
  if (c.frameCode && y >= c.height - c.height / 4) {
    const int bit = CODE_BITS - 1 - x / (c.width / CODE_BITS);
    // Columns left over when the width is no multiple of 8 stay black. At a width of 100 the cells
    // are 12 wide, so x = 96 gives bit -1, which must not reach the shift.
    if (bit < 0) return 0x000000;
    return ((frame >> bit) & 1) != 0 ? 0xFFFFFF : 0x000000;
  }
  if (c.painter) return c.painter(frame, x, y);
  // A square crossing from left to right, and a disc going round the centre.
  const int side = c.height / 4;
  const int travel = c.width - side;
  // The last frame puts the square flush with the right edge: at 320 x 240 with 11 frames, sx is 0
  // at first, 130 in frame 5 and 260 in frame 10. A single frame would divide by zero, hence the
  // test.
  const int sx = c.frames > 1 ? travel * frame / (c.frames - 1) : 0;
  const int sy = c.height / 8;
  if (x >= sx && x < sx + side && y >= sy && y < sy + side) return c.shape;
  // Dividing by the frame count rather than by one less makes the clip loop smoothly: the frame
  // after the last would stand where frame 0 does.
  const double angle = 2 * PI * frame / std::max(c.frames, 1);
  const double cx = c.width / 2.0 + std::cos(angle) * c.width / 5.0;
  const double cy = c.height * 0.55 + std::sin(angle) * c.height / 8.0;
  const double r = c.height / 10.0;
  if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) return 0xF0F0F0;
  return c.backdrop;
}

// Returns false with the reason in error, which must point to a string. A clip of no frames is
// accepted and gets just a header and a trailer.
bool CDemoClipWriter::Write(const std::string& path, const ST_DEMO_CLIP& clip, std::string* error) {
  // The sides must be even because the chroma planes have half the width and height. The minimum
  // of 16 also keeps the code cells at least 2 pixels wide.
  if (clip.width < 16 || clip.height < 16 || clip.width % 2 != 0 || clip.height % 2 != 0 || clip.frames < 0 ||
      clip.framesPerSecond < 1) {
    *error = "bad clip parameters";
    return false;
  }
  SOutput out;
  int result = avformat_alloc_output_context2(&out.format, nullptr, "avi", path.c_str());
  if (result < 0) return *error = ErrorText("container", result), false;

  const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (videoCodec == nullptr) return *error = "no MPEG-4 encoder", false;
  out.video = avcodec_alloc_context3(videoCodec);
  out.video->width = clip.width;
  out.video->height = clip.height;
  out.video->pix_fmt = AV_PIX_FMT_YUV420P;
  out.video->time_base = AVRational{1, clip.framesPerSecond};
  out.video->framerate = AVRational{clip.framesPerSecond, 1};
  out.video->gop_size = clip.keyFrameInterval;
  // Without B-frames, packets leave the encoder in display order.
  out.video->max_b_frames = 0;
  out.video->flags |= AV_CODEC_FLAG_QSCALE;
  // With the QSCALE flag the quantiser is fixed instead of following a bit rate; FFmpeg expects it
  // in lambda units.
  out.video->global_quality = FF_QP2LAMBDA * clip.quantiser;
  // Has to be set before the encoder is opened, which is when it prepares its global headers.
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) out.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((result = avcodec_open2(out.video, videoCodec, nullptr)) < 0) return *error = ErrorText("video encoder", result), false;
  out.videoStream = avformat_new_stream(out.format, nullptr);
  out.videoStream->time_base = out.video->time_base;
  out.videoStream->avg_frame_rate = out.video->framerate;
  // Copied after opening, so that the stream also receives the headers the encoder made.
  avcodec_parameters_from_context(out.videoStream->codecpar, out.video);

  if (clip.sound) {
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    out.audio = avcodec_alloc_context3(audioCodec);
    out.audio->sample_rate = clip.soundRate;
    out.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&out.audio->ch_layout, 1);
    out.audio->time_base = AVRational{1, clip.soundRate};
    if ((result = avcodec_open2(out.audio, audioCodec, nullptr)) < 0) return *error = ErrorText("audio encoder", result), false;
    out.audioStream = avformat_new_stream(out.format, nullptr);
    out.audioStream->time_base = out.audio->time_base;
    avcodec_parameters_from_context(out.audioStream->codecpar, out.audio);
  }

  // Opened only once the encoders are ready, so a failure up to here leaves an existing file
  // untouched.
  if ((result = avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
    return *error = ErrorText(path.c_str(), result), false;
  if ((result = avformat_write_header(out.format, nullptr)) < 0) return *error = ErrorText("header", result), false;

  out.frame = av_frame_alloc();
  out.packet = av_packet_alloc();
  std::vector<std::uint8_t> u, v;
  std::int64_t samplesWritten = 0;
  for (int n = 0; n < clip.frames; ++n) {
    AVFrame* f = out.frame;
    // Drops the previous picture and resets the frame's fields, so format and size are set again.
    // Each picture gets a new buffer because the encoder may still hold the old one.
    av_frame_unref(f);
    f->format = AV_PIX_FMT_YUV420P;
    f->width = clip.width;
    f->height = clip.height;
    if ((result = av_frame_get_buffer(f, 0)) < 0) return *error = ErrorText("picture", result), false;
    for (int y = 0; y < clip.height; ++y) {
      for (int x = 0; x < clip.width; ++x) {
        std::uint8_t py, pu, pv;
        ToYuv(ColourAt(clip, n, x, y), &py, &pu, &pv);
        f->data[0][y * f->linesize[0] + x] = py;
        // Each 2 x 2 block takes its chroma from its top left pixel, without averaging. Rows are
        // addressed by linesize, which may be larger than the width because of padding.
        if (x % 2 == 0 && y % 2 == 0) {
          f->data[1][(y / 2) * f->linesize[1] + x / 2] = pu;
          f->data[2][(y / 2) * f->linesize[2] + x / 2] = pv;
        }
      }
    }
    // The time base is one frame, so the frame number is the timestamp.
    f->pts = n;
    if ((result = out.Encode(out.video, out.videoStream, f)) < 0) return *error = ErrorText("video", result), false;

    if (clip.sound) {
      // A tone rising from 220 Hz to 660 Hz over the clip, up to the end of this frame.
      const std::int64_t until = static_cast<std::int64_t>(n + 1) * clip.soundRate / clip.framesPerSecond;
      AVFrame* a = av_frame_alloc();
      a->format = AV_SAMPLE_FMT_S16;
      a->sample_rate = clip.soundRate;
      av_channel_layout_default(&a->ch_layout, 1);
      // Taking the difference from a running total keeps rounding from adding up: at 22050 Hz and
      // 24 frames per second the first three frames get 918, 919 and 919 samples.
      a->nb_samples = static_cast<int>(until - samplesWritten);
      a->pts = samplesWritten;
      // A sample rate below the frame rate can leave a frame with no samples; its share then falls
      // to a later frame.
      if (a->nb_samples > 0 && av_frame_get_buffer(a, 0) >= 0) {
        auto* samples = reinterpret_cast<std::int16_t*>(a->data[0]);
        const double total = static_cast<double>(clip.frames) * clip.soundRate / clip.framesPerSecond;
        for (int i = 0; i < a->nb_samples; ++i) {
          const double t = static_cast<double>(samplesWritten + i);
          const double hz = 220.0 + 440.0 * t / std::max(total, 1.0);
          samples[i] = static_cast<std::int16_t>(8000.0 * std::sin(2 * PI * hz * t / clip.soundRate));
        }
        result = out.Encode(out.audio, out.audioStream, a);
        samplesWritten = until;
      }
      av_frame_free(&a);
      if (result < 0) return *error = ErrorText("sound", result), false;
    }
  }
  // A null frame makes the encoder hand over the packets it still holds. This has to come before
  // the trailer, after which no packet may be written.
  if ((result = out.Encode(out.video, out.videoStream, nullptr)) < 0) return *error = ErrorText("video", result), false;
  if (clip.sound && (result = out.Encode(out.audio, out.audioStream, nullptr)) < 0)
    return *error = ErrorText("sound", result), false;
  if ((result = av_write_trailer(out.format)) < 0) return *error = ErrorText("trailer", result), false;
  return true;
}
