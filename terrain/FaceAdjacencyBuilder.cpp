/*
 * Computes for each face of a mesh up to three neighbours and turns the records into bytes for a
 * file. Build groups the faces by vertex, so that only faces meeting at a vertex are compared, and
 * applies AreNeighbours and Add to these candidates. Serialize uses the field order that
 * CFindFace::LoadAdjacency reads.
 */
#include "terrain/FaceAdjacencyBuilder.h"

#include <algorithm>

#include "core/GameException.h"
#include "terrain/BuilderFile.h"

bool CFaceAdjacencyBuilder::AreNeighbours(const ST_INDEX& a, const ST_INDEX& b) {
  // Triples (0, 1, 2) and (2, 1, 3) share 2 and are neighbours; two faces with the same three
  // distinct indices share 3 and are not.
  int shared = 0;
  for (std::uint16_t i : a.m_nIndex)
    for (std::uint16_t j : b.m_nIndex) shared += i == j ? 1 : 0;
  return shared == 2;
}

void CFaceAdjacencyBuilder::Add(ST_FACE_NEIGHBOURS& record, std::uint16_t other, const std::vector<ST_INDEX>& faces) {
  if (record.m_nCount >= 3) return;
  const ST_INDEX& added = faces[other];
  for (std::uint32_t k = 0; k < record.m_nCount; ++k) {
    const ST_INDEX& held = faces[record.m_nFaces[k]];
    if (std::equal(held.m_nIndex, held.m_nIndex + 3, added.m_nIndex)) return;
  }
  record.m_nFaces[record.m_nCount++] = other;
}

std::vector<ST_FACE_NEIGHBOURS> CFaceAdjacencyBuilder::Build(const std::vector<ST_INDEX>& faces) {
  // Face numbers are stored in 16 bits, so 65535 is the last one that fits.
  if (faces.size() > 0x10000) THROW_GAME_EXCEPTION("More than 65536 faces for the face adjacency");
  // The faces at each vertex, as one list cut into runs (counting sort by vertex).
  std::size_t vertexCount = 0;
  for (const ST_INDEX& face : faces)
    for (std::uint16_t v : face.m_nIndex) vertexCount = std::max<std::size_t>(vertexCount, v + 1u);
  std::vector<std::uint32_t> start(vertexCount + 1, 0);
  // Counts go one place up, so that the running sum turns start[v] into the beginning of v's run
  // and start[v + 1] into its end. Faces (0, 1, 2) and (2, 1, 3) give the starts 0, 1, 3, 5, 6.
  for (const ST_INDEX& face : faces)
    for (std::uint16_t v : face.m_nIndex) ++start[v + 1];
  for (std::size_t v = 0; v < vertexCount; ++v) start[v + 1] += start[v];
  std::vector<std::uint16_t> atVertex(start.back());
  // The write positions advance in a copy, because start is still needed to delimit the runs.
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  for (std::size_t f = 0; f < faces.size(); ++f)
    for (std::uint16_t v : faces[f].m_nIndex) atVertex[fill[v]++] = static_cast<std::uint16_t>(f);

  std::vector<ST_FACE_NEIGHBOURS> records(faces.size());
  std::vector<std::uint16_t> candidates;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    candidates.clear();
    for (std::uint16_t v : faces[f].m_nIndex)
      candidates.insert(candidates.end(), atVertex.begin() + start[v], atVertex.begin() + start[v + 1]);
    // A face sharing two vertices turns up in two runs; sorting lets unique drop the repeat and
    // sets the increasing order.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // The pairwise rule visits the pairs (i, j), i < j, in order: a record receives its
    // neighbours in increasing face order.
    for (std::uint16_t other : candidates)
      if (other != f && AreNeighbours(faces[f], faces[other])) Add(records[f], other, faces);
  }
  return records;
}

std::vector<unsigned char> CFaceAdjacencyBuilder::Serialize(const std::vector<ST_FACE_NEIGHBOURS>& records) {
  CBuilderFile out;
  for (const ST_FACE_NEIGHBOURS& record : records) {
    out.PutU32(record.m_nCount);
    for (std::uint16_t face : record.m_nFaces) out.PutU16(face);
    // Padding brings the record to 4 + 3 * 2 + 2 = 12 bytes.
    out.PutU16(0);
  }
  return std::move(out.GetBytes());
}

void CFaceAdjacencyBuilder::Save(const std::string& fileName, const std::vector<ST_FACE_NEIGHBOURS>& records) {
  CBuilderFile::Save(fileName, Serialize(records));
}
