/*
 * Rates the faces near each current face by distance and packs the results into a byte table, one
 * row per face. The constructor checks the input and sorts the face centroids into a grid, so that
 * a row looks at nearby buckets and not at the whole mesh. BuildRow then runs RateAround,
 * Normalise and Orient in that order, since each reads the levels and the odd set the one before
 * it left. The per-face scratch arrays are shared by all rows, so every row must hand them back
 * zeroed. Build strings the sorted rows together.
 */
#include "terrain/LevelMapBuilder.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "core/GameException.h"
#include "terrain/BuilderFile.h"

namespace NTesselation {

namespace {

// Buckets per axis at most: a tiny radius over a wide mesh makes buckets larger, not more.
constexpr int kMaxBuckets = 1024;

}  // namespace

// Faces and adjacency are kept by reference, so both must outlive the builder and stay unchanged.
// The vertices are read only here, for the centroids.
CLevelMapBuilder::CLevelMapBuilder(const std::vector<ST_INDEX>& faces, const std::vector<ST_TERRAIN_VERTEX>& vertices,
                                   const std::vector<ST_FACE_NEIGHBOURS>& adjacency, const std::vector<float>& radii)
    : m_Faces(faces), m_Adjacency(adjacency) {
  // An entry packs the face number into 14 bits below the two orientation bits, so face 16383 is
  // the highest that fits.
  if (faces.size() > MAX_FACES) THROW_GAME_EXCEPTION("More than 16384 faces for the level map");
  if (adjacency.size() != faces.size()) THROW_GAME_EXCEPTION("The adjacency does not hold one record per face");
  for (const ST_INDEX& face : faces)
    for (std::uint16_t v : face.m_nIndex)
      if (v >= vertices.size()) THROW_GAME_EXCEPTION("Face index " + std::to_string(v) + " is past the vertices");
  for (const ST_FACE_NEIGHBOURS& record : adjacency) {
    if (record.m_nCount > 3) THROW_GAME_EXCEPTION("An adjacency record holds more than 3 faces");
    for (std::uint32_t k = 0; k < record.m_nCount; ++k)
      if (record.m_nFaces[k] >= faces.size()) THROW_GAME_EXCEPTION("An adjacency record names a face past the mesh");
  }
  if (radii.empty() || radii.size() > MAX_RADII) THROW_GAME_EXCEPTION("The level map needs 1 to 8 radii");
  float largest = 0.0f;
  for (float r : radii) {
    if (!std::isfinite(r) || !(r > 0.0f)) THROW_GAME_EXCEPTION("A tesselation radius is not a positive number");
    m_RadiiSquared.push_back(r * r);
    largest = std::max(largest, r);
  }

  const std::size_t count = faces.size();
  m_CentroidX.resize(count);
  m_CentroidZ.resize(count);
  float maxX = 0, maxZ = 0;
  for (std::size_t f = 0; f < count; ++f) {
    Centroid(faces, vertices, f, m_CentroidX[f], m_CentroidZ[f]);
    // Converting a NaN or infinite value to an int bucket number is undefined, so such a face must
    // stop here.
    if (!std::isfinite(m_CentroidX[f]) || !std::isfinite(m_CentroidZ[f]))
      THROW_GAME_EXCEPTION("Face " + std::to_string(f) + " has no finite centroid");
    m_fGridMinX = f == 0 ? m_CentroidX[f] : std::min(m_fGridMinX, m_CentroidX[f]);
    m_fGridMinZ = f == 0 ? m_CentroidZ[f] : std::min(m_fGridMinZ, m_CentroidZ[f]);
    maxX = f == 0 ? m_CentroidX[f] : std::max(maxX, m_CentroidX[f]);
    maxZ = f == 0 ? m_CentroidZ[f] : std::max(maxZ, m_CentroidZ[f]);
  }
  // A bucket a little wider than the largest radius: every face within it lies in the 3 x 3
  // buckets around the current one, whatever the rounding of the distances.
  const float extent = std::max(maxX - m_fGridMinX, maxZ - m_fGridMinZ);
  // With a largest radius of 100 the size is 100.101, unless the mesh is so wide that extent /
  // 1024 is more: an extent of 204800 gives buckets of 200. The last term keeps the divisor above
  // zero.
  m_fBucketSize = std::max({largest * 1.001f + 0.001f, extent / kMaxBuckets, 1e-3f});
  m_nBucketsX = static_cast<int>((maxX - m_fGridMinX) / m_fBucketSize) + 1;
  m_nBucketsZ = static_cast<int>((maxZ - m_fGridMinZ) / m_fBucketSize) + 1;
  // RateAround repeats this formula for the current face; the two must stay alike, or the 3 x 3
  // search would centre on the wrong bucket.
  const auto bucketOf = [this](std::size_t f) {
    const int bx = std::min(m_nBucketsX - 1, static_cast<int>((m_CentroidX[f] - m_fGridMinX) / m_fBucketSize));
    const int bz = std::min(m_nBucketsZ - 1, static_cast<int>((m_CentroidZ[f] - m_fGridMinZ) / m_fBucketSize));
    return static_cast<std::size_t>(bz) * m_nBucketsX + bx;
  };
  // A counting sort: each bucket's count goes one slot up, and the running sum turns the counts
  // into starts. Buckets of 2, 0 and 1 faces give 0, 2, 0, 1 and then 0, 2, 2, 3. The extra last
  // slot gives the final bucket its end.
  m_BucketStart.assign(static_cast<std::size_t>(m_nBucketsX) * m_nBucketsZ + 1, 0);
  for (std::size_t f = 0; f < count; ++f) ++m_BucketStart[bucketOf(f) + 1];
  for (std::size_t b = 1; b < m_BucketStart.size(); ++b) m_BucketStart[b] += m_BucketStart[b - 1];
  m_BucketFaces.resize(count);
  // A copy of the starts serves as write cursors, since m_BucketStart itself must stay as it is
  // for the lookups.
  std::vector<std::uint32_t> fill(m_BucketStart.begin(), m_BucketStart.end() - 1);
  for (std::size_t f = 0; f < count; ++f) m_BucketFaces[fill[bucketOf(f)]++] = static_cast<std::uint16_t>(f);

  // BuildRow counts on these being zero for every face at its start and clears just the faces it
  // touched.
  m_Base.assign(count, 0);
  m_Level.assign(count, 0);
  m_Bits.assign(count, 0);
  m_IsTouched.assign(count, 0);
}

void CLevelMapBuilder::Centroid(const std::vector<ST_INDEX>& faces, const std::vector<ST_TERRAIN_VERTEX>& vertices,
                                std::size_t face, float& x, float& z) {
  const float* a = vertices[faces[face].m_nIndex[0]].m_vPos;
  const float* b = vertices[faces[face].m_nIndex[1]].m_vPos;
  const float* c = vertices[faces[face].m_nIndex[2]].m_vPos;
  // Only x and z enter, so height differences play no part in the distances.
  x = (c[0] + (a[0] + b[0])) * 0.33333334f;
  z = (c[2] + (a[2] + b[2])) * 0.33333334f;
}

// Works on squared distances, which saves the root. Radii 10, 20 and 30 give 100, 400 and 900: d2
// = 250 falls in ring 1 and rates 2 * (3 - 1) = 4. The radii should rise, because a ring whose
// radius is not above the one before it matches nothing.
std::uint8_t CLevelMapBuilder::Rate(float d2, const std::vector<float>& radiiSquared) {
  const std::size_t n = radiiSquared.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The bound of -1 lets d2 = 0 into ring 0, so the current face itself gets the top level.
    const float below = i == 0 ? -1.0f : radiiSquared[i - 1];
    if (below < d2 && d2 <= radiiSquared[i]) return static_cast<std::uint8_t>(2 * (n - i));
  }
  return 0;
}

// The index the neighbour lacks is the corner opposite the shared edge. Face (5, 7, 9) beside (9,
// 7, 4) gives 0, as 5 is missing there and the edge 7-9 is shared.
std::uint16_t CLevelMapBuilder::Orientation(const ST_INDEX& face, const ST_INDEX& neighbour) {
  for (std::uint16_t k = 0; k < 3; ++k) {
    const std::uint16_t* end = neighbour.m_nIndex + 3;
    if (std::find(neighbour.m_nIndex, end, face.m_nIndex[k]) == end) return k;
  }
  return 0;
}

// Expects zeroed scratch. It fills m_Base for the faces in range, derives m_Level from it and
// collects the odd faces for the next two steps.
void CLevelMapBuilder::RateAround(std::uint16_t current) {
  const float px = m_CentroidX[current], pz = m_CentroidZ[current];
  const int bx = std::min(m_nBucketsX - 1, static_cast<int>((px - m_fGridMinX) / m_fBucketSize));
  const int bz = std::min(m_nBucketsZ - 1, static_cast<int>((pz - m_fGridMinZ) / m_fBucketSize));
  const auto touch = [this](std::uint16_t f) {
    if (!m_IsTouched[f]) {
      m_IsTouched[f] = 1;
      m_Touched.push_back(f);
    }
  };
  for (int z = std::max(0, bz - 1); z <= std::min(m_nBucketsZ - 1, bz + 1); ++z)
    for (int x = std::max(0, bx - 1); x <= std::min(m_nBucketsX - 1, bx + 1); ++x) {
      const std::size_t bucket = static_cast<std::size_t>(z) * m_nBucketsX + x;
      for (std::uint32_t k = m_BucketStart[bucket]; k < m_BucketStart[bucket + 1]; ++k) {
        const std::uint16_t f = m_BucketFaces[k];
        const float dx = m_CentroidX[f] - px, dz = m_CentroidZ[f] - pz;
        const std::uint8_t level = Rate(dx * dx + dz * dz, m_RadiiSquared);
        if (level == 0) continue;
        m_Base[f] = level;
        touch(f);
      }
    }
  // A face rated above a neighbour becomes a transition face, one level lower.
  const std::size_t rated = m_Touched.size();
  // A second pass, because a neighbour's base level is final only once all nine buckets are rated.
  // It compares m_Base and not m_Level, so the order of the faces does not matter. A face rated 2
  // beside one out of range (0) becomes 1.
  for (std::size_t k = 0; k < rated; ++k) {
    const std::uint16_t f = m_Touched[k];
    const ST_FACE_NEIGHBOURS& record = m_Adjacency[f];
    bool lower = false;
    for (std::uint32_t j = 0; j < record.m_nCount; ++j) lower = lower || m_Base[record.m_nFaces[j]] < m_Base[f];
    m_Level[f] = static_cast<std::uint8_t>(m_Base[f] - (lower ? 1 : 0));
    if (m_Level[f] % 2 == 1) m_Odd.insert(f);
  }
}

// Leaves every odd face with at most one neighbour at its own level or above. A face at 3 with
// neighbours at 4, 4 and 2 has two such neighbours: it rises to 4, and the neighbour at 2 rises to
// 3 to take over the transition. The set m_Odd must follow each of these changes.
void CLevelMapBuilder::Normalise() {
  // Sweeps in face order until one changes nothing. Each change raises the sum of the
  // levels, which is bounded, so the sweeps end.
  bool changed = true;
  while (changed) {
    changed = false;
    for (auto it = m_Odd.begin(); it != m_Odd.end();) {
      const std::uint16_t f = *it;
      const std::uint8_t level = m_Level[f];
      const ST_FACE_NEIGHBOURS& record = m_Adjacency[f];
      int notBelow = 0;
      // When two of at most three neighbours are not below, no more than one can be lower, so a
      // single variable is enough.
      int lower = -1;
      for (std::uint32_t j = 0; j < record.m_nCount; ++j) {
        const std::uint16_t n = record.m_nFaces[j];
        if (m_Level[n] >= level) ++notBelow;
        else lower = n;
      }
      if (notBelow <= 1) {
        ++it;
        continue;
      }
      changed = true;
      m_Level[f] = static_cast<std::uint8_t>(level + 1);
      m_Odd.erase(f);
      if (lower >= 0) {
        const auto n = static_cast<std::uint16_t>(lower);
        m_Level[n] = level;
        // The lower neighbour may lie outside the rated faces. Without this record BuildRow would
        // neither list it nor clear its level for the next row.
        if (!m_IsTouched[n]) {
          m_IsTouched[n] = 1;
          m_Touched.push_back(n);
        }
        m_Odd.insert(n);
      }
      // Erasing f invalidated the iterator, so the walk resumes at the next larger face. A
      // neighbour just inserted is met in this sweep if its number is above f, otherwise in the
      // next one.
      it = m_Odd.upper_bound(f);
    }
  }
}

// Needs the state Normalise leaves, in which an odd face has no more than one higher neighbour, so
// the edge to it settles the orientation. Without a higher neighbour the bits stay 0.
void CLevelMapBuilder::Orient() {
  const std::vector<std::uint16_t> odd(m_Odd.begin(), m_Odd.end());
  for (std::uint16_t f : odd) {
    const std::uint8_t level = m_Level[f];
    const ST_FACE_NEIGHBOURS& record = m_Adjacency[f];
    int same = 0;
    bool lower = false;
    int higher = -1;
    for (std::uint32_t j = 0; j < record.m_nCount; ++j) {
      const std::uint16_t n = record.m_nFaces[j];
      if (m_Level[n] == level) ++same;
      if (m_Level[n] < level) lower = true;
      if (m_Level[n] > level) higher = n;
    }
    if (same >= 2 && lower) {
      m_Level[f] = static_cast<std::uint8_t>(level - 1);
    } else if (higher >= 0) {
      m_Bits[f] = Orientation(m_Faces[f], m_Faces[static_cast<std::size_t>(higher)]);
    }
  }
}

void CLevelMapBuilder::BuildRow(std::uint16_t current, std::vector<ST_LEVEL_ENTRY>& out) {
  if (current >= m_Faces.size()) THROW_GAME_EXCEPTION("Face " + std::to_string(current) + " is past the mesh");
  RateAround(current);
  Normalise();
  Orient();
  out.clear();
  // Emits and clears in one walk over the touched faces, so the cost follows the size of the row
  // and not that of the mesh. Face 5 with bits 2 becomes 5 + 32768 = 32773.
  for (std::uint16_t f : m_Touched) {
    if (m_Level[f] > 0) out.push_back({static_cast<std::uint16_t>(f | (m_Bits[f] << 14)), m_Level[f]});
    m_Base[f] = m_Level[f] = 0;
    m_Bits[f] = 0;
    m_IsTouched[f] = 0;
  }
  m_Touched.clear();
  m_Odd.clear();
  // Build cuts the row into runs of equal level, so the level must come first. The mask drops the
  // orientation bits, which would otherwise push turned faces behind the rest.
  std::sort(out.begin(), out.end(), [](const ST_LEVEL_ENTRY& a, const ST_LEVEL_ENTRY& b) {
    if (a.m_nLevel != b.m_nLevel) return a.m_nLevel < b.m_nLevel;
    return (a.m_nEntry & 0x3FFF) < (b.m_nEntry & 0x3FFF);
  });
}

std::vector<unsigned char> CLevelMapBuilder::Build() {
  const std::size_t rows = m_Faces.size();
  const int levels = GetLevelCount();
  if (m_pProgress) *m_pProgress << "== Building map of triangle tesselation levels ===\n";
  CBuilderFile out;
  out.PutI32(static_cast<std::int32_t>(rows));
  out.PutI32(levels);
  std::vector<ST_LEVEL_ENTRY> row;
  for (std::size_t f = 0; f < rows; ++f) {
    if (m_pProgress && (f + 1) % 4096 == 0)
      *m_pProgress << "Processing triangle number " << f + 1 << " from " << rows << '\n';
    BuildRow(static_cast<std::uint16_t>(f), row);
    auto it = row.begin();
    // Every level gets a count, even an empty one, so a reader can step through without level
    // tags. With two radii, a row with levels 1, 1, 3 writes the counts 2, 0, 1, 0, each followed
    // by its entries.
    for (int level = 1; level < levels; ++level) {
      const auto end = std::find_if(it, row.end(), [level](const ST_LEVEL_ENTRY& e) { return e.m_nLevel != level; });
      out.PutI32(static_cast<std::int32_t>(end - it));
      for (; it != end; ++it) out.PutU16(it->m_nEntry);
    }
  }
  if (m_pProgress) *m_pProgress << "================= Build complete! ================\n";
  return std::move(out.GetBytes());
}

void CLevelMapBuilder::Save(const std::string& fileName) { CBuilderFile::Save(fileName, Build()); }

}  // namespace NTesselation
