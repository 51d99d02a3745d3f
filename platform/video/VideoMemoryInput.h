#pragma once
// A libavformat demuxer over a file held in memory: an AVIOContext reads and seeks in the
// bytes, and the container is recognised by its content alone (no name is given). Used by
// the video layer's decoder and its sound track, each with a demuxer of its own over the
// same bytes. Only the platform layer includes this header.
#include <cstddef>
#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVIOContext;

class CVideoMemoryInput {
 public:
  CVideoMemoryInput() = default;
  ~CVideoMemoryInput();
  CVideoMemoryInput(const CVideoMemoryInput&) = delete;
  CVideoMemoryInput& operator=(const CVideoMemoryInput&) = delete;

  // Probes and opens the container and reads its stream information. The bytes must outlive
  // the input. false with the reason in error.
  bool Open(const void* data, std::size_t size, std::string* error);
  void Close();

  AVFormatContext* GetFormat() const { return m_pFormat; }

 private:
  static int Read(void* opaque, std::uint8_t* buffer, int size);
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

  const std::uint8_t* m_pData = nullptr;
  std::size_t m_nSize = 0;
  std::size_t m_nPos = 0;
  AVIOContext* m_pIO = nullptr;
  AVFormatContext* m_pFormat = nullptr;
};
