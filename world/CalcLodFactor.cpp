#include "world/CalcLodFactor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/Camera.h"

int CalcLodFactor(const D3DXVECTOR3& position, const D3DXVECTOR3& boxExtents, const D3DXVECTOR3& scale) {
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  if (camera == nullptr) return 0;
  const double dx = double(camera->m_vPosition.x) - position.x;
  const double dz = double(camera->m_vPosition.z) - position.z;
  const double halfTan = std::tan(double(camera->m_fFov) * 0.0174533 / 2.0);
  const double diagonal = double(scale.x) * scale.x * boxExtents.x * boxExtents.x +
                          double(scale.y) * scale.y * boxExtents.y * boxExtents.y +
                          double(scale.z) * scale.z * boxExtents.z * boxExtents.z;
  if (!(diagonal > 0.0)) return 0;
  const double lod = std::sqrt((dx * dx + dz * dz) * halfTan * halfTan / (4.0 * diagonal));
  // Far beyond every limit, and never an out-of-range conversion.
  if (!(lod < double(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  return static_cast<int>(lod);
}

D3DXVECTOR3 BoxExtents(const D3DXVECTOR3* corners) {
  D3DXVECTOR3 low = corners[0];
  D3DXVECTOR3 high = corners[0];
  for (int i = 1; i < 8; ++i) {
    low = D3DXVECTOR3(std::min(low.x, corners[i].x), std::min(low.y, corners[i].y), std::min(low.z, corners[i].z));
    high = D3DXVECTOR3(std::max(high.x, corners[i].x), std::max(high.y, corners[i].y), std::max(high.z, corners[i].z));
  }
  return high - low;
}
