#pragma once
// The CPU skinning of a skeleton record for a frame: the track its track index selects
// gives the keys of the frame (frame f starts at key f x keys per frame when f is inside
// the track, else at key 0); each bone's points and normals are transformed by its key's
// bone matrix into the scratch arrays, and each output vertex becomes the weighted sum of
// its transformed points and normals (normals are not renormalised).
//
// A track index outside the list, more bones than the track has keys per frame, or a
// frame whose keys are missing poses nothing and answers false.
#include "mesh/SkinRecords.h"
#include "mesh/SkinTrackList.h"

namespace NSkinAnimation {

// points and normals hold at least the record's point count; out the output count.
bool SkinSkeleton(const ST_SKELETON_RECORD& record, const SkinTrackList& tracks, int frame, D3DXVECTOR3* points,
                  D3DXVECTOR3* normals, ST_SKIN_VERTEX* out);

}  // namespace NSkinAnimation
