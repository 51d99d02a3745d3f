#pragma once
// One ".ska" file held in memory with its track list, and its root track.
//
// ".ska" (little-endian): int32 track count T, one byte not interpreted, then T records of
// int32 keys per frame K, int32 frame count F and F x K keys of 24 bytes. A file without
// tracks, a negative K or F, or keys beyond the end of the file is refused naming the file.
//
// Root track: the text file named like the ".ska" up to its first '.' plus ".trk" (point
// count, then points written x, z, y, scaled by 0.1). Without it the root track is the
// first track's frame count + 1 points at the origin.
#include <memory>
#include <string>

#include "core/BaseFileEntry.h"
#include "core/SimpleStack.h"
#include "mesh/SkinTrackList.h"

namespace NSkinAnimation {

class CSkinTrack {
 public:
  explicit CSkinTrack(const std::string& name);
  CSkinTrack(const CSkinTrack&) = delete;
  CSkinTrack& operator=(const CSkinTrack&) = delete;
  ~CSkinTrack() noexcept(false);

  // Reads the track list from the bytes of a file of that name; the bytes must outlive
  // the list. Used by the constructor and by checks of the format.
  static SkinTrackList ReadTracks(const std::string& fileName, const char* data, std::size_t size);
  // The root track file's name: the name up to its first '.' plus ".trk".
  static std::string RootTrackName(const std::string& name);

  const SkinTrackList& GetTracks() const { return m_Tracks; }
  int GetRootTrackLength() const { return static_cast<int>(m_pRootTrack->GetCount()); }
  const D3DXVECTOR3* GetRootTrackPoints() { return m_pRootTrack->begin(); }
  const std::string& GetName() const { return m_sName; }

 private:
  void ReadRootTrack();

  std::string m_sName;
  fs::BaseFileEntry<fs::DeleteClearer> m_File;
  SkinTrackList m_Tracks;
  std::unique_ptr<CSimpleStack<D3DXVECTOR3>> m_pRootTrack;
};

}  // namespace NSkinAnimation
