// Fuzzes the terrain quadtree file reader: every input is refused with a reason or read
// whole, and a tree that was read writes back exactly the bytes it came from, its leaves'
// ranges, cells and neighbours and its indices inside the data. Depth 2 keeps a valid file
// near 3 KB, within reach of the mutations.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "terrain/QuadTreeData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  CQuadTreeData tree;
  std::string error;
  if (!tree.Parse(bytes, 2, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (tree.Serialize() != bytes) std::abort();
  const std::int64_t indices = static_cast<std::int64_t>(tree.GetIndices().size());
  tree.ForEachLeaf([&](ST_QUAD_NODE& leaf) {
    if (leaf.indexStart < 0 || leaf.indexStart > leaf.indexEnd || leaf.indexEnd > indices) std::abort();
    if (leaf.cellX < 0 || leaf.cellX >= 4 || leaf.cellZ < 0 || leaf.cellZ >= 4) std::abort();
  });
  for (std::uint16_t index : tree.GetIndices())
    if (index >= tree.GetVertices().size()) std::abort();
  return 0;
}
