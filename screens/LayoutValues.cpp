/*
 * Turns raw layout numbers, flags and names into values the screens can use, replacing unusable
 * ones with defaults.
 */
#include "screens/LayoutValues.h"

#include <cmath>

#include "render/MeshObject2DRes.h"

namespace nLayoutValues {

float Offset(float value) { return std::isfinite(value) ? value : 0.0f; }

// NaN and infinity fail the first test, so -3 and NaN both give 0.
float Size(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

char Alignment(char flag) { return flag == '>' || flag == '|' ? flag : '<'; }

CMeshObject2DRes* NewPicture(const std::string& effect, const std::string& texture) {
  auto* picture = effect.empty() ? new CMeshObject2DRes : new CMeshObject2DRes(effect);
  if (!texture.empty()) picture->LoadTexture(texture, 0);
  return picture;
}

}  // namespace nLayoutValues
