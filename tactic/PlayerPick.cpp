#include "tactic/PlayerPick.h"

#include <cmath>

#include "terrain/Continent.h"

bool CPlayerPick::PickContinent(CContinent* continent, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                float& x, float& z) {
  const bool hasRay = direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f;
  if (!hasRay || continent == nullptr) return false;
  return continent->PickRay(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, &x, &z);
}

bool CPlayerPick::MakeRay(float cx, float cy, float width, float height, const D3DXMATRIX& projection,
                          const D3DXMATRIX& view, D3DXVECTOR3& origin, D3DXVECTOR3& direction) {
  origin = D3DXVECTOR3(0, 0, 0);
  direction = D3DXVECTOR3(0, 0, 0);
  D3DXMATRIX inverse;
  float determinant = 0.0f;
  if (D3DXMatrixInverse(&inverse, &determinant, &view) == nullptr || !std::isfinite(determinant)) return false;
  origin = D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
  if (!(width > 0.0f) || !(height > 0.0f) || projection._11 == 0.0f || projection._22 == 0.0f) return false;
  const float x = (2.0f * cx / width - 1.0f) / projection._11;
  const float y = -(2.0f * cy / height - 1.0f) / projection._22;
  direction.x = x * inverse._11 + y * inverse._21 + inverse._31;
  direction.y = x * inverse._12 + y * inverse._22 + inverse._32;
  direction.z = x * inverse._13 + y * inverse._23 + inverse._33;
  if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z)) {
    direction = D3DXVECTOR3(0, 0, 0);
    return false;
  }
  return true;
}
