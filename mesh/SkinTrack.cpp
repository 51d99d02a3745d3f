/*
 * Loads a bone animation file and keeps its bytes for the life of the object, because the track
 * list points into them instead of copying the keys. The constructor reads the bone tracks first
 * and the root track second, since the fallback root track takes its length from the first bone
 * track.
 */
#include "mesh/SkinTrack.h"

#include <vector>

#include "core/ArchiveEntry.h"
#include "core/GameException.h"
#include "mesh/SkinDataReader.h"
#include "mesh/TrackText.h"

namespace NSkinAnimation {

namespace {
constexpr float ROOT_TRACK_SCALE = 0.1f;
}

CSkinTrack::CSkinTrack(const std::string& name) : m_sName(name), m_File(name) {
  m_Tracks = ReadTracks(name, m_File.m_pData, static_cast<std::size_t>(m_File.m_nSize));
  ReadRootTrack();
}

CSkinTrack::~CSkinTrack() noexcept(false) = default;

SkinTrackList CSkinTrack::ReadTracks(const std::string& fileName, const char* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  CSkinDataReader reader(fileName, bytes, size);
  const std::int32_t trackCount = reader.I32();
  reader.Skip(1);
  // Each track takes at least its two integers.
  if (trackCount < 1) reader.Fail("нет треков");
  // Bounds the count before the list is allocated: with 80 bytes left, at most 10 tracks pass.
  if (static_cast<std::size_t>(trackCount) > reader.Left() / 8) reader.Fail("число треков больше файла");
  SkinTrackList tracks(static_cast<std::size_t>(trackCount));
  for (ST_SKIN_TRACK& track : tracks) {
    track.m_nKeysPerFrame = reader.I32();
    track.m_nFrameCount = reader.I32();
    if (track.m_nKeysPerFrame < 0 || track.m_nFrameCount < 0) reader.Fail("отрицательное число ключей или кадров");
    const std::uint64_t keyBytes = std::uint64_t{static_cast<std::uint32_t>(track.m_nFrameCount)} *
                                   static_cast<std::uint32_t>(track.m_nKeysPerFrame) * BONE_KEY_SIZE;
    if (keyBytes > reader.Left()) reader.Fail("ключи трека за концом файла");
    // The size less the bytes left is the current offset. The first track's keys start at byte 13,
    // after 5 header bytes and its two counts.
    track.m_pKeys = data + (size - reader.Left());
    reader.Skip(static_cast<std::size_t>(keyBytes));
  }
  return tracks;
}

// Without a dot the whole name is kept, and "a.b.ska" gives "a.trk".
std::string CSkinTrack::RootTrackName(const std::string& name) { return name.substr(0, name.find('.')) + ".trk"; }

void CSkinTrack::ReadRootTrack() {
  const std::string trackName = RootTrackName(m_sName);
  std::vector<D3DXVECTOR3> points;
  // The root track is optional: look it up first, so that its absence is no missing-file report.
  const fs::ArchiveEntry probe(trackName);
  if (!probe.m_sName.empty()) {
    const fs::BaseFileEntry<fs::DeleteClearer> text(trackName);
    points = ParseTrackText(text.m_pData, static_cast<std::size_t>(text.m_nSize), ROOT_TRACK_SCALE, trackName);
  } else {
    // The front track exists because ReadTracks refuses a count below 1.
    points.assign(static_cast<std::size_t>(m_Tracks.front().m_nFrameCount) + 1, D3DXVECTOR3(0, 0, 0));
  }
  // The stack is sized to exactly the points pushed next.
  m_pRootTrack = std::make_unique<CSimpleStack<D3DXVECTOR3>>(points.size());
  for (const D3DXVECTOR3& p : points) m_pRootTrack->Push(p);
}

}  // namespace NSkinAnimation
