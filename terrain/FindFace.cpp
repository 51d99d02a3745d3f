/*
 * Finds the mesh face at a position by walking from face to neighbouring face, beginning at the
 * face found last. SetFaces and SetVertices supply the mesh, then LoadAdjacency checks it, gets
 * the neighbour records from a file or computes them, and makes the object ready. Locate moves the
 * current face, from which FindFacesNear spreads out; GetFacesAround starts at a given face
 * instead. The walks share one queue and one array of stamps, and both list queries share one
 * result list, so a new query overwrites the previous result.
 */
#include "terrain/FindFace.h"

#include <algorithm>
#include <cstring>

#include "core/ByteReader.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "core/UtilityFunctions.h"
#include "render/Camera.h"

namespace {

constexpr std::size_t kRecordBytes = sizeof(ST_FACE_NEIGHBOURS);

// Appends face to a record unless it is full or already holds a face with the same three
// indices in the same order.
void AddNeighbour(ST_FACE_NEIGHBOURS& record, std::uint16_t face, const std::uint16_t* faces) {
  if (record.m_nCount >= 3) return;
  for (std::uint32_t k = 0; k < record.m_nCount; ++k) {
    // Six bytes are the three 16-bit indices of a face.
    if (std::memcmp(faces + std::size_t{record.m_nFaces[k]} * 3, faces + std::size_t{face} * 3, 6) == 0) return;
  }
  record.m_nFaces[record.m_nCount++] = face;
}

// Equal indices over all nine pairs of corners of two faces.
int SharedIndices(const std::uint16_t* a, const std::uint16_t* b) {
  int shared = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) shared += a[i] == b[j] ? 1 : 0;
  return shared;
}

}  // namespace

CFindFace::CFindFace() = default;

CFindFace::~CFindFace() noexcept(false) = default;

// Only the pointer is kept, so the index array must stay alive and unchanged while this object
// uses it. Indices beyond the last full triple are ignored: 10 indices make 3 faces.
void CFindFace::SetFaces(const std::uint16_t* indices, unsigned indexCount) {
  const unsigned faces = indexCount / 3;
  // The count itself must fit 16 bits too, or the loops with a 16-bit face number would never
  // reach their end.
  if (faces > 0xFFFF) THROW_GAME_EXCEPTION("CFindFace: more faces than 16-bit face numbers reach");
  m_pFaces = indices;
  m_nFaceCount = static_cast<std::uint16_t>(faces);
  m_Neighbours.assign(m_nFaceCount, ST_FACE_NEIGHBOURS{});
  // One place per face is enough, since the stamps let a face enter the queue only once per walk.
  m_Queue.assign(m_nFaceCount, 0);
  m_QueuedIn.assign(m_nFaceCount, 0);
  m_nWalk = 0;
  // The found list and the current face belong to the faces held before.
  m_pFound.reset();
  m_nCurrentFace = 0;
  m_bReady = false;
}

void CFindFace::SetVertices(const ST_TERRAIN_VERTEX* vertices, unsigned count) {
  // New positions wait for LoadAdjacency to check the faces against them.
  m_bReady = false;
  m_Positions.resize(std::size_t{count} * 3);
  // Positions are copied, three floats or 12 bytes each, so the caller's vertices are not needed
  // afterwards.
  for (unsigned i = 0; i < count; ++i) std::memcpy(&m_Positions[std::size_t{i} * 3], vertices[i].m_vPos, 12);
}

// Needs the faces and the vertices set beforehand. A file that opens must match the mesh exactly;
// neighbours are computed only when it does not open.
void CFindFace::LoadAdjacency(const std::string& name) {
  const std::string fileName = name + ".arr";
  // Every corner must name a held vertex, or the inside test would read past the positions.
  const std::size_t vertexCount = m_Positions.size() / 3;
  for (std::size_t i = 0; i < std::size_t{m_nFaceCount} * 3; ++i) {
    if (m_pFaces[i] >= vertexCount) THROW_GAME_EXCEPTION("CFindFace: a face names a vertex beyond the vertices");
  }

  CGameFile file;
  if (file.Open(fileName, true)) {
    const std::size_t size = file.GetSize();
    std::vector<std::uint8_t> bytes(size);
    const std::size_t expected = std::size_t{m_nFaceCount} * kRecordBytes;
    CByteReader in(fileName, bytes.data(), bytes.size());
    if (size != expected) in.Fail("the length is not 12 bytes per face");
    if (size != 0 && file.Read(bytes.data(), static_cast<int>(size)) != static_cast<int>(size))
      in.Fail("the file could not be read whole");
    std::vector<ST_FACE_NEIGHBOURS> records(m_nFaceCount);
    for (auto& record : records) {
      record.m_nCount = in.U32();
      for (auto& face : record.m_nFaces) face = in.U16();
      record.m_nPad = in.U16();
      // The walks use the count and the face numbers as array indices without further checks, so
      // both are checked here.
      if (record.m_nCount > 3) in.Fail("a face has more than three neighbours");
      for (std::uint32_t k = 0; k < record.m_nCount; ++k) {
        if (record.m_nFaces[k] >= m_nFaceCount) in.Fail("a neighbour lies beyond the faces");
      }
    }
    // The records are read into a local list first and replace the held ones only after the last
    // check.
    m_Neighbours = std::move(records);
  } else {
    BuildNeighbours();
  }

  m_pFound = std::make_unique<CSimpleStack<ST_INDEX>>(std::size_t{m_nFaceCount} * 3);
  m_nCurrentFace = 0;
  // Locate does nothing until this is set, so the flag must come before the first search. Starting
  // at the camera gives later searches a nearby face to begin from.
  m_bReady = true;
  if (CSingleton<CCamera>::m_instance != nullptr) Locate(CSingleton<CCamera>::m_instance->m_vPosition);
}

void CFindFace::BuildNeighbours() {
  // Two faces share an edge when exactly two of the nine index pairs are equal; only faces
  // that share a vertex can. Each record takes the other faces in ascending order, as a
  // walk over every pair i < j would add them.
  m_Neighbours.assign(m_nFaceCount, ST_FACE_NEIGHBOURS{});
  std::size_t vertexCount = 0;
  for (std::size_t i = 0; i < std::size_t{m_nFaceCount} * 3; ++i) vertexCount = std::max<std::size_t>(vertexCount, m_pFaces[i] + 1u);
  std::vector<std::vector<std::uint16_t>> facesOfVertex(vertexCount);
  for (std::uint16_t f = 0; f < m_nFaceCount; ++f) {
    for (int k = 0; k < 3; ++k) {
      auto& list = facesOfVertex[m_pFaces[std::size_t{f} * 3 + k]];
      // Faces arrive in ascending order, so a face that names a vertex twice can only be repeated
      // at the end of the list.
      if (list.empty() || list.back() != f) list.push_back(f);
    }
  }
  std::vector<std::uint16_t> candidates;
  for (std::uint16_t f = 0; f < m_nFaceCount; ++f) {
    candidates.clear();
    const std::uint16_t* own = m_pFaces + std::size_t{f} * 3;
    for (int k = 0; k < 3; ++k) {
      for (std::uint16_t other : facesOfVertex[own[k]]) {
        if (other != f && SharedIndices(own, m_pFaces + std::size_t{other} * 3) == 2) candidates.push_back(other);
      }
    }
    // A neighbour is found once through each shared vertex, hence the repeats to remove.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (std::uint16_t other : candidates) AddNeighbour(m_Neighbours[f], other, m_pFaces);
  }
}

// Stamps face as queued with a new walk number, which makes all older stamps stale without
// clearing the array. The face must be a valid number, because it is used as an index unchecked.
void CFindFace::BeginWalk(std::uint16_t face) {
  if (++m_nWalk == 0) {
    // The walk counter wrapped: forget every stamp so no face looks queued.
    std::fill(m_QueuedIn.begin(), m_QueuedIn.end(), 0u);
    m_nWalk = 1;
  }
  m_Queue[0] = face;
  m_QueuedIn[face] = m_nWalk;
}

// Only stamps the face and tells whether it was new in this walk; the caller puts it into m_Queue
// and moves the tail.
bool CFindFace::Enqueue(std::uint16_t face) {
  if (m_QueuedIn[face] == m_nWalk) return false;
  m_QueuedIn[face] = m_nWalk;
  return true;
}

ST_INDEX CFindFace::FaceAt(std::uint16_t face) const {
  ST_INDEX out;
  std::memcpy(out.m_nIndex, m_pFaces + std::size_t{face} * 3, 6);
  return out;
}

bool CFindFace::IsInside(std::uint16_t face, const D3DXVECTOR3& p) const {
  if (face >= m_nFaceCount) return false;
  const std::uint16_t* corners = m_pFaces + std::size_t{face} * 3;
  D3DXVECTOR3 v[3];
  for (int k = 0; k < 3; ++k) {
    const float* position = &m_Positions[std::size_t{corners[k]} * 3];
    v[k] = D3DXVECTOR3(position[0], position[1], position[2]);
  }
  // The point must pass the orientation test against all three edges, taken in corner order.
  return TestOrientation2D(p, v[0], v[1]) && TestOrientation2D(p, v[1], v[2]) && TestOrientation2D(p, v[2], v[0]);
}

// Tries the current face first, which is enough while the point stays on it, then searches breadth
// first through the neighbours. If no connected face contains the point, the current face stays as
// it was.
void CFindFace::Locate(const D3DXVECTOR3& p) {
  if (!m_bReady || m_nFaceCount == 0) return;
  ++m_nFacesTested;
  if (IsInside(m_nCurrentFace, p)) return;
  BeginWalk(m_nCurrentFace);
  std::size_t tail = 1;
  for (std::size_t head = 0; head < tail; ++head) {
    const ST_FACE_NEIGHBOURS& record = m_Neighbours[m_Queue[head]];
    for (std::uint32_t k = 0; k < record.m_nCount; ++k) {
      const std::uint16_t next = record.m_nFaces[k];
      // Skipping stamped faces ends the walk on meshes whose neighbours form rings.
      if (!Enqueue(next)) continue;
      m_Queue[tail++] = next;
      ++m_nFacesTested;
      if (IsInside(next, p)) {
        m_nCurrentFace = next;
        return;
      }
    }
  }
}

// Collects the faces around p in rings that grow from the current face. The result points into
// m_pFound and lasts only until the next query.
const ST_INDEX* CFindFace::FindFacesNear(const D3DXVECTOR3& p, float halfSize, unsigned& outCount) {
  outCount = 0;
  if (!m_bReady || m_nFaceCount == 0) return nullptr;
  Locate(p);
  m_pFound->Clear();
  // The current face is always in the result, even if none of its corners is near.
  m_pFound->Push(FaceAt(m_nCurrentFace));
  const auto near = [&](std::uint16_t face) {
    for (int k = 0; k < 3; ++k) {
      const float* position = &m_Positions[std::size_t{m_pFaces[std::size_t{face} * 3 + k]} * 3];
      // The bounds are strict: with p.x = 10 and halfSize = 2 a corner at x = 11.5 counts, one at
      // 12 does not.
      if (position[0] > p.x - halfSize && position[0] < p.x + halfSize && position[2] > p.z - halfSize &&
          position[2] < p.z + halfSize)
        return true;
    }
    return false;
  };
  BeginWalk(m_nCurrentFace);
  std::size_t layerBegin = 0;
  std::size_t tail = 1;
  while (layerBegin < tail) {
    // The end is fixed before the loop, as tail grows while the ring is being expanded.
    const std::size_t layerEnd = tail;
    bool appended = false;
    for (std::size_t head = layerBegin; head < layerEnd; ++head) {
      const ST_FACE_NEIGHBOURS& record = m_Neighbours[m_Queue[head]];
      for (std::uint32_t k = 0; k < record.m_nCount; ++k) {
        const std::uint16_t next = record.m_nFaces[k];
        if (!Enqueue(next)) continue;
        // Faces that are not near are queued too, so the next ring can pass through them to near
        // ones behind.
        m_Queue[tail++] = next;
        if (near(next)) {
          m_pFound->Push(FaceAt(next));
          appended = true;
        }
      }
    }
    // A whole ring without a near face ends the search, which keeps it from running over the
    // entire mesh.
    if (!appended) break;
    layerBegin = layerEnd;
  }
  outCount = static_cast<unsigned>(m_pFound->GetCount());
  return m_pFound->begin();
}

// Returns the first n faces in breadth-first order, beginning with face itself: for n = 4 and a
// face with three neighbours, that face and those three. The result shares m_pFound with
// FindFacesNear.
const ST_INDEX* CFindFace::GetFacesAround(std::uint16_t face, int n) {
  if (m_pFound == nullptr || face >= m_nFaceCount || n < 0 || static_cast<unsigned>(n) > m_nFaceCount) return nullptr;
  m_pFound->Clear();
  BeginWalk(face);
  std::size_t tail = 1;
  for (std::size_t head = 0; head < tail && tail < static_cast<std::size_t>(n); ++head) {
    const ST_FACE_NEIGHBOURS& record = m_Neighbours[m_Queue[head]];
    for (std::uint32_t k = 0; k < record.m_nCount && tail < static_cast<std::size_t>(n); ++k) {
      if (Enqueue(record.m_nFaces[k])) m_Queue[tail++] = record.m_nFaces[k];
    }
  }
  // Fewer than n faces are connected to this one, and a short list would mislead a caller that
  // counts on n entries.
  if (tail < static_cast<std::size_t>(n)) return nullptr;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) m_pFound->Push(FaceAt(m_Queue[i]));
  return m_pFound->begin();
}

// Keeps the shared instance's current face under the eye, and does nothing while no instance
// exists.
void CFindFace::LocateEye(const D3DXVECTOR3& eye) {
  if (m_instance != nullptr) m_instance->Locate(eye);
}
