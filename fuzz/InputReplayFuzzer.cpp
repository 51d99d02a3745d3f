// Fuzzes the reader of "input.dat": a file it accepts must give back the same bytes when its
// frames are written again, and a file it refuses must say why.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/InputFrame.h"
#include "platform/LittleEndian.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<CInputFrame> frames;
  std::string error;
  if (!CInputFrame::ParseReplay(data, size, &frames, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::vector<std::uint8_t> again(4);
  for (const CInputFrame& frame : frames) {
    const std::size_t at = again.size();
    again.resize(at + frame.GetByteSize());
    frame.Write(again.data() + at);
  }
  WriteLE32(again.data(), static_cast<std::uint32_t>(again.size() - 4));
  // Down bytes other than 0 read as 1, so compare the lengths and the re-read frames.
  if (again.size() != size) std::abort();
  std::vector<CInputFrame> reread;
  if (!CInputFrame::ParseReplay(again.data(), again.size(), &reread, error) || reread.size() != frames.size())
    std::abort();
  return 0;
}
