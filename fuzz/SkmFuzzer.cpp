// Fuzzes the skinned mesh reader: a malformed ".skm" must end in CGameException, and a file
// that is accepted must keep every index inside its lists, so that posing each skeleton
// part with a track that fits it (its keys taken from the input's own bytes) and walking
// its material runs stays inside the arrays.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/GameException.h"
#include "mesh/SkeletonSkinning.h"
#include "mesh/SkmReader.h"

namespace {

void CheckMaterials(const std::vector<NSkinAnimation::ST_SKIN_MATERIAL_RECORD>& materials, std::size_t indexCount) {
  for (const auto& m : materials) {
    if (m.m_nPrimitiveCount < 0 ||
        m.m_nStartIndex + std::size_t{3} * static_cast<std::size_t>(m.m_nPrimitiveCount) > indexCount)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NSkinAnimation::ST_SKM_CONTENTS contents;
  try {
    contents = NSkinAnimation::ReadSkmContents("fuzz.skm", data, size);
  } catch (const CGameException&) {
    return 0;
  }
  for (const NSkinAnimation::ST_SKELETON_RECORD& s : contents.m_Skeletons) {
    CheckMaterials(s.m_Materials, s.m_Indices.size());
    for (std::uint16_t i : s.m_Indices)
      if (i >= s.m_Output.size()) std::abort();
    // One frame of keys, one per bone, filled from the input.
    const std::size_t bones = s.m_BoneCounts.size();
    std::vector<char> keys(bones * NSkinAnimation::BONE_KEY_SIZE);
    for (std::size_t b = 0; b < keys.size(); ++b) keys[b] = static_cast<char>(data[b % size]);
    NSkinAnimation::SkinTrackList tracks(s.m_nTrackIndex < 4 ? s.m_nTrackIndex + 1 : 1);
    NSkinAnimation::ST_SKIN_TRACK& track = tracks.back();
    track.m_pKeys = keys.data();
    track.m_nFrameCount = 1;
    track.m_nKeysPerFrame = static_cast<std::int32_t>(bones);
    std::vector<D3DXVECTOR3> points(s.m_Points.size()), normals(s.m_Points.size());
    std::vector<NSkinAnimation::ST_SKIN_VERTEX> out = s.m_Output;
    NSkinAnimation::SkinSkeleton(s, tracks, 0, points.data(), normals.data(), out.data());
  }
  for (const NSkinAnimation::ST_MATRIX_RECORD& m : contents.m_Matrices) {
    CheckMaterials(m.m_Materials, m.m_Indices.size());
    for (std::uint16_t i : m.m_Indices)
      if (i >= m.m_Vertices.size()) std::abort();
  }
  return 0;
}
