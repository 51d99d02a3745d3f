#pragma once
// The arithmetic of the continent's drawing that needs no device: picking the ground along a
// ray, the light offset and texture matrix of the shadow pass, the mask matrix that follows
// the eye, the cloud scroll, and the order in which the visible cells' faces are written
// into the index buffer (the 3 x 3 cells around the camera first).
#include <functional>
#include <vector>

#include "platform/D3DX9Math.h"
#include "terrain/TerrainVertex.h"

class CContinentGeometry {
 public:
  // Per cell [x][z] the faces to draw.
  using CellFaces = std::vector<std::vector<std::vector<ST_INDEX>>>;
  using CellVisible = std::function<bool(unsigned x, unsigned z)>;

  // The ground point (x, z) hit by the ray origin + t * dir, t >= 0, over the front faces
  // (one-sided: det >= 0.0001); among the hits the one nearest to `eye` (squared distance,
  // the first one found on ties). A face index outside the vertices is skipped. False, and
  // the outputs untouched, when nothing is hit. Hits behind the origin are no picks.
  static bool PickRay(const std::vector<ST_TERRAIN_VERTEX>& vertices, const std::vector<ST_INDEX>& faces,
                      const D3DXVECTOR3& eye, const D3DXVECTOR3& origin, const D3DXVECTOR3& dir, float* outX,
                      float* outZ);

  // The shadow camera's offset from the cell centre along the light direction (2000 units
  // back, at least 1414.2135 up), the cosine factor k = |o.y| / |o| and the azimuth
  // a = atan2(o.x, o.z) in [0, 2 pi).
  static void ShadowLight(const D3DXVECTOR3& lightDir, D3DXVECTOR3& offset, float& k, float& azimuth);
  // The texture matrix of the shadow map over the 3 x 3 cells around cell (cx, cz) of an
  // n x n grid of cellWidth x cellDepth cells.
  static D3DXMATRIX ShadowMatrix(int cx, int cz, int n, float cellWidth, float cellDepth, float k, float azimuth);
  // Identity with row 2 = (1 - eye.x / width, eye.z / depth).
  static D3DXMATRIX MaskMatrix(const D3DXVECTOR3& eye, float width, float depth);
  // One fixed step of the cloud scroll: current + speed, 0 once the sum passes 1.
  static float ScrollClouds(float current, float speed);

  // The faces of the visible cells.
  static unsigned CountVisibleFaces(const CellFaces& cells, const CellVisible& visible);
  // Writes the faces of the visible cells into out (room for CountVisibleFaces), column by
  // column: first the cells within one of (cx, cz), then the others. Returns the number
  // written; nearFaces gets the number of the first group.
  static unsigned FillVisibleFaces(const CellFaces& cells, const CellVisible& visible, int cx, int cz, ST_INDEX* out,
                                   unsigned& nearFaces);

  // Where the ground effect shows plain grass: every point at least m_fMinHeight and at
  // most m_fMaxHeight high, with a normal at least m_fMinUp upright.
  struct ST_GRASS_RANGE {
    float m_fMinHeight = 0.0f;
    float m_fMaxHeight = 0.0f;
    float m_fMinUp = 0.0f;
  };
  // Moves the faces whose three corners lie well inside the range (so that every point
  // between them does) to the front, each group in its order; returns how many. A face with
  // a corner beyond the vertices is not grass.
  static unsigned PartitionPlainGrass(ST_INDEX* faces, unsigned count, const std::vector<ST_TERRAIN_VERTEX>& vertices,
                                      const ST_GRASS_RANGE& range);
};
