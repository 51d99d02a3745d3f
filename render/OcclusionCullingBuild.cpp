// The offline part of COcclusionCulling: computing the horizon file from a terrain mesh and
// its quadtree. Nothing in the game calls it; the tool corvanex-horizon does.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Config.h"
#include "platform/LittleEndian.h"
#include "render/OcclusionCulling.h"

namespace {

constexpr float kFullCircle = 6.2831854820251465f;
constexpr float kHuge = 3.4e38f;

// The highest point in one sub-sector around an origin: the vertex with the largest height
// gain over squared ground distance b, its position and that squared distance q.
struct ST_HORIZON_POINT {
  // b starts below any real gain, so the first vertex with an ordinary b replaces the whole point.
  float x = kHuge, y = -kHuge, z = kHuge, q = kHuge, b = -kHuge;
};

// Cuts the circle from the same zero angle as GetSector, so sector s owns the sub-sectors from s *
// m_nSubSectors on: with 4 per sector, index 10 belongs to sector 2. The clamps keep the result a
// valid index into the points.
unsigned SubSectorOf(float dx, float dz, float subSectorAngle, unsigned count) {
  float angle = std::atan2(dz, dx);
  if (dz < 0) angle += kFullCircle;
  if (angle < 0) angle += kFullCircle;
  const float index = std::floor(angle / subSectorAngle);
  if (!(index >= 0)) return 0;
  if (index >= static_cast<float>(count)) return count - 1;
  return static_cast<unsigned>(index);
}

}  // namespace

bool COcclusionCulling::OpenOutput(const std::string& name) {
  std::printf("Building the horizon file %s\n", name.c_str());
  const std::string path = CSingleton<CConfig>::Instance()->m_sExeDir + "Resource/Continent/" + name;
  m_Output.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
  m_nBoxesWritten = 0;
  return m_Output.is_open();
}

// Also runs before WriteTree throws on a missing child, so the member stream does not stay open.
void COcclusionCulling::CloseOutput() {
  m_Output.close();
  std::fflush(stdout);
}

// Goes over all vertices once for each corner, then reduces the sub-sector points to one record
// per sector. The block is appended to the file, so the order of the calls decides which box index
// it gets in Load.
void COcclusionCulling::WriteBox(const D3DXVECTOR3 corners[8], const void* vertices, unsigned vertexCount) {
  ++m_nBoxesWritten;
  std::printf("Calculating horizone for box N %u from %u\n", m_nBoxesWritten, m_nBoxCount);

  const unsigned subCount = unsigned{m_nSectors} * m_nSubSectors;
  const float subSectorAngle = kFullCircle / static_cast<float>(subCount);
  std::vector<ST_HORIZON_POINT> points(subCount);
  std::vector<unsigned char> block(std::size_t{m_nSectors} * 8 * sizeof(ST_HORIZON_RECORD));
  const auto* bytes = static_cast<const unsigned char*>(vertices);

  for (unsigned i = 0; i < 8; ++i) {
    const D3DXVECTOR3& o = corners[i];
    std::fill(points.begin(), points.end(), ST_HORIZON_POINT{});
    for (unsigned k = 0; k < vertexCount; ++k) {
      float v[3];
      std::memcpy(v, bytes + std::size_t{k} * 32, sizeof v);
      const float dx = v[0] - o.x, dz = v[2] - o.z;
      ST_HORIZON_POINT& point = points[SubSectorOf(dx, dz, subSectorAngle, subCount)];
      const float q = dx * dx + dz * dz;
      const float b = (v[1] - o.y) / q;
      // A vertex exactly at the corner gives 0 / 0, which is not a number, fails this test and is
      // left out. On a tie the earlier vertex stays.
      if (b > point.b) point = {v[0], v[1], v[2], q, b};
    }
    for (unsigned s = 0; s < m_nSectors; ++s) {
      const ST_HORIZON_POINT* first = &points[std::size_t{s} * m_nSubSectors];
      // The sub-sector with the smallest gain speaks for the whole sector, since a gap there lets
      // the eye through: gains of 0.002 and 0.0005 give 0.0005. The farthest point is picked
      // separately and may come from another sub-sector.
      float lowest = first->b;
      const ST_HORIZON_POINT* farthest = first;
      for (unsigned k = 1; k < m_nSubSectors; ++k) {
        lowest = std::min(lowest, first[k].b);
        if (first[k].q > farthest->q) farthest = &first[k];
      }
      const float distance = std::sqrt(farthest->q);
      const float t = GetSectorDistance(s, farthest->x - o.x, farthest->z - o.z);
      // With r1 = -1 and r2 = 0 the test in IsVisible becomes r0 * e <= h. As r3 is t, an eye no
      // farther than t along the sector sees the corner whatever its height.
      const ST_HORIZON_RECORD record = {((o.y + distance * (lowest / distance)) - o.y) / t, -1.0f, 0.0f, t};
      // Must match GetRecord: sector 2, corner 3 is record 19, at byte 304.
      unsigned char* out = &block[(std::size_t{s} * 8 + i) * sizeof(ST_HORIZON_RECORD)];
      for (float value : {record.r0, record.r1, record.r2, record.r3}) {
        WriteLE32(out, std::bit_cast<std::uint32_t>(value));
        out += 4;
      }
    }
  }
  m_Output.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
}
