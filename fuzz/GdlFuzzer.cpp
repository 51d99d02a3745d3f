// Fuzzes reading a ".gdl" model as the model loader reads it, with the geometry kept and
// with it left in the file for the device: a file that does not hold what its counts say
// must end in CGameException, and no count, name length, index or position may read
// outside the bytes or allocate more than they can hold.
#include <cstdint>
#include <vector>

#include "core/GameException.h"
#include "mesh/GdlLayout.h"
#include "mesh/GdlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int flags : {2, 1}) {  // keep the geometry / read it for device buffers
    CGdlReader reader(std::vector<std::uint8_t>(data, data + size), "fuzz");
    try {
      nGdl::SkimGdl(reader, flags);
    } catch (const CGameException&) {
    }
  }
  return 0;
}
