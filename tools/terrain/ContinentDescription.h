#pragma once
// The description of a generated continent, read from a small text file: one setting per
// line, "key value...", '#' starts a comment. Every value is checked: numbers finite and in
// range, the name a plain file name, counts bounded, so a hostile file is refused with the
// line it failed on instead of making a huge or broken continent.
//
//   name Continent1            base name of every file written (letters, digits, '_')
//   seed 1925                  seed of the ground's small-scale roughness
//   extent -1000 -1000 2000    x0 z0 side: the square the continent covers, metres
//   ground 14 3                meadow height above the water and its roughness
//   coast 420 40 120           sea on the low-x side: coast line x offset from x0, sea
//                              depth, width of the shore slope
//   bank 40 0.5                optional: below the water the ground falls a further 40
//                              by the time the unbanked ground lies 0.5 under it, so
//                              every shore ends in a steep bank at the waterline
//   floor 1.5                  optional: no water deeper than 1.5 for the figures: under
//                              the water the height map's ground eases toward that depth
//                              and never passes it (the drawn sea bed keeps its shape)
//   hill x z radius height     a rounded hill (up to 16)
//   lake x z radius depth      a bowl below the water (up to 8)
//   valley x0 z0 x1 z1 width depth   a trough along a segment (up to 8)
//   clearing x z radius        ground kept bare of grass, a town's square (up to 8); the
//                              heights do not change, the grass data leaves it out
//   mesh 90                    quads per side of the ground mesh (2 triangles each)
//   reflection 30              quads per side of the coarser reflection mesh
//   radii 60 140 260           ring radii of the refinement levels, increasing (1 to 8)
//   koeff 1.5 0.6 0.25         displacement factor per split depth (1 to 8)
#include <cstdint>
#include <string>
#include <vector>

class CContinentDescription {
 public:
  struct ST_HILL {
    float m_fX, m_fZ, m_fRadius, m_fHeight;
  };
  struct ST_VALLEY {
    float m_fX0, m_fZ0, m_fX1, m_fZ1, m_fWidth, m_fDepth;
  };
  static constexpr int MAX_HILLS = 16;
  static constexpr int MAX_LAKES = 8;
  static constexpr int MAX_VALLEYS = 8;
  static constexpr int MAX_CLEARINGS = 8;
  // 2 x 90 x 90 = 16,200 faces: the refinement addresses at most 16,384.
  static constexpr int MAX_MESH = 90;
  static constexpr int MIN_MESH = 16;

  // False with "line N: reason" (or the missing key) in error.
  bool Parse(const std::string& text, std::string& error);
  // Reads and parses the description file at path: false with the reason in error when it
  // is no regular file, far too large for a description, or not a valid one.
  bool ParseFile(const std::string& path, std::string& error);
  // Whether the ground point lies in one of the clearings.
  bool InClearing(float x, float z) const;

  std::string m_sName;
  std::uint32_t m_nSeed = 0;
  float m_fX0 = 0, m_fZ0 = 0, m_fSide = 0;
  float m_fGroundHeight = 0, m_fRoughness = 0;
  float m_fCoastOffset = 0, m_fSeaDepth = 0, m_fShoreWidth = 0;
  float m_fBankDepth = 0, m_fBankDrop = 1;  // no bank unless described
  float m_fFloorDepth = 0;                   // 0: the water as deep as the ground falls
  std::vector<ST_HILL> m_Hills;
  std::vector<ST_HILL> m_Lakes;  // height = depth below the water
  std::vector<ST_VALLEY> m_Valleys;
  std::vector<ST_HILL> m_Clearings;  // height unused
  int m_nMesh = 0, m_nReflectionMesh = 0;
  std::vector<float> m_Radii;
  std::vector<float> m_Koeff;

 private:
  std::string ParseLine(const std::string& key, const std::vector<std::string>& words);
};
