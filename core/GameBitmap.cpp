#include "core/GameBitmap.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/GameException.h"
#include "core/GameFile.h"
#include "platform/LittleEndian.h"

namespace {

constexpr std::uint32_t FILE_HEADER_SIZE = 14;
constexpr std::uint32_t INFO_HEADER_SIZE = 40;
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;

[[noreturn]] void Damaged(const std::string& name, const std::string& what) {
  THROW_GAME_EXCEPTION(name + " - повреждён BMP файл: " + what);
}

// Reads count bytes at position; false when the file holds fewer.
bool ReadAt(CGameFile& file, std::uint64_t position, unsigned char* data, std::uint32_t count) {
  if (position + count > file.GetSize()) return false;
  file.m_pFile->Seek(static_cast<unsigned>(position));
  return file.Read(data, static_cast<int>(count)) == static_cast<int>(count);
}

// Bit fields are accepted only where they say what the plain layout says anyway.
bool StandardMasks(std::uint16_t bits, const unsigned char* masks) {
  const std::uint32_t red = ReadLE32(masks), green = ReadLE32(masks + 4), blue = ReadLE32(masks + 8);
  if (bits == 16) return red == 0xF800 && green == 0x07E0 && blue == 0x001F;
  if (bits == 32) return red == 0x00FF0000 && green == 0x0000FF00 && blue == 0x000000FF;
  return false;
}

}  // namespace

CGameBitmap::~CGameBitmap() noexcept(false) { Free(); }

void CGameBitmap::Free() {
  delete[] m_pPixels;
  m_pPixels = nullptr;
  delete[] m_pPalette;
  m_pPalette = nullptr;
}

bool CGameBitmap::Load(const std::string& name) {
  CGameFile file;
  file.Open(name, true);
  if (!file.IsOpen()) throw CGameException("File not found: " + name, "GameBitmap", 31);
  const std::uint64_t fileSize = file.GetSize();

  unsigned char header[FILE_HEADER_SIZE] = {};
  const int got = file.Read(header, FILE_HEADER_SIZE);
  if (got < 2 || ReadLE16(header) != 0x4D42) throw CGameException(name + " - не BMP файл", "GameBitmap", 40);
  unsigned char info[INFO_HEADER_SIZE] = {};
  if (got != FILE_HEADER_SIZE || !ReadAt(file, FILE_HEADER_SIZE, info, INFO_HEADER_SIZE)) Damaged(name, "заголовок обрезан");

  const std::uint32_t infoSize = ReadLE32(info);
  const std::int32_t width = static_cast<std::int32_t>(ReadLE32(info + 4));
  const std::int32_t height = static_cast<std::int32_t>(ReadLE32(info + 8));
  const std::uint16_t bits = ReadLE16(info + 14);
  const std::uint32_t compression = ReadLE32(info + 16);
  const std::uint32_t coloursUsed = ReadLE32(info + 32);
  const std::uint32_t dataOffset = ReadLE32(header + 10);
  if (infoSize < INFO_HEADER_SIZE) Damaged(name, "неподдерживаемый заголовок (" + std::to_string(infoSize) + " байт)");
  if (bits == 0) throw CGameException("Неподдерживаемый тип битмэпа - m_bBitCount == 0", "GameBitmap", 60);
  // Only the counts that have a pixel fetch: a picture of another one could be loaded but
  // every sample of it would come back black.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    Damaged(name, "неподдерживаемое число бит на пиксель " + std::to_string(bits));
  const std::uint64_t headersEnd = std::uint64_t{FILE_HEADER_SIZE} + infoSize;
  if (headersEnd > fileSize) Damaged(name, "заголовок обрезан");

  if (compression == BI_BITFIELDS) {
    // The masks close a longer header, or follow the 40-byte one.
    unsigned char masks[12] = {};
    const std::uint64_t at = FILE_HEADER_SIZE + INFO_HEADER_SIZE;
    if (!ReadAt(file, at, masks, sizeof masks)) Damaged(name, "заголовок обрезан");
    if (!StandardMasks(bits, masks)) Damaged(name, "неподдерживаемые битовые маски");
  } else if (compression != BI_RGB) {
    Damaged(name, "неподдерживаемое сжатие " + std::to_string(compression));
  }

  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  if (width <= 0 || rows == 0 || width > MAX_SIDE || rows > MAX_SIDE) {
    Damaged(name, "недопустимый размер " + std::to_string(width) + "x" + std::to_string(height));
  }

  std::uint16_t paletteCount = 0;
  std::uint8_t mask = 0;
  if (bits == 1 || bits == 4 || bits == 8) {
    const std::uint32_t entries = 1u << bits;
    paletteCount = static_cast<std::uint16_t>(coloursUsed != 0 ? std::min<std::uint32_t>(coloursUsed, 0xFFFF) : entries);
    mask = static_cast<std::uint8_t>(entries - 1);
  }

  // Every index the mask lets through has an entry; those the file does not give stay 0.
  std::unique_ptr<std::uint32_t[]> palette;
  if (paletteCount != 0) {
    const std::uint32_t entries = 1u << bits;
    const std::uint32_t stored = std::min<std::uint32_t>(paletteCount, entries);
    palette.reset(new std::uint32_t[entries]());
    std::vector<unsigned char> raw(stored * 4);
    if (!ReadAt(file, headersEnd, raw.data(), static_cast<std::uint32_t>(raw.size()))) Damaged(name, "палитра обрезана");
    for (std::uint32_t i = 0; i < stored; ++i) palette[i] = ReadLE32(raw.data() + 4 * i);
  }

  const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * bits;
  const std::uint64_t rowBytes = paletteCount != 0 ? ((rowBits + 7) / 8 + 3) & ~std::uint64_t{3} : (rowBits / 8 + 3) & ~std::uint64_t{3};
  const std::uint64_t imageSize = rowBytes * static_cast<std::uint64_t>(rows);
  if (dataOffset < headersEnd) Damaged(name, "смещение данных внутри заголовка");
  if (dataOffset + imageSize > fileSize) Damaged(name, "строки выходят за конец файла");

  std::unique_ptr<unsigned char[]> pixels(new unsigned char[imageSize != 0 ? imageSize : 1]);
  if (!ReadAt(file, dataOffset, pixels.get(), static_cast<std::uint32_t>(imageSize))) Damaged(name, "строки выходят за конец файла");
  file.Close();

  Free();
  m_pPixels = pixels.release();
  m_pPalette = palette.release();
  m_nPaletteCount = paletteCount;
  m_nBitCount = static_cast<std::uint8_t>(bits);
  m_nIndexMask = mask;
  m_nWidth = width;
  m_nHeight = height;
  m_nStride = static_cast<std::uint32_t>(paletteCount != 0 ? rowBytes * 8 : rowBytes);
  m_nImageSize = static_cast<std::uint32_t>(imageSize);

  if (paletteCount != 0) {
    m_pfnGetPixel = &CGameBitmap::GetPixelIndexed;
  } else if (bits == 16) {
    m_pfnGetPixel = &CGameBitmap::GetPixel565;
  } else if (bits == 24) {
    m_pfnGetPixel = &CGameBitmap::GetPixel24;
  } else {
    m_pfnGetPixel = &CGameBitmap::GetPixel32;
  }
  return true;
}

std::uint32_t CGameBitmap::GetPixel(int x, int y) const {
  return m_pfnGetPixel != nullptr ? (this->*m_pfnGetPixel)(x, y) : 0;
}

std::uint32_t CGameBitmap::StoredRow(int& x, int y) const {
  const std::int32_t rows = GetHeight();
  x = std::clamp(x, 0, m_nWidth - 1);
  y = std::clamp(y, 0, rows - 1);
  return static_cast<std::uint32_t>(m_nHeight > 0 ? rows - 1 - y : y);
}

const unsigned char* CGameBitmap::PixelBytes(std::uint64_t offset, std::uint32_t count) const {
  if (m_pPixels == nullptr || offset + count > m_nImageSize) return nullptr;
  return m_pPixels + offset;
}

std::uint32_t CGameBitmap::GetPixelIndexed(int x, int y) const {
  if (m_pPalette == nullptr || (m_nBitCount != 1 && m_nBitCount != 4 && m_nBitCount != 8)) return 0;
  const std::uint32_t row = StoredRow(x, y);
  const std::uint64_t bit = static_cast<std::uint64_t>(x) * m_nBitCount + static_cast<std::uint64_t>(row) * m_nStride;
  const unsigned char* byte = PixelBytes(bit / 8, 1);
  if (byte == nullptr) return 0;
  // The leftmost pixel of a byte sits in its most significant bits.
  const unsigned shift = 8u - m_nBitCount - static_cast<unsigned>(bit % 8);
  const unsigned index = (*byte >> shift) & ((1u << m_nBitCount) - 1u);
  return m_pPalette[index & m_nIndexMask];
}

std::uint32_t CGameBitmap::GetPixel565(int x, int y) const {
  if (m_pPixels == nullptr) return 0;
  const std::uint32_t row = StoredRow(x, y);
  const unsigned char* p = PixelBytes(static_cast<std::uint64_t>(row) * m_nStride + 2u * static_cast<std::uint32_t>(x), 2);
  if (p == nullptr) return 0;
  const std::uint32_t value = ReadLE16(p);
  // Each field widened to 8 bits by repeating its top bits; opaque.
  const std::uint32_t r5 = value >> 11 & 0x1F, g6 = value >> 5 & 0x3F, b5 = value & 0x1F;
  const std::uint32_t r = r5 << 3 | r5 >> 2, g = g6 << 2 | g6 >> 4, b = b5 << 3 | b5 >> 2;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

std::uint32_t CGameBitmap::GetPixel24(int x, int y) const {
  if (m_pPixels == nullptr) return 0;
  const std::uint32_t row = StoredRow(x, y);
  const unsigned char* p = PixelBytes(static_cast<std::uint64_t>(row) * m_nStride + 3u * static_cast<std::uint32_t>(x), 3);
  if (p == nullptr) return 0;
  return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

std::uint32_t CGameBitmap::GetPixel32(int x, int y) const {
  if (m_pPixels == nullptr) return 0;
  const std::uint32_t row = StoredRow(x, y);
  const unsigned char* p = PixelBytes(static_cast<std::uint64_t>(row) * m_nStride + 4u * static_cast<std::uint32_t>(x), 4);
  return p != nullptr ? ReadLE32(p) : 0;
}
