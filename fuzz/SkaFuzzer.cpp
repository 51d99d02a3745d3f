// Fuzzes the skeletal animation reader: a malformed ".ska" must end in CGameException, and
// the tracks of an accepted file must have every key of every frame inside the file, as
// posing reads them; each key is read and made into its bone matrix.
#include <cstdint>
#include <cstdlib>

#include "core/GameException.h"
#include "mesh/SkinTrack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  NSkinAnimation::SkinTrackList tracks;
  try {
    tracks = NSkinAnimation::CSkinTrack::ReadTracks("fuzz.ska", bytes, size);
  } catch (const CGameException&) {
    return 0;
  }
  if (tracks.empty()) std::abort();
  float sum = 0.0f;
  for (const NSkinAnimation::ST_SKIN_TRACK& track : tracks) {
    const std::int64_t keys = std::int64_t{track.m_nFrameCount} * track.m_nKeysPerFrame;
    if (track.m_nFrameCount < 0 || track.m_nKeysPerFrame < 0 || track.m_pKeys < bytes ||
        track.m_pKeys + keys * static_cast<std::int64_t>(NSkinAnimation::BONE_KEY_SIZE) > bytes + size)
      std::abort();
    // With keys, frames x keys is bounded by the file size; without, there is nothing to read.
    if (track.m_nKeysPerFrame == 0) continue;
    for (int frame = -1; frame <= track.m_nFrameCount; ++frame) {
      const std::int64_t first = track.FirstKeyOfFrame(frame);
      for (std::int64_t k = 0; k < track.m_nKeysPerFrame && track.HasKeys(first + k, 1); ++k) {
        sum += NSkinAnimation::BoneMatrix(track.Key(first + k))._41;
      }
    }
  }
  static volatile float s_fSink = 0.0f;
  s_fSink = sum;
  return 0;
}
