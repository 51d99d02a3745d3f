#pragma once
// The device material of an imported material: the diffuse colour (base colour of glTF,
// with its opacity), ambient equal to the diffuse colour, the emissive colour, no specular
// highlight, and the base name of its diffuse texture file (empty when it has none or the
// texture is embedded in the model file).
#include <assimp/material.h>

#include <string>

struct ST_MODEL_MATERIAL {
  float m_Diffuse[4] = {1, 1, 1, 1};
  float m_Ambient[4] = {1, 1, 1, 1};
  float m_Specular[4] = {0, 0, 0, 1};
  float m_Emissive[4] = {0, 0, 0, 1};
  float m_fPower = 0;
  std::string m_sTexture;
};

class CMaterialReader {
 public:
  // Throws CModelError naming the file when the texture name is longer than the 255 bytes
  // the game reads.
  static ST_MODEL_MATERIAL Read(const aiMaterial& material, const std::string& path);
};
