#include "core/GraphicSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/SafeFile.h"

namespace {

// Reads until the buffer is full or the file ends; the count read (0 on an error).
std::size_t ReadAll(int fd, unsigned char* data, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    const ssize_t done = read(fd, data + total, size - total);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return 0;
    if (done == 0) break;
    total += static_cast<std::size_t>(done);
  }
  return total;
}

class RecordWriter {
 public:
  explicit RecordWriter(GraphicRecordBytes& bytes) : m_Bytes(bytes) {}
  template <class T>
  void Put(const T& value) {
    // The record is little-endian, like this platform.
    std::memcpy(m_Bytes.data() + m_nOffset, &value, sizeof value);
    m_nOffset += sizeof value;
  }

 private:
  GraphicRecordBytes& m_Bytes;
  std::size_t m_nOffset = 0;
};

class RecordReader {
 public:
  explicit RecordReader(const GraphicRecordBytes& bytes) : m_Bytes(bytes) {}
  template <class T>
  void Get(T& value) {
    std::memcpy(&value, m_Bytes.data() + m_nOffset, sizeof value);
    m_nOffset += sizeof value;
  }

 private:
  const GraphicRecordBytes& m_Bytes;
  std::size_t m_nOffset = 0;
};

bool IsScreenSide(std::uint32_t value) { return value >= 320 && value <= 16384; }
bool IsBackBufferFormat(std::uint32_t value) { return value == 21 || value == 22; }  // A8R8G8B8, X8R8G8B8
bool IsTexQuality(std::uint32_t value) { return value <= MAX_TEX_QUALITY; }
bool IsSwitch(std::uint8_t value) { return value <= 1; }
bool IsDepthFormat(std::uint32_t value) {
  // The formats the probe chooses from.
  return value == 71 || value == 77 || value == 75 || value == 79 || value == 80 || value == 73;
}
bool IsVolume(float value) { return std::isfinite(value) && value >= 0.0f && value <= 1.0f; }
bool IsDistance(float value) { return std::isfinite(value) && value >= 0.0f; }
// The gamma keys step the exponent by 0.1 without a bound, and the scripts show 3 minus
// it. A usable ramp needs an exponent of at least one step (0 turns every level white) and
// at most 3 (a coefficient below 0 has no place on the options screen); half a step of
// slack keeps the values that repeated steps reach with rounding errors.
bool IsGamma(double value) { return std::isfinite(value) && value >= 0.05 && value <= 3.05; }

// Every field in record order with its range check. The same field of a second record is
// walked alongside, so one list serves encoding, decoding, checking and repairing.
template <class A, class B, class Visitor>
void VisitFields(A& a, B& b, Visitor&& v) {
  v(a.m_nWidth, b.m_nWidth, IsScreenSide);
  v(a.m_nHeight, b.m_nHeight, IsScreenSide);
  v(a.m_dwBackBufferFormat, b.m_dwBackBufferFormat, IsBackBufferFormat);
  v(a.m_nTexQuality, b.m_nTexQuality, IsTexQuality);
  v(a.m_bFullScreen, b.m_bFullScreen, IsSwitch);
  v(a.m_bDxtSupported, b.m_bDxtSupported, IsSwitch);
  v(a.m_dwDepthFormat, b.m_dwDepthFormat, IsDepthFormat);
  v(a.m_bNonSquareTextures, b.m_bNonSquareTextures, IsSwitch);
  v(a.m_bTweening, b.m_bTweening, IsSwitch);
  v(a.m_bGrass, b.m_bGrass, IsSwitch);
  v(a.m_bShadow, b.m_bShadow, IsSwitch);
  v(a.m_bReflection, b.m_bReflection, IsSwitch);
  v(a.m_fMusicVolume, b.m_fMusicVolume, IsVolume);
  v(a.m_fUnitSoundVolume, b.m_fUnitSoundVolume, IsVolume);
  v(a.m_fAmbientVolume, b.m_fAmbientVolume, IsVolume);
  v(a.m_bGrid, b.m_bGrid, IsSwitch);
  v(a.m_bAutoCamera, b.m_bAutoCamera, IsSwitch);
  v(a.m_bShadowUnits, b.m_bShadowUnits, IsSwitch);
  for (std::size_t i = 0; i < 4; ++i) v(a.m_fTreeDist[i], b.m_fTreeDist[i], IsDistance);
  v(a.m_dGamma, b.m_dGamma, IsGamma);
}

}  // namespace

GraphicRecordBytes ST_GRAPHIC_SETTINGS::Encode() const {
  GraphicRecordBytes bytes{};
  RecordWriter writer(bytes);
  VisitFields(*this, *this, [&writer](const auto& field, const auto&, auto) { writer.Put(field); });
  return bytes;
}

bool ST_GRAPHIC_SETTINGS::Decode(const GraphicRecordBytes& bytes) {
  RecordReader reader(bytes);
  VisitFields(*this, *this, [&reader](auto& field, const auto&, auto) { reader.Get(field); });
  return IsValid();
}

GraphicFieldMask ST_GRAPHIC_SETTINGS::OutOfRangeFields() const {
  GraphicFieldMask outside = 0;
  unsigned index = 0;
  VisitFields(*this, *this, [&outside, &index](const auto& field, const auto&, auto inRange) {
    if (!inRange(field)) outside |= GraphicFieldMask{1} << index;
    ++index;
  });
  // The screen sides make one size: a refused side takes the other with it, so that the
  // window falls back to the default size rather than to half of it (320 x 768).
  constexpr GraphicFieldMask size = GraphicFieldBit(GF_WIDTH) | GraphicFieldBit(GF_HEIGHT);
  if ((outside & size) != 0) outside |= size;
  return outside;
}

void ST_GRAPHIC_SETTINGS::TakeFields(GraphicFieldMask fields, const ST_GRAPHIC_SETTINGS& from) {
  unsigned index = 0;
  VisitFields(*this, from, [fields, &index](auto& field, const auto& other, auto) {
    if ((fields >> index) & 1u) field = other;
    ++index;
  });
}

bool ST_GRAPHIC_SETTINGS::WriteFile(const std::string& path) const {
  const GraphicRecordBytes bytes = Encode();
  return ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nullptr);
}

bool ST_GRAPHIC_SETTINGS::ReadFile(const std::string& path) {
  // Only a regular file is read: a link, a directory or a pipe under the name counts as a
  // damaged file.
  const int fd = OpenRegularFile(path, nullptr);
  if (fd < 0) return false;
  struct stat info {};
  GraphicRecordBytes bytes{};
  bool whole = false;
  if (fstat(fd, &info) == 0 && info.st_size == static_cast<off_t>(bytes.size())) {
    // One byte more than the record is asked for, to see that the file ends with it.
    unsigned char buffer[GRAPHIC_CFG_SIZE + 1];
    whole = ReadAll(fd, buffer, sizeof buffer) == bytes.size();
    if (whole) std::memcpy(bytes.data(), buffer, bytes.size());
  }
  close(fd);
  if (!whole) return false;
  Decode(bytes);
  return true;
}
