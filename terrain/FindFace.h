#pragma once
// Which continent triangle lies under a point in x/z. Keeps the faces, the vertex positions
// and up to three edge neighbours per face, and a current face from which every query walks
// outwards breadth first, so a point that moves a little costs a few tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/SimpleStack.h"
#include "core/Singleton.h"
#include "platform/D3DX9Math.h"
#include "terrain/TerrainVertex.h"

struct ST_FACE_NEIGHBOURS {
  std::uint32_t m_nCount = 0;  // 0..3
  std::uint16_t m_nFaces[3] = {0, 0, 0};
  std::uint16_t m_nPad = 0;
};
static_assert(sizeof(ST_FACE_NEIGHBOURS) == 12);

class CFindFace : public CSingleton<CFindFace> {
 public:
  CFindFace();
  ~CFindFace() noexcept(false) override;

  // The tree's index list (not owned; indexCount / 3 faces).
  void SetFaces(const std::uint16_t* indices, unsigned indexCount);
  void SetVertices(const ST_TERRAIN_VERTEX* vertices, unsigned count);
  // Reads name + ".arr" (one record per face), or builds the records when the file system
  // reports the file as not opened; then locates the camera's eye. A malformed file (wrong
  // length, a count above 3, a neighbour index beyond the faces) throws a CGameException
  // naming it.
  void LoadAdjacency(const std::string& name);

  void Locate(const D3DXVECTOR3& p);
  const ST_INDEX* FindFacesNear(const D3DXVECTOR3& p, float halfSize, unsigned& outCount);
  // The first n faces a breadth-first walk from face reaches (face itself first); null when
  // fewer are reachable.
  const ST_INDEX* GetFacesAround(std::uint16_t face, int n);

  // Whether p (x/z) lies in face (edges count as inside).
  bool IsInside(std::uint16_t face, const D3DXVECTOR3& p) const;
  bool IsReady() const { return m_bReady; }
  std::uint16_t GetFaceCount() const { return m_nFaceCount; }
  const ST_FACE_NEIGHBOURS& GetNeighbours(std::uint16_t face) const { return m_Neighbours[face]; }
  // The position (x, y, z) of a vertex given with SetVertices; null past the vertices.
  const float* GetVertexPosition(std::uint16_t vertex) const {
    return std::size_t{vertex} * 3 + 2 < m_Positions.size() ? &m_Positions[std::size_t{vertex} * 3] : nullptr;
  }

  // The face the last successful Locate found; set directly when a saved position returns.
  std::uint16_t m_nCurrentFace = 0;

  // Faces tested by Locate so far (the walk's cost, for measurements).
  std::uint64_t GetFacesTested() const { return m_nFacesTested; }

  // Locates the camera's eye in the instance when one exists (the engine's render host
  // answers the camera's LocateFace with it); a finder not ready does nothing.
  static void LocateEye(const D3DXVECTOR3& eye);

 private:
  std::vector<ST_FACE_NEIGHBOURS> m_Neighbours;
  std::uint16_t m_nFaceCount = 0;
  const std::uint16_t* m_pFaces = nullptr;
  // The walk's queue, and per face the walk that last queued it (m_nWalk), so a face is
  // queued once per walk without searching the queue.
  std::vector<std::uint16_t> m_Queue;
  std::vector<std::uint32_t> m_QueuedIn;
  std::uint32_t m_nWalk = 0;
  std::unique_ptr<CSimpleStack<ST_INDEX>> m_pFound;
  std::vector<float> m_Positions;  // x, y, z per vertex
  bool m_bReady = false;
  std::uint64_t m_nFacesTested = 0;

  // Starts a walk from face: the queue holds it alone.
  void BeginWalk(std::uint16_t face);
  // Appends face to the queue unless this walk has queued it already.
  bool Enqueue(std::uint16_t face);
  ST_INDEX FaceAt(std::uint16_t face) const;
  // Neighbours of faces sharing an edge, added per face in ascending order of the other face.
  void BuildNeighbours();
};
