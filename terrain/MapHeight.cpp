#include "terrain/MapHeight.h"

#include <cmath>
#include <string>

#include "core/ByteReader.h"
#include "core/GameFile.h"

namespace {

constexpr double kStep = 5.0;
// Exactly representable products: 0.2 lies above one fifth, so a multiple of the step
// never rounds below its whole number of steps.
constexpr double kInvStep = 0.2;

// The coordinate limit below which a cell exists along an axis of count samples (-1 when
// there is none).
double CellLimit(std::uint32_t count) { return count >= 2 ? static_cast<double>(count) - 1.0 : -1.0; }

}  // namespace

CMapHeight::CMapHeight() = default;

CMapHeight::~CMapHeight() noexcept(false) {
  if (iHeightMap::GetInstance() == this) iHeightMap::SetInstance(nullptr);
}

void CMapHeight::Load(const std::string& name) {
  const std::string fileName = name + ".nmph";
  CGameFile file;
  if (!file.Open(fileName, false) || !file.IsOpen()) return;
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.GetData());
  CByteReader in(fileName, data, file.GetSize());
  const std::uint32_t nx = in.U32();
  const std::uint32_t nz = in.U32();
  const std::int32_t x0 = in.I32();
  const std::int32_t z0 = in.I32();
  // The samples and the two floats after them must be exactly what is left. The product of
  // two 32-bit counts fits in 64 bits, but twice it may not: it is compared with the bytes
  // left before it is doubled, so huge counts cannot wrap to a small size.
  const std::uint64_t samples = std::uint64_t{nx} * nz;
  if (samples > in.Remaining() / 2 || samples * 2 + 8 != in.Remaining())
    in.Fail("the sample count does not match the file's length");
  std::vector<std::uint16_t> columns(static_cast<std::size_t>(samples));
  for (auto& sample : columns) sample = in.U16();
  const float scale = in.F32();
  const float offset = in.F32();
  // A height is sample / scale + offset for samples 0 .. 65535: both ends finite keep every
  // height finite (a scale of 0 or NaN would make them all NaN).
  if (!std::isfinite(scale) || scale == 0.0f || !std::isfinite(offset) || !std::isfinite(65535.0f / scale + offset))
    in.Fail("the height scale " + std::to_string(scale) + " and offset " + std::to_string(offset) +
            " do not give finite heights");

  m_Samples = std::move(columns);
  m_nCountX = nx;
  m_nCountZ = nz;
  m_nOriginX = x0;
  m_nOriginZ = z0;
  m_fMinX = static_cast<float>(x0);
  m_fMaxX = static_cast<float>((static_cast<double>(nx) - 1.0) * kStep + m_fMinX);
  m_fMinZ = static_cast<float>(z0);
  m_fMaxZ = static_cast<float>((static_cast<double>(nz) - 1.0) * kStep + m_fMinZ);
  m_fScale = scale;
  m_fOffset = offset;
  m_dCellLimitX = CellLimit(nx);
  m_dCellLimitZ = CellLimit(nz);
  iHeightMap::SetInstance(m_nCountX >= 2 && m_nCountZ >= 2 ? this : nullptr);
}

void CMapHeight::Clear() {
  m_Samples.clear();
  m_Samples.shrink_to_fit();
  m_nCountX = m_nCountZ = 0;
  m_dCellLimitX = m_dCellLimitZ = -1.0;
  if (iHeightMap::GetInstance() == this) iHeightMap::SetInstance(nullptr);
}

float CMapHeight::GetHeight(float x, float z) {
  // The cell coordinates, in steps from the origin. A cell index is the truncated coordinate,
  // so a coordinate in (-1, 0) falls in the first cell (extrapolated), and the last column
  // and the last sample of a column are never a cell's base. The limits are -1 for a map
  // without a cell; a coordinate that is not a number fails both tests.
  const double cx = (static_cast<double>(x) - m_nOriginX) * kInvStep;
  const double cz = (static_cast<double>(z) - m_nOriginZ) * kInvStep;
  if (!(cx > -1.0 && cx < m_dCellLimitX && cz > -1.0 && cz < m_dCellLimitZ)) return OUTSIDE;
  const auto ix = static_cast<std::uint32_t>(static_cast<std::int64_t>(cx));
  const auto iz = static_cast<std::uint32_t>(static_cast<std::int64_t>(cz));
  const auto fx = static_cast<float>(cx - ix);
  const auto fz = static_cast<float>(cz - iz);
  const std::uint16_t* c0 = &m_Samples[std::size_t{ix} * m_nCountZ + iz];
  const std::uint16_t* c1 = c0 + m_nCountZ;
  // Blend along x first, then along z; scale and offset last.
  const float a = (1.0f - fx) * c0[1] + fx * c1[1];
  const float b = (1.0f - fx) * c0[0] + fx * c1[0];
  return (fz * a + (1.0f - fz) * b) / m_fScale + m_fOffset;
}

bool CMapHeight::GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) {
  if (m_nCountX < 2 || m_nCountZ < 2) return false;
  minX = m_fMinX;
  maxX = m_fMaxX;
  minZ = m_fMinZ;
  maxZ = m_fMaxZ;
  return true;
}
