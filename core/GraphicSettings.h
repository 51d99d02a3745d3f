#pragma once
// The fields of "graphic.cfg" and their 66-byte little-endian record (no padding; fields
// at unaligned offsets). Shared by the settings loader and the code that rewrites the file.
#include <array>
#include <cstdint>
#include <string>

constexpr std::size_t GRAPHIC_CFG_SIZE = 66;
// The most mip levels a texture quality drops: no texture has more.
constexpr std::uint32_t MAX_TEX_QUALITY = 15;
using GraphicRecordBytes = std::array<std::uint8_t, GRAPHIC_CFG_SIZE>;

// The fields in record order; a mask names a set of them, one bit per field.
enum E_GRAPHIC_FIELD : unsigned {
  GF_WIDTH,
  GF_HEIGHT,
  GF_BACK_BUFFER_FORMAT,
  GF_TEX_QUALITY,
  GF_FULL_SCREEN,
  GF_DXT_SUPPORTED,
  GF_DEPTH_FORMAT,
  GF_NON_SQUARE_TEXTURES,
  GF_TWEENING,
  GF_GRASS,
  GF_SHADOW,
  GF_REFLECTION,
  GF_MUSIC_VOLUME,
  GF_UNIT_SOUND_VOLUME,
  GF_AMBIENT_VOLUME,
  GF_GRID,
  GF_AUTO_CAMERA,
  GF_SHADOW_UNITS,
  GF_TREE_DIST_0,  // the four tree distances are four fields
  GF_TREE_DIST_1,
  GF_TREE_DIST_2,
  GF_TREE_DIST_3,
  GF_GAMMA,
  GF_COUNT
};
using GraphicFieldMask = std::uint32_t;
constexpr GraphicFieldMask GraphicFieldBit(E_GRAPHIC_FIELD field) { return GraphicFieldMask{1} << field; }
constexpr GraphicFieldMask ALL_GRAPHIC_FIELDS = (GraphicFieldMask{1} << GF_COUNT) - 1;
// The fields whose defaults come from asking the graphics adapter.
constexpr GraphicFieldMask ADAPTER_GRAPHIC_FIELDS =
    GraphicFieldBit(GF_BACK_BUFFER_FORMAT) | GraphicFieldBit(GF_DXT_SUPPORTED) | GraphicFieldBit(GF_DEPTH_FORMAT) |
    GraphicFieldBit(GF_NON_SQUARE_TEXTURES) | GraphicFieldBit(GF_TWEENING);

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
  // Fills every field from a record as it is stored; true when all are in range.
  bool Decode(const GraphicRecordBytes& bytes);
  // The fields outside their ranges: screen sides 320 to 16384 (both sides when either is
  // out: they fall back as a pair), known formats, texture
  // quality 0 to 15, switches 0 or 1, volumes 0 to 1, finite non-negative distances, and a
  // gamma exponent the gamma keys reach with a usable picture (see the source).
  GraphicFieldMask OutOfRangeFields() const;
  bool IsValid() const { return OutOfRangeFields() == 0; }
  // Copies the fields of the mask from another record.
  void TakeFields(GraphicFieldMask fields, const ST_GRAPHIC_SETTINGS& from);

  // Writes the record to a temporary file beside the path and renames it over the path,
  // so that a crash never leaves a torn file. The temporary is made anew (whatever was
  // under its name is removed, never written through). False when it could not be written.
  bool WriteFile(const std::string& path) const;
  // Reads exactly one record, fields as stored (OutOfRangeFields tells which need repair);
  // false, fields unchanged, when the file is missing, of another size, or not a regular
  // file (a link, a directory, a pipe).
  bool ReadFile(const std::string& path);
};
