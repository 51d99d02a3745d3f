#pragma once
// A generated continent mesh for the terrain tests and benchmarks: a grid of cells x cells
// squares of side `step`, each cut into two faces wound as the face finder expects, with
// the inner vertices moved by up to a quarter step from a seeded generator.
#include <cstdint>
#include <random>
#include <vector>

#include "terrain/TerrainVertex.h"

struct STerrainTestMesh {
  int m_nCells = 0;
  float m_fStep = 1.0f;
  std::vector<ST_TERRAIN_VERTEX> m_Vertices;
  std::vector<std::uint16_t> m_Indices;  // three per face

  STerrainTestMesh(int cells, float step, std::uint32_t seed) : m_nCells(cells), m_fStep(step) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.25f * step, 0.25f * step);
    std::uniform_real_distribution<float> height(0.0f, 10.0f);
    for (int i = 0; i <= cells; ++i) {
      for (int j = 0; j <= cells; ++j) {
        const bool inner = i > 0 && j > 0 && i < cells && j < cells;
        ST_TERRAIN_VERTEX v{};
        v.m_vPos[0] = i * step + (inner ? jitter(random) : 0.0f);
        v.m_vPos[1] = height(random);
        v.m_vPos[2] = j * step + (inner ? jitter(random) : 0.0f);
        v.m_vNormal[1] = 1.0f;
        v.m_fU = static_cast<float>(i) / cells;
        v.m_fV = static_cast<float>(j) / cells;
        m_Vertices.push_back(v);
      }
    }
    for (int i = 0; i < cells; ++i) {
      for (int j = 0; j < cells; ++j) {
        const auto v00 = Vertex(i, j), v10 = Vertex(i + 1, j), v01 = Vertex(i, j + 1), v11 = Vertex(i + 1, j + 1);
        m_Indices.insert(m_Indices.end(), {v00, v01, v10, v10, v01, v11});
      }
    }
  }

  std::uint16_t Vertex(int i, int j) const { return static_cast<std::uint16_t>(i * (m_nCells + 1) + j); }
  unsigned FaceCount() const { return static_cast<unsigned>(m_Indices.size() / 3); }
  std::vector<ST_INDEX> Faces() const {
    std::vector<ST_INDEX> faces(FaceCount());
    for (unsigned f = 0; f < faces.size(); ++f)
      for (int k = 0; k < 3; ++k) faces[f].m_nIndex[k] = m_Indices[f * 3 + k];
    return faces;
  }
};
