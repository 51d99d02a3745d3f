#pragma once
// Small skinned meshes and tracks for the skinned mesh tests, written with the model
// writers: quads that are each one bone's points (one-bone records), a rigid quad attached
// to a bone, and tracks whose keys a function gives per frame and bone.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/model/write/SkaWriter.h"
#include "tools/model/write/SkmWriter.h"

namespace skin_fixture {

using nModelWrite::ST_SKA_FILE;
using nModelWrite::ST_SKA_KEY;
using nModelWrite::ST_SKA_TRACK;
using nModelWrite::ST_SKM_FILE;
using nModelWrite::ST_SKM_MATRIX;
using nModelWrite::ST_SKM_SKELETON;
using nModelWrite::ST_SKM_VEC3;

// A square of side 2 x half centred on (x, y) in the plane z.
struct ST_QUAD {
  float x = 0, y = 0, z = 0, half = 1;
};

inline std::vector<ST_SKM_VEC3> Corners(const ST_QUAD& q) {
  return {{q.x - q.half, q.y - q.half, q.z},
          {q.x + q.half, q.y - q.half, q.z},
          {q.x - q.half, q.y + q.half, q.z},
          {q.x + q.half, q.y + q.half, q.z}};
}

// One bone per quad, its four points drawn as four one-bone vertices (two triangles).
inline ST_SKM_SKELETON QuadSkeleton(const std::vector<ST_QUAD>& quads, std::uint32_t trackIndex = 0) {
  ST_SKM_SKELETON s;
  s.name = "body";
  for (const ST_QUAD& q : quads) {
    const auto first = static_cast<std::uint16_t>(s.points.size());
    for (const ST_SKM_VEC3& c : Corners(q)) {
      s.points.push_back(c);
      s.normals.push_back({0, 0, -1});
      s.oneBone.push_back(static_cast<std::uint16_t>(s.oneBone.size()));
      s.uv.push_back({0.0f, 0.0f});
    }
    s.boneRanges.push_back({first, first + 4});
    for (int i : {0, 1, 2, 1, 3, 2}) s.indices.push_back(static_cast<std::uint16_t>(first + i));
  }
  s.materials.resize(1);
  s.trackIndex = trackIndex;
  return s;
}

inline ST_SKM_MATRIX QuadMatrix(const ST_QUAD& q, std::uint32_t trackIndex = 0) {
  ST_SKM_MATRIX m;
  m.skipped = "arrow";
  for (const ST_SKM_VEC3& c : Corners(q)) m.vertices.push_back({c, {0, 0, -1}, 0.0f, 0.0f});
  m.indices = {0, 1, 2, 1, 3, 2};
  m.materials.resize(1);
  m.trackIndex = trackIndex;
  return m;
}

inline std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline std::string Skm(const ST_SKM_FILE& file) { return Bytes(nModelWrite::WriteSkm(file)); }

inline ST_SKM_FILE OneSkeleton(const std::vector<ST_QUAD>& quads) {
  ST_SKM_FILE file;
  file.skeletons.push_back(QuadSkeleton(quads));
  file.box = nModelWrite::MakeSkmBox({-1, -1, -1}, {1, 1, 1});
  return file;
}

using KeyFunction = std::function<ST_SKA_KEY(int frame, int bone)>;

inline ST_SKA_TRACK Track(int keysPerFrame, int frames, const KeyFunction& key = nullptr) {
  ST_SKA_TRACK track;
  track.keysPerFrame = keysPerFrame;
  track.frameCount = frames;
  for (int f = 0; f < frames; ++f)
    for (int b = 0; b < keysPerFrame; ++b) track.keys.push_back(key ? key(f, b) : ST_SKA_KEY{});
  return track;
}

inline std::string Ska(const std::vector<ST_SKA_TRACK>& tracks) {
  ST_SKA_FILE file;
  file.tracks = tracks;
  return Bytes(nModelWrite::WriteSka(file));
}

}  // namespace skin_fixture
