#include "platform/video/VideoMemoryInput.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "platform/video/VideoError.h"

namespace {

constexpr int IO_BUFFER_BYTES = 32 * 1024;

// The containers the game plays: Bink and the AVI of the demo content. Anything else, a
// playlist or a concatenation list above all, would make the demuxer open further inputs.
constexpr const char* PLAYABLE_FORMATS = "avi,bink";

// Every input beyond the archive's bytes (playlist segments, referenced files, any URL) is
// refused: a video reads nothing but the memory it was given.
int RefuseNestedOpen(AVFormatContext* /*format*/, AVIOContext** /*io*/, const char* /*url*/, int /*flags*/,
                     AVDictionary** /*options*/) {
  return AVERROR(EPERM);
}

bool IsPlayable(const char* formatName) {
  return formatName != nullptr && av_match_list(formatName, PLAYABLE_FORMATS, ',') > 0;
}

}  // namespace

CVideoMemoryInput::~CVideoMemoryInput() { Close(); }

int CVideoMemoryInput::Read(void* opaque, std::uint8_t* buffer, int size) {
  auto* self = static_cast<CVideoMemoryInput*>(opaque);
  const std::size_t left = self->m_nSize - self->m_nPos;
  if (left == 0) return AVERROR_EOF;
  const std::size_t count = std::min(left, static_cast<std::size_t>(std::max(size, 0)));
  std::memcpy(buffer, self->m_pData + self->m_nPos, count);
  self->m_nPos += count;
  return static_cast<int>(count);
}

std::int64_t CVideoMemoryInput::Seek(void* opaque, std::int64_t offset, int whence) {
  auto* self = static_cast<CVideoMemoryInput*>(opaque);
  const auto size = static_cast<std::int64_t>(self->m_nSize);
  std::int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return size;
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<std::int64_t>(self->m_nPos);
      break;
    case SEEK_END:
      base = size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  const std::int64_t pos = base + offset;
  if (pos < 0 || pos > size) return AVERROR(EINVAL);
  self->m_nPos = static_cast<std::size_t>(pos);
  return pos;
}

bool CVideoMemoryInput::Open(const void* data, std::size_t size, std::string* error) {
  Close();
  av_log_set_level(AV_LOG_QUIET);  // reasons are reported through the error strings
  if (data == nullptr || size == 0) {
    *error = "the file is empty";
    return false;
  }
  m_pData = static_cast<const std::uint8_t*>(data);
  m_nSize = size;
  m_nPos = 0;
  auto* buffer = static_cast<unsigned char*>(av_malloc(IO_BUFFER_BYTES));
  m_pIO = buffer != nullptr ? avio_alloc_context(buffer, IO_BUFFER_BYTES, 0, this, &Read, nullptr, &Seek) : nullptr;
  if (m_pIO == nullptr) {
    av_free(buffer);
    *error = "out of memory";
    return false;
  }
  m_pFormat = avformat_alloc_context();
  if (m_pFormat == nullptr) {
    Close();
    *error = "out of memory";
    return false;
  }
  m_pFormat->pb = m_pIO;
  m_pFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
  m_pFormat->io_open = &RefuseNestedOpen;
  // No name: the container is recognised from the bytes, and only a playable one is opened.
  const AVInputFormat* format = nullptr;
  int result = av_probe_input_buffer2(m_pIO, &format, "", nullptr, 0, 0);
  if (result < 0 || format == nullptr) {
    Close();
    *error = "not a video file FFmpeg recognises (" + VideoErrorText(result) + ")";
    return false;
  }
  if (!IsPlayable(format->name)) {
    Close();
    *error = std::string("not a video container the game plays (") + format->name + ")";
    return false;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", PLAYABLE_FORMATS, 0);
  av_dict_set(&options, "protocol_whitelist", "none", 0);
  result = avformat_open_input(&m_pFormat, "", format, &options);
  av_dict_free(&options);
  if (result < 0) {  // avformat_open_input frees the context on failure
    m_pFormat = nullptr;
    Close();
    *error = "not a video file FFmpeg recognises (" + VideoErrorText(result) + ")";
    return false;
  }
  result = avformat_find_stream_info(m_pFormat, nullptr);
  if (result < 0) {
    Close();
    *error = "the streams cannot be read (" + VideoErrorText(result) + ")";
    return false;
  }
  return true;
}

void CVideoMemoryInput::Close() {
  if (m_pFormat != nullptr) avformat_close_input(&m_pFormat);
  if (m_pIO != nullptr) {
    av_freep(&m_pIO->buffer);
    avio_context_free(&m_pIO);
  }
  m_pData = nullptr;
  m_nSize = m_nPos = 0;
}
