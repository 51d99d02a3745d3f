#pragma once
// The fields of "graphic.cfg" and their 66-byte little-endian record (no padding; fields
// at unaligned offsets). Shared by the settings loader and the code that rewrites the file.
#include <array>
#include <cstdint>
#include <string>

constexpr std::size_t GRAPHIC_CFG_SIZE = 66;
using GraphicRecordBytes = std::array<std::uint8_t, GRAPHIC_CFG_SIZE>;

struct ST_GRAPHIC_SETTINGS {
  std::uint32_t m_nWidth = 1024;              // offset 0
  std::uint32_t m_nHeight = 768;              // 4
  std::uint32_t m_dwBackBufferFormat = 21;    // 8, a D3DFORMAT
  std::uint32_t m_nTexQuality = 1;            // 12, mip levels dropped from DDS textures
  std::uint8_t m_bFullScreen = 1;             // 16
  std::uint8_t m_bDxtSupported = 1;           // 17
  std::uint32_t m_dwDepthFormat = 75;         // 18, a D3DFORMAT
  std::uint8_t m_bNonSquareTextures = 1;      // 22, textures of any size allowed
  std::uint8_t m_bTweening = 1;               // 23, vertex tweening supported
  std::uint8_t m_bGrass = 1;                  // 24 "Grass"
  std::uint8_t m_bShadow = 1;                 // 25 "Shadow"
  std::uint8_t m_bReflection = 1;             // 26 "Reflection"
  float m_fMusicVolume = 0.6f;                // 27
  float m_fUnitSoundVolume = 1.0f;            // 31
  float m_fAmbientVolume = 1.0f;              // 35
  std::uint8_t m_bGrid = 0;                   // 39 "Grid"
  std::uint8_t m_bAutoCamera = 1;             // 40 "AutoCamera"
  std::uint8_t m_bShadowUnits = 0;            // 41 "Shadow_Units"
  float m_fTreeDist[4] = {200.0f, 400.0f, 2000.0f, 200.0f};  // 42
  double m_dGamma = 1.0;                      // 58

  GraphicRecordBytes Encode() const;
  // Fills the fields from a record; false (fields unchanged) when a value is out of range.
  bool Decode(const GraphicRecordBytes& bytes);
  // Every field in its range: known formats, switches 0 or 1, volumes 0..1, finite
  // non-negative distances, a positive gamma.
  bool IsValid() const;

  // Writes the record to a temporary file beside the path and renames it over the path,
  // so that a crash never leaves a torn file. False when it could not be written.
  bool WriteFile(const std::string& path) const;
  // Reads exactly one record; false when the file is missing, of another size or invalid.
  bool ReadFile(const std::string& path);
};
