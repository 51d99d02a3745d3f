#pragma once
// An open readable file of the first file layer: an archive entry (CArchFile) or a file
// on disk (CFstreamFile), handed out by CFileSystem::OpenFile and deleted by its owner.
#include <cstdint>

#include "core/GameObject.h"

namespace NSFileSystem {

class CBaseFile : public CGameObject {
 public:
  // Reads up to count bytes at the current position and moves past them; returns how many
  // bytes arrived (fewer at the end of the file).
  virtual unsigned Read(char* buffer, unsigned count) = 0;
  // Sets the position, counted from the start of the file.
  virtual void Seek(unsigned position) = 0;
  // Moves the position by count bytes; returns count.
  virtual int Skip(int count) = 0;
  virtual unsigned Tell() = 0;

  std::uint32_t m_nSize = 0;
};

}  // namespace NSFileSystem
