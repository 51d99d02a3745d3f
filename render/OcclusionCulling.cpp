/*
 * Tells whether a terrain box may be skipped because nearer terrain hides it, using horizon
 * records read from a file. Load fills the records in the order GetRecord indexes them: box,
 * sector, corner. IsVisible turns each corner's offset to the eye into a sector and a distance and
 * tests both against the record. The eye is the one last given to Update, so that call must come
 * first.
 */
#include "render/OcclusionCulling.h"

#include <bit>
#include <cmath>

#include "platform/LittleEndian.h"

namespace {

constexpr float kFullCircle = 6.2831854820251465f;
// CountBoxes(15) is 1431655765, which still fits 32 bits; depth 16 would not.
constexpr unsigned kMaxDepth = 15;

float Float(const unsigned char* p) { return std::bit_cast<float>(ReadLE32(p)); }

}  // namespace

COcclusionCulling::COcclusionCulling(unsigned short sectors, unsigned short subSectors, unsigned char depth)
    : m_nSectors(sectors), m_nSubSectors(subSectors), m_nDepth(depth) {
  if (sectors == 0 || subSectors == 0 || depth > kMaxDepth)
    THROW_GAME_EXCEPTION("COcclusionCulling: " + std::to_string(sectors) + " sectors, " + std::to_string(subSectors) +
                         " sub-sectors, depth " + std::to_string(depth));
  m_fSectorAngle = kFullCircle / static_cast<float>(sectors);
  m_nBoxCount = CountBoxes(depth);
  m_Directions.resize(sectors);
  for (unsigned i = 0; i < sectors; ++i) {
    // The sector's middle angle less a quarter turn: sin holds -cos(middle) and cos holds
    // sin(middle), so GetSectorDistance projects (dx, dz) onto the sector's middle direction.
    const float alpha = -(1.5707963f - (static_cast<float>(i) + 0.5f) * m_fSectorAngle);
    m_Directions[i] = {std::sin(alpha), std::cos(alpha)};
  }
}

COcclusionCulling::~COcclusionCulling() noexcept(false) = default;

std::uint32_t COcclusionCulling::CountBoxes(unsigned depth) {
  // Sums 1 + 4 + ... + 4^depth: depth 4 gives 1023 / 3 = 341. Depth 15 shifts by 32, hence the
  // 64-bit one.
  return static_cast<std::uint32_t>(((std::uint64_t{1} << (2 * (depth + 1))) - 1) / 3);
}

unsigned COcclusionCulling::GetSector(float dx, float dz) const {
  float angle = std::atan2(dz, dx);
  // With 4 sectors, dx = dz = -1 gives -2.36, here 3.93, and 3.93 / 1.57 = 2.5 falls in sector 2.
  if (dz < 0) angle += kFullCircle;
  // dz = -0 with dx < 0 gives -pi: the same direction as +pi.
  if (angle < 0) angle += kFullCircle;
  const float sector = std::floor(angle / m_fSectorAngle);
  if (!(sector >= 0)) return 0;  // an eye or corner that is not a number
  // An angle a hair below the full circle rounds up to it.
  if (sector >= static_cast<float>(m_nSectors)) return m_nSectors - 1u;
  return static_cast<unsigned>(sector);
}

float COcclusionCulling::GetSectorDistance(unsigned s, float dx, float dz) const {
  return dz * m_Directions[s].m_fCos - dx * m_Directions[s].m_fSin;
}

bool COcclusionCulling::IsVisible(const D3DXVECTOR3 corners[8], unsigned short boxIndex) const {
  if (!IsLoaded() || boxIndex >= m_nBoxCount) return true;
  for (unsigned i = 0; i < 8; ++i) {
    const float dx = m_vEye.x - corners[i].x, dz = m_vEye.z - corners[i].z;
    const unsigned s = GetSector(dx, dz);
    const float e = GetSectorDistance(s, dx, dz);
    const float h = m_vEye.y - corners[i].y;
    const ST_HORIZON_RECORD& r = GetRecord(boxIndex, s, i);
    // One visible corner settles it. For r = (0.1, -1, 0, 150) and e = 200, h = 15 gives 20 - 15 =
    // 5 and hides the corner; h = 25 gives -5 and shows the box.
    if (r.r0 * e + r.r1 * h + r.r2 <= 0 || r.r3 >= e) return true;
  }
  return false;
}

bool COcclusionCulling::Load(std::string name) {
  m_Records.clear();
  if (!m_File.Open(name, true)) return false;
  const std::size_t blockBytes = std::size_t{m_nSectors} * 8 * sizeof(ST_HORIZON_RECORD);
  const std::uint64_t expected = std::uint64_t{m_nBoxCount} * blockBytes;
  const unsigned size = m_File.GetSize();
  if (size != expected) {
    m_File.Close();
    THROW_GAME_EXCEPTION(name + " - повреждён файл горизонта: " + std::to_string(size) + " байт вместо " +
                         std::to_string(expected));
  }
  std::vector<unsigned char> block(blockBytes);
  // Moved into m_Records only after the last block, so a throw halfway leaves nothing loaded.
  std::vector<ST_HORIZON_RECORD> records(std::size_t{m_nBoxCount} * m_nSectors * 8);
  ST_HORIZON_RECORD* out = records.data();
  for (std::uint32_t box = 0; box < m_nBoxCount; ++box) {
    if (m_File.Read(block.data(), static_cast<int>(blockBytes)) != static_cast<int>(blockBytes)) {
      m_File.Close();
      THROW_GAME_EXCEPTION(name + " - повреждён файл горизонта: блок " + std::to_string(box) + " не прочитан");
    }
    for (std::size_t at = 0; at < blockBytes; at += sizeof(ST_HORIZON_RECORD), ++out) {
      const unsigned char* p = &block[at];
      *out = {Float(p), Float(p + 4), Float(p + 8), Float(p + 12)};
    }
  }
  m_File.Close();
  m_Records = std::move(records);
  return true;
}
