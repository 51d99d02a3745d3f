// Fuzzes loading a horizon file with COcclusionCulling and testing boxes against it: a file
// of the wrong length must end in CGameException, and no eye or box may read outside the
// records.
#include <cstdint>
#include <cstring>

#include "core/GameException.h"
#include "fuzz/FuzzEnv.h"
#include "render/OcclusionCulling.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("horizon");
  // Depth 1 keeps a valid file at 5 * 64 * 128 bytes, within reach of the mutations.
  static COcclusionCulling* culling = new COcclusionCulling(64, 4, 1);
  const std::string path = env.Put("Fuzz_Horizone.dat", data, size);
  try {
    if (!culling->Load(path)) std::abort();  // the file is there
  } catch (const CGameException&) {
    if (culling->IsLoaded()) std::abort();
    return 0;
  }
  // Eyes and boxes taken from the file's own floats: all kinds of values, NaN included.
  D3DXVECTOR3 box[8];
  std::memcpy(box, data, sizeof box);
  for (unsigned short index : {0, 1, 4, 5, 65535}) {
    for (std::size_t at = 0; at + sizeof(D3DXVECTOR3) <= 256; at += 52) {
      D3DXVECTOR3 eye;
      std::memcpy(&eye, data + at, sizeof eye);
      culling->Update(eye);
      static volatile bool sink;
      sink = culling->IsVisible(box, index);
    }
  }
  return 0;
}
