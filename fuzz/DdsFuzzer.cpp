// Fuzzes the DDS header and the plan of the levels kept at each texture quality: a file
// whose header or size is wrong must end in CGameException, and a plan that passes its
// check must read every kept level from inside the file, as the level reader does.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/GameException.h"
#include "render/DdsHeader.h"

namespace {

void ReadLevels(const CDdsHeader& header, const CDdsHeader::ST_PLAN& plan, const std::uint8_t* data, std::size_t size) {
  if (plan.m_nLevels < 1 || plan.m_nWidth < 1 || plan.m_nHeight < 1) std::abort();
  std::uint64_t at = CDdsHeader::FILE_HEADER_BYTES + plan.m_nSkipBytes;
  unsigned w = plan.m_nWidth, h = plan.m_nHeight;
  std::vector<std::uint8_t> level;
  for (unsigned i = 0; i < plan.m_nLevels; ++i) {
    const std::uint64_t bytes = header.FileLevelBytes(w, h);
    if (bytes != header.FileRowBytes(w) * header.RowCount(h) || at + bytes > size) std::abort();
    level.resize(static_cast<std::size_t>(bytes));
    if (bytes != 0) std::memcpy(level.data(), data + at, level.size());
    at += bytes;
    w = CDdsHeader::Half(w);
    h = CDdsHeader::Half(h);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CDdsHeader header;
  try {
    header.Parse(data, size, size, "fuzz.dds");
  } catch (const CGameException&) {
    return 0;
  }
  for (unsigned quality : {0u, 1u, 2u, 5u, 40u}) {
    for (bool keepFullSize : {false, true}) {
      const CDdsHeader::ST_PLAN plan = header.Plan(quality, keepFullSize);
      try {
        header.CheckFits(plan, "fuzz.dds");
      } catch (const CGameException&) {
        continue;
      }
      ReadLevels(header, plan, data, size);
    }
  }
  return 0;
}
