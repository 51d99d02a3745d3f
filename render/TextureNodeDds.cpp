// The engine's DDS reader: the header is checked against the file, the largest levels are
// dropped by the texture-quality setting, each kept level goes from the file straight into
// the locked level of a system-memory texture, which UpdateTexture copies into the
// default-pool texture of the entry.
#include <cstdint>
#include <string>

#include "core/Config.h"
#include "core/GameErrors.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "render/DdsHeader.h"
#include "render/TextureNode.h"

namespace {

// Widens one row of 24-bit pixels, read into the start of its 32-bit row, in place:
// backwards, so that no pixel is overwritten before it is moved.
void WidenRow(unsigned char* row, unsigned width) {
  for (unsigned x = width; x-- > 0;) {
    const unsigned char b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
    row[4 * x] = b;
    row[4 * x + 1] = g;
    row[4 * x + 2] = r;
    row[4 * x + 3] = 0xFF;
  }
}

// 4-4-4-4 pixels of data without alpha: the alpha nibble (the top one) becomes opaque.
void MakeOpaque4444(unsigned char* row, unsigned width) {
  for (unsigned x = 0; x < width; ++x) row[2 * x + 1] |= 0xF0;
}

class CLevelReader {
 public:
  CLevelReader(CGameFile& file, const CDdsHeader& header, const std::string& name)
      : m_File(file), m_Header(header), m_sName(name) {}

  // Reads one level of w x h into the locked memory, row by row when the pitch is not the
  // file's row size, and turns it into the texture's layout.
  void Read(const D3DLOCKED_RECT& locked, unsigned w, unsigned h) {
    const std::uint64_t rowBytes = m_Header.FileRowBytes(w);
    const unsigned rows = m_Header.RowCount(h);
    auto* bits = static_cast<unsigned char*>(locked.pBits);
    const bool widen = m_Header.m_nFileBytesPerPixel == 3;
    const std::uint64_t textureRow = widen ? std::uint64_t{w} * 4 : rowBytes;
    if (locked.Pitch < 0 || static_cast<std::uint64_t>(locked.Pitch) < textureRow)
      CDdsHeader::ThrowBadFile(m_sName, "level pitch too small");
    if (!widen && static_cast<std::uint64_t>(locked.Pitch) == rowBytes) {
      ReadBytes(bits, rowBytes * rows);
    } else {
      for (unsigned r = 0; r < rows; ++r) ReadBytes(bits + std::size_t{r} * locked.Pitch, rowBytes);
    }
    for (unsigned r = 0; r < rows; ++r) {
      unsigned char* row = bits + std::size_t{r} * locked.Pitch;
      if (widen) WidenRow(row, w);
      if (m_Header.m_bForceOpaque4444) MakeOpaque4444(row, w);
    }
  }

 private:
  void ReadBytes(unsigned char* to, std::uint64_t bytes) {
    const int got = m_File.Read(to, static_cast<int>(bytes));
    if (got < 0 || static_cast<std::uint64_t>(got) != bytes)
      CDdsHeader::ThrowBadFile(m_sName, "file ends inside its levels");
  }

  CGameFile& m_File;
  const CDdsHeader& m_Header;
  const std::string& m_sName;
};

}  // namespace

void CTextureNode::LoadDds() {
  if (!s_bQualityRead) {
    s_nQuality = CSingleton<CConfig>::Instance()->m_nTexQuality;
    s_bQualityRead = true;
  }
  ReleaseTexture();
  m_dwUsage = 0;
  m_Pool = D3DPOOL_DEFAULT;
  CGameFile file(m_sNodeName, true);
  if (!file.IsOpen()) throw CGameException("Невозможно открыть файл - '" + m_sNodeName + "'", "TextureNode", 138);

  unsigned char head[CDdsHeader::FILE_HEADER_BYTES] = {};
  const int got = file.Read(head, static_cast<int>(sizeof head));
  CDdsHeader header;
  header.Parse(head, got > 0 ? static_cast<std::size_t>(got) : 0, file.GetSize(), m_sNodeName);
  const CDdsHeader::ST_PLAN plan = header.Plan(s_nQuality, m_bKeepFullSize != 0);
  header.CheckFits(plan, m_sNodeName);
  file.m_pFile->Seek(static_cast<unsigned>(CDdsHeader::FILE_HEADER_BYTES + plan.m_nSkipBytes));

  HRESULT hr = g_pD3DDevice->CreateTexture(plan.m_nWidth, plan.m_nHeight, plan.m_nLevels, 0, header.m_Format,
                                           D3DPOOL_DEFAULT, &m_pTexture, nullptr);
  CheckD3DResult(hr, "TextureNode", 196);
  if (FAILED(hr) || m_pTexture == nullptr) {
    m_pTexture = nullptr;
    CDdsHeader::ThrowBadFile(m_sNodeName, std::string("texture not created: ") + DXGetErrorString9(hr));
  }
  IDirect3DTexture9* system = nullptr;
  hr = g_pD3DDevice->CreateTexture(plan.m_nWidth, plan.m_nHeight, plan.m_nLevels, 0, header.m_Format,
                                   D3DPOOL_SYSTEMMEM, &system, nullptr);
  CheckD3DResult(hr, "TextureNode", 201);
  if (FAILED(hr) || system == nullptr) {
    ReleaseTexture();
    CDdsHeader::ThrowBadFile(m_sNodeName, std::string("texture not created: ") + DXGetErrorString9(hr));
  }

  try {
    CLevelReader reader(file, header, m_sNodeName);
    unsigned w = plan.m_nWidth, h = plan.m_nHeight;
    for (unsigned level = 0; level < plan.m_nLevels; ++level) {
      D3DLOCKED_RECT locked{};
      hr = system->LockRect(level, &locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE);
      if (FAILED(hr) || locked.pBits == nullptr) CDdsHeader::ThrowBadFile(m_sNodeName, "level not locked");
      try {
        reader.Read(locked, w, h);
      } catch (...) {
        system->UnlockRect(level);
        throw;
      }
      system->UnlockRect(level);
      w = CDdsHeader::Half(w);
      h = CDdsHeader::Half(h);
    }
    hr = g_pD3DDevice->UpdateTexture(system, m_pTexture);
    CheckD3DResult(hr, "TextureNode", 229);
    if (FAILED(hr)) CDdsHeader::ThrowBadFile(m_sNodeName, std::string("levels not copied: ") + DXGetErrorString9(hr));
  } catch (...) {
    system->Release();
    ReleaseTexture();
    throw;
  }
  system->Release();

  m_nWidth = header.m_nWidth;
  m_nHeight = header.m_nHeight;
  m_nLevels = plan.m_nLevels;
  m_Format = header.m_Format;
}
