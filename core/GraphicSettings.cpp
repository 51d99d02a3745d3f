#include "core/GraphicSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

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

// Both directions walk the fields in record order through one visitor.
template <class Settings, class Visitor>
void VisitFields(Settings& s, Visitor& v) {
  v(s.m_nWidth);
  v(s.m_nHeight);
  v(s.m_dwBackBufferFormat);
  v(s.m_nTexQuality);
  v(s.m_bFullScreen);
  v(s.m_bDxtSupported);
  v(s.m_dwDepthFormat);
  v(s.m_bNonSquareTextures);
  v(s.m_bTweening);
  v(s.m_bGrass);
  v(s.m_bShadow);
  v(s.m_bReflection);
  v(s.m_fMusicVolume);
  v(s.m_fUnitSoundVolume);
  v(s.m_fAmbientVolume);
  v(s.m_bGrid);
  v(s.m_bAutoCamera);
  v(s.m_bShadowUnits);
  for (float& d : s.m_fTreeDist) v(d);
  v(s.m_dGamma);
}

bool IsSwitch(std::uint8_t value) { return value <= 1; }
bool IsVolume(float value) { return std::isfinite(value) && value >= 0.0f && value <= 1.0f; }

constexpr std::uint32_t kMaxScreenSide = 16384;
constexpr std::uint32_t kMinScreenSide = 320;
constexpr std::uint32_t kMaxTexQuality = 15;

}  // namespace

GraphicRecordBytes ST_GRAPHIC_SETTINGS::Encode() const {
  GraphicRecordBytes bytes{};
  RecordWriter writer(bytes);
  ST_GRAPHIC_SETTINGS copy = *this;
  auto put = [&writer](auto& field) { writer.Put(field); };
  VisitFields(copy, put);
  return bytes;
}

bool ST_GRAPHIC_SETTINGS::Decode(const GraphicRecordBytes& bytes) {
  ST_GRAPHIC_SETTINGS decoded;
  RecordReader reader(bytes);
  auto get = [&reader](auto& field) { reader.Get(field); };
  VisitFields(decoded, get);
  if (!decoded.IsValid()) return false;
  *this = decoded;
  return true;
}

bool ST_GRAPHIC_SETTINGS::IsValid() const {
  const bool sizeOk = m_nWidth >= kMinScreenSide && m_nWidth <= kMaxScreenSide && m_nHeight >= kMinScreenSide &&
                      m_nHeight <= kMaxScreenSide;
  const bool formatsOk = (m_dwBackBufferFormat == 21 || m_dwBackBufferFormat == 22) &&
                         (m_dwDepthFormat == 71 || m_dwDepthFormat == 77 || m_dwDepthFormat == 75 ||
                          m_dwDepthFormat == 79 || m_dwDepthFormat == 80 || m_dwDepthFormat == 73);
  const bool switchesOk = IsSwitch(m_bFullScreen) && IsSwitch(m_bDxtSupported) && IsSwitch(m_bNonSquareTextures) &&
                          IsSwitch(m_bTweening) && IsSwitch(m_bGrass) && IsSwitch(m_bShadow) &&
                          IsSwitch(m_bReflection) && IsSwitch(m_bGrid) && IsSwitch(m_bAutoCamera) &&
                          IsSwitch(m_bShadowUnits);
  const bool volumesOk = IsVolume(m_fMusicVolume) && IsVolume(m_fUnitSoundVolume) && IsVolume(m_fAmbientVolume);
  bool distancesOk = true;
  for (float d : m_fTreeDist) distancesOk = distancesOk && std::isfinite(d) && d >= 0.0f;
  const bool gammaOk = std::isfinite(m_dGamma) && m_dGamma > 0.0;
  return sizeOk && formatsOk && switchesOk && volumesOk && distancesOk && gammaOk &&
         m_nTexQuality <= kMaxTexQuality;
}

bool ST_GRAPHIC_SETTINGS::WriteFile(const std::string& path) const {
  const GraphicRecordBytes bytes = Encode();
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool ST_GRAPHIC_SETTINGS::ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  GraphicRecordBytes bytes{};
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool atEnd = std::fgetc(file) == EOF;
  std::fclose(file);
  return got == bytes.size() && atEnd && Decode(bytes);
}
