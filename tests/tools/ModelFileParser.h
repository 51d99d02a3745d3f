#pragma once
// A reader of the model files for the converter's tests, written from the file layouts
// alone and independent of the converter and of the writers: ".gdl" (nodes flattened depth
// first), ".skm" skeleton sub-objects, ".ska" tracks. A short or malformed file throws
// std::runtime_error. SkinnedPositions poses a sub-object the way the game does, with the
// game's matrix functions.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Float3 = std::array<float, 3>;

struct ST_PARSED_MATERIAL {
  std::array<float, 4> m_Diffuse{};
  std::string m_sTexture;
  std::uint16_t m_nStart = 0;
  std::int32_t m_nPrimitives = 0;  // gdl only
};

struct ST_PARSED_GDL_NODE {
  std::string m_sName;
  int m_nDepth = 0;
  Float3 m_Pivot{};
  std::uint32_t m_nFrames = 0;
  std::vector<std::vector<std::uint16_t>> m_Indices;
  std::vector<Float3> m_Positions, m_Normals;           // static nodes
  std::vector<std::vector<Float3>> m_KeyPositions;      // animated nodes, per key
  std::vector<std::pair<std::int32_t, float>> m_Frames;  // key, tween
  std::vector<std::vector<ST_PARSED_MATERIAL>> m_Groups;
};

struct ST_PARSED_GDL {
  std::vector<float> m_Track;
  std::vector<ST_PARSED_GDL_NODE> m_Nodes;
  bool m_bBox = false;
  std::array<Float3, 8> m_Box{};
};

struct ST_PARSED_SKELETON {
  std::string m_sName;
  std::vector<std::uint16_t> m_Indices;
  std::vector<Float3> m_Points, m_Normals;
  std::vector<std::array<float, 2>> m_Uv;
  std::vector<std::int32_t> m_RangeSizes;
  // Every output vertex in output order: its points and weights.
  std::vector<std::vector<std::pair<std::uint16_t, float>>> m_Outputs;
  std::vector<ST_PARSED_MATERIAL> m_Materials;
  std::uint32_t m_nTrack = 0;
};

struct ST_PARSED_SKM {
  std::vector<ST_PARSED_SKELETON> m_Skeletons;
  std::int32_t m_nMatrices = 0;
  std::array<Float3, 8> m_Box{};
};

struct ST_PARSED_TRACK {
  std::int32_t m_nKeysPerFrame = 0, m_nFrames = 0;
  std::vector<std::array<float, 6>> m_Keys;  // pitch, yaw, roll, x, y, z
};

class CModelFileParser {
 public:
  static ST_PARSED_GDL ParseGdl(const std::string& path);
  static ST_PARSED_SKM ParseSkm(const std::string& path);
  static std::vector<ST_PARSED_TRACK> ParseSka(const std::string& path);
  // The output vertex positions of the sub-object at the frame of the track.
  static std::vector<Float3> SkinnedPositions(const ST_PARSED_SKELETON& skeleton, const ST_PARSED_TRACK& track, int frame);
};
