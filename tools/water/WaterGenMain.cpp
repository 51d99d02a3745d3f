// corvanex-watergen writes the world map's water model: a flat grid of 2.2 x 2.2 km at
// y = 0, centred on its origin, with a few key frames of gentle waves that loop (the last
// key repeats the first) and frames tweening between them.
//
// Usage: corvanex-watergen OUTPUT.gdl
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/model/write/GdlWriter.h"

namespace {

using nModelWrite::ST_GDL_FRAME_DESC;
using nModelWrite::ST_GDL_KEY_VERTEX;
using nModelWrite::ST_GDL_MATERIAL_DESC;
using nModelWrite::ST_GDL_MODEL_DESC;
using nModelWrite::ST_GDL_NODE_DESC;

constexpr float SIDE = 2200.0f;        // metres
constexpr int CELLS = 44;              // per side: 50 m cells
constexpr int KEYS = 4;                // distinct wave shapes; one more closes the loop
constexpr int FRAMES_PER_KEY = 4;
constexpr float AMPLITUDE = 0.12f;     // metres
constexpr float UV_REPEAT = 40.0f;     // texture repeats across the grid
constexpr float TWO_PI = 6.2831853f;

// Two crossing swells; phase runs 0..2 pi over the loop.
float WaveHeight(float x, float z, float phase) {
  return AMPLITUDE * (std::sin(x * 0.013f + phase) + 0.6f * std::sin(z * 0.021f - x * 0.007f + 2.0f * phase));
}

ST_GDL_KEY_VERTEX WaveVertex(float x, float z, float phase) {
  ST_GDL_KEY_VERTEX v;
  v.m_Position[0] = x;
  v.m_Position[1] = WaveHeight(x, z, phase);
  v.m_Position[2] = z;
  // The normal from the height's slopes.
  const float dx = AMPLITUDE * (0.013f * std::cos(x * 0.013f + phase) -
                                0.6f * 0.007f * std::cos(z * 0.021f - x * 0.007f + 2.0f * phase));
  const float dz = AMPLITUDE * 0.6f * 0.021f * std::cos(z * 0.021f - x * 0.007f + 2.0f * phase);
  const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
  v.m_Normal[0] = -dx / length;
  v.m_Normal[1] = 1.0f / length;
  v.m_Normal[2] = -dz / length;
  return v;
}

ST_GDL_MODEL_DESC BuildWater() {
  ST_GDL_NODE_DESC node;
  node.m_sName = "Water";
  const int side = CELLS + 1;
  const float step = SIDE / static_cast<float>(CELLS);
  const float origin = -0.5f * SIDE;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      node.m_Uv.push_back(UV_REPEAT * static_cast<float>(j) / CELLS);
      node.m_Uv.push_back(UV_REPEAT * static_cast<float>(i) / CELLS);
    }
  }
  for (int k = 0; k <= KEYS; ++k) {
    const float phase = TWO_PI * static_cast<float>(k % KEYS) / KEYS;
    std::vector<ST_GDL_KEY_VERTEX> key;
    for (int i = 0; i < side; ++i) {
      for (int j = 0; j < side; ++j) key.push_back(WaveVertex(origin + step * j, origin + step * i, phase));
    }
    node.m_Keys.push_back(std::move(key));
  }
  for (int k = 0; k < KEYS; ++k) {
    for (int f = 0; f < FRAMES_PER_KEY; ++f) {
      node.m_Frames.push_back(ST_GDL_FRAME_DESC{k, static_cast<float>(f) / FRAMES_PER_KEY});
    }
  }
  std::vector<std::uint16_t> indices;
  for (int i = 0; i < CELLS; ++i) {
    for (int j = 0; j < CELLS; ++j) {
      const auto a = static_cast<std::uint16_t>(i * side + j);
      const auto b = static_cast<std::uint16_t>((i + 1) * side + j);
      indices.insert(indices.end(), {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
                                     static_cast<std::uint16_t>(b + 1)});
    }
  }
  ST_GDL_MATERIAL_DESC material;
  material.m_nPrimitiveCount = static_cast<std::int32_t>(indices.size() / 3);
  node.m_IndexBuffers.push_back(std::move(indices));
  node.m_Groups.push_back({material});

  ST_GDL_MODEL_DESC model;
  model.m_Nodes.push_back(std::move(node));
  const float min[3] = {origin, -AMPLITUDE * 2.0f, origin};
  const float max[3] = {-origin, AMPLITUDE * 2.0f, -origin};
  nModelWrite::SetBoxFromBounds(model, min, max);
  return model;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvanex-watergen OUTPUT.gdl\n");
    return 2;
  }
  const ST_GDL_MODEL_DESC model = BuildWater();
  const std::string problem = nModelWrite::CheckGdl(model);
  if (!problem.empty()) {
    std::fprintf(stderr, "corvanex-watergen: %s\n", problem.c_str());
    return 1;
  }
  std::string error;
  if (!nModelWrite::WriteGdlFile(argv[1], model, error)) {
    std::fprintf(stderr, "corvanex-watergen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
