#pragma once
// A ring of fog sprites round the battle field: the points of the mesh "TacticalFogIdent",
// scaled and moved by the values given, each lifted onto the terrain and by the effect's
// "fHeight"; every sprite ("fSizeX" x "fSizeY" of the effect "TacticalFog") faces the camera.
// The sprites' corners are rewritten each frame into a dynamic default-pool buffer, which is
// dropped on device loss and made again on reset.
#include <vector>

#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject3D.h"

class CTacticFog : public CRenderObject3D {
 public:
  static constexpr UINT VERTEX_BYTES = 20;
  static constexpr DWORD VERTEX_FORMAT = D3DFVF_XYZ | D3DFVF_TEX1;

  struct ST_VERTEX {
    float x, y, z, u, v;
  };

  // Builds the fog at once. `unused` is accepted for callers and not read.
  CTacticFog(float offsetX, float unused, float offsetZ, float scale);
  ~CTacticFog() noexcept(false) override;
  CTacticFog(const CTacticFog&) = delete;
  CTacticFog& operator=(const CTacticFog&) = delete;

  // Every sprite turned to the camera, drawn as one indexed list for each pass.
  void Render() override;
  void OnLostDevice() override;
  // Reads the mesh and the effect again, and makes the buffers.
  void OnResetDevice() override;

  // The sprite corners turned by `rotation` and moved to each centre, four a sprite.
  void FillVertices(const D3DXMATRIX& rotation, ST_VERTEX* out) const;
  // Six 16-bit indices a sprite: 4k, 4k+1, 4k+2, 4k+1, 4k+3, 4k+2.
  static std::vector<std::uint16_t> SpriteIndices(std::size_t sprites);

  const std::vector<D3DXVECTOR3>& GetCentres() const { return m_Centres; }
  const ST_VERTEX* GetCorners() const { return m_Corners; }
  bool HasBuffers() const { return m_pVertexBuffer != nullptr && m_pIndexBuffer != nullptr; }

 private:
  void ReleaseBuffers();

  std::vector<D3DXVECTOR3> m_Centres;
  ST_VERTEX m_Corners[4] = {};
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
  float m_fOffsetX = 0.0f;
  float m_fOffsetZ = 0.0f;
  float m_fScale = 1.0f;
};
