/*
 * Computes the posed vertices of a skeleton record in two stages: bone by bone into the scratch
 * arrays, then vertex by vertex into the output. The checks come before the first write, so a
 * refused call leaves the arrays and the output as they were.
 */
#include "mesh/SkeletonSkinning.h"

#include <algorithm>

namespace NSkinAnimation {
namespace {

// The output pointer is taken by reference, so each call goes on where the last one stopped.
// Weights are applied as given, without dividing by their sum.
template <int N>
void Blend(const std::vector<ST_INFLUENCE<N>>& records, const D3DXVECTOR3* points, const D3DXVECTOR3* normals,
           ST_SKIN_VERTEX*& out) {
  for (const ST_INFLUENCE<N>& r : records) {
    D3DXVECTOR3 position(0, 0, 0), normal(0, 0, 0);
    for (int i = 0; i < N; ++i) {
      position += points[r.m_Points[i]] * r.m_Weights[i];
      normal += normals[r.m_Points[i]] * r.m_Weights[i];
    }
    out->m_vPosition = position;
    out->m_vNormal = normal;
    ++out;
  }
}

}  // namespace

bool SkinSkeleton(const ST_SKELETON_RECORD& record, const SkinTrackList& tracks, int frame, D3DXVECTOR3* points,
                  D3DXVECTOR3* normals, ST_SKIN_VERTEX* out) {
  if (record.m_nTrackIndex >= tracks.size()) return false;
  const ST_SKIN_TRACK& track = tracks[record.m_nTrackIndex];
  const std::size_t bones = record.m_BoneCounts.size();
  // A negative key count is raised to 0 first; cast directly, it would become a huge unsigned
  // number and pass the test.
  if (bones > static_cast<std::size_t>(std::max(track.m_nKeysPerFrame, 0))) return false;
  const std::int64_t firstKey = track.FirstKeyOfFrame(frame);
  if (!track.HasKeys(firstKey, static_cast<std::int64_t>(bones))) return false;

  // Start of the current bone's group. With bone counts 3, 0 and 2, bone 0 fills entries 0 to 2
  // and bone 2 fills entries 3 and 4.
  std::size_t at = 0;
  for (std::size_t bone = 0; bone < bones; ++bone) {
    const D3DXMATRIX m = BoneMatrix(track.Key(firstKey + static_cast<std::int64_t>(bone)));
    const UINT count = static_cast<UINT>(record.m_BoneCounts[bone]);
    if (count == 0) continue;
    D3DXVec3TransformCoordArray(points + at, sizeof(D3DXVECTOR3), record.m_Points.data() + at, sizeof(D3DXVECTOR3), &m,
                                count);
    D3DXVec3TransformNormalArray(normals + at, sizeof(D3DXVECTOR3), record.m_Normals.data() + at, sizeof(D3DXVECTOR3),
                                 &m, count);
    at += count;
  }

  // Output vertices lie in the order one, two, three, four bones, and the index buffer relies on
  // that order. Only position and normal are written; the rest of each vertex stays.
  for (std::uint16_t p : record.m_OneBone) {
    out->m_vPosition = points[p];
    out->m_vNormal = normals[p];
    ++out;
  }
  Blend(record.m_TwoBones, points, normals, out);
  Blend(record.m_ThreeBones, points, normals, out);
  Blend(record.m_FourBones, points, normals, out);
  return true;
}

}  // namespace NSkinAnimation
