/*
 * Maps an imported material to the device's fields, starting from the defaults of
 * ST_MODEL_MATERIAL and overwriting what the source provides. Specular and power are not touched
 * here and keep those defaults.
 */
#include "tools/model/converter/MaterialReader.h"

#include "tools/model/converter/ModelError.h"

namespace {

void Store(const aiColor4D& colour, float out[4]) {
  out[0] = colour.r;
  out[1] = colour.g;
  out[2] = colour.b;
  out[3] = colour.a;
}

}  // namespace

ST_MODEL_MATERIAL CMaterialReader::Read(const aiMaterial& material, const std::string& path) {
  ST_MODEL_MATERIAL out;
  aiColor4D colour;
  // The base colour wins over the diffuse one; with neither, the default white stays.
  if (material.Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS || material.Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS) {
    Store(colour, out.m_Diffuse);
  }
  float opacity = 1;
  // Opacity replaces the colour's alpha rather than multiplying it, and an opacity of 1 leaves
  // that alpha alone. Ambient is copied afterwards so that it gets the final alpha.
  if (material.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1) out.m_Diffuse[3] = opacity;
  for (int i = 0; i < 4; ++i) out.m_Ambient[i] = out.m_Diffuse[i];
  if (material.Get(AI_MATKEY_COLOR_EMISSIVE, colour) == AI_SUCCESS) {
    Store(colour, out.m_Emissive);
    out.m_Emissive[3] = 1;
  }
  aiString texture;
  if (material.GetTexture(aiTextureType_BASE_COLOR, 0, &texture) == AI_SUCCESS ||
      material.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) {
    const std::string name = texture.C_Str();
    // "*n" names a texture embedded in the model file, which the game cannot load.
    if (!name.empty() && name[0] != '*') {
      std::string base = name;
      // Either separator ends the folder part, so "maps\wood.png" and "maps/wood.png" both give
      // "wood.png".
      const std::size_t slash = base.find_last_of("/\\");
      if (slash != std::string::npos) base = base.substr(slash + 1);
      if (base.size() > 255) throw CModelError(path + ": the texture name '" + base + "' is longer than 255 bytes");
      out.m_sTexture = base;
    }
  }
  return out;
}
