/*
 * Serialises bone animation as little-endian bytes and root tracks as text, both in memory;
 * storing the result is left to the caller, and neither function checks its input.
 */
#include "tools/model/write/SkaWriter.h"

#include <cstring>
#include <sstream>

#include "platform/LittleEndian.h"

namespace nModelWrite {
namespace {

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  std::uint8_t b[4];
  WriteLE32(b, value);
  bytes.insert(bytes.end(), b, b + 4);
}

void PutFloat(std::vector<std::uint8_t>& bytes, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(bytes, bits);
}

}  // namespace

std::vector<std::uint8_t> WriteSka(const ST_SKA_FILE& file) {
  std::vector<std::uint8_t> bytes;
  PutU32(bytes, static_cast<std::uint32_t>(file.tracks.size()));
  bytes.push_back(file.flag);
  for (const ST_SKA_TRACK& track : file.tracks) {
    PutU32(bytes, static_cast<std::uint32_t>(track.keysPerFrame));
    PutU32(bytes, static_cast<std::uint32_t>(track.frameCount));
    // Runs over the keys present, not over the two counts above. Six keys, 2 per frame for 3
    // frames, make a track of 8 + 6 × 24 = 152 bytes.
    for (const ST_SKA_KEY& key : track.keys) {
      PutFloat(bytes, key.pitch);
      PutFloat(bytes, key.yaw);
      PutFloat(bytes, key.roll);
      PutFloat(bytes, key.x);
      PutFloat(bytes, key.y);
      PutFloat(bytes, key.z);
    }
  }
  return bytes;
}

std::string WriteTrackText(const std::vector<ST_SKM_VEC3>& points, float scale) {
  std::ostringstream text;
  // Nine significant digits are enough to read back the same float.
  text.precision(9);
  text << points.size() << "\n";
  // The scale must not be 0. At scale 0.5 the point (1, 2, 3) becomes "2 6 4".
  for (const ST_SKM_VEC3& p : points) text << p.x / scale << " " << p.z / scale << " " << p.y / scale << "\n";
  return text.str();
}

}  // namespace nModelWrite
