#pragma once
// One material of a model's level of detail: the device material, the texture it names
// (created unless the model was loaded without material textures) and the run of
// triangles it draws from the level's index buffer.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/D3D9Defs.h"
#include "render/Texture.h"

struct ST_MATERIAL {
  D3DMATERIAL9 m_Material{};
  std::string m_sTextureName;
  std::unique_ptr<CTexture> m_pTexture;  // null when the model brings no textures
  std::uint16_t m_nStartIndex = 0;
  std::int32_t m_nPrimitiveCount = 0;
};
