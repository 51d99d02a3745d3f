#pragma once
// Writes skeletal animation files (".ska") and root track texts (".trk").
//
// ".ska": int32 track count, one byte not interpreted, then per track int32 keys per frame
// K, int32 frame count F and F x K keys of 24 bytes (rotation about x, y, z, translation
// x, y, z as floats), frame after frame. The writer takes K and F as given, so that tests
// and fuzz seeds can describe files whose counts disagree with their keys.
//
// Track text: the point count and the points written x, z, y, each coordinate divided by
// the scale the reader multiplies by (0.1 for skinned root tracks).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/model/write/SkmWriter.h"

namespace nModelWrite {

struct ST_SKA_KEY {
  float pitch = 0.0f;  // rotation about x
  float yaw = 0.0f;    // rotation about y
  float roll = 0.0f;   // rotation about z
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct ST_SKA_TRACK {
  std::int32_t keysPerFrame = 0;
  std::int32_t frameCount = 0;
  std::vector<ST_SKA_KEY> keys;  // frame after frame; normally keysPerFrame x frameCount
};

struct ST_SKA_FILE {
  std::vector<ST_SKA_TRACK> tracks;
  std::uint8_t flag = 0;  // the byte after the track count
};

std::vector<std::uint8_t> WriteSka(const ST_SKA_FILE& file);

// Root track text of the points (x, y, z in game units) for a reader that multiplies by
// the scale.
std::string WriteTrackText(const std::vector<ST_SKM_VEC3>& points, float scale);

}  // namespace nModelWrite
