#pragma once
// A textured rectangle draped over the continent: the terrain faces near the rectangle's
// centre are cut by its outline, the fragments lie 0.01 above their faces' planes and the
// texture is spread across the rectangle. Moving it (SetCentre) rebuilds the fragments.
//
// Vertices: x, y, z, u, v (20 bytes, XYZ | TEX1); the fragments form a triangle list with the
// indices 0, 1, 2, ... in managed buffers. The faces come from the CFindFace singleton.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Polygon.h"
#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"

class CFindFace;

class CSurfacePlane : public CRenderObject {
 public:
  static constexpr int FLOATS_PER_VERTEX = 5;
  // How far from the centre (in x and in z) faces are cut.
  static constexpr float SEARCH_HALF_SIZE = 100.0f;
  // How far above the ground the fragments lie.
  static constexpr float LIFT = 0.01f;

  // The corners (x/z) describe the rectangle around the origin; each is turned by the angle
  // and the outline is then moved to the centre. Width and depth are those of the corners
  // before the turn (corner 0 to corner 1 in x, corner 0 to corner 3 in z).
  CSurfacePlane(const D3DXVECTOR2& corner0, const D3DXVECTOR2& corner1, const D3DXVECTOR2& corner2,
                const D3DXVECTOR2& corner3, const D3DXVECTOR2& centre, float angleDegrees, bool createBuffers);
  ~CSurfacePlane() noexcept(false) override;

  // Moves the outline to the new centre and rebuilds the fragments (and the buffers).
  void SetCentre(float x, float z);
  void SetCentre(const D3DXVECTOR2& centre) { SetCentre(centre.x, centre.y); }
  // The identity world transform, the texture on stage 0, the fragments in every pass.
  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;

  // The texture coordinates of the point (x/z) on the rectangle.
  D3DXVECTOR2 TextureCoordinates(float x, float z) const;

  int GetVertexCount() const { return m_nVertexCount; }
  // FLOATS_PER_VERTEX floats a vertex.
  const std::vector<float>& GetVertices() const { return m_Vertices; }
  IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_pVB; }

 private:
  void RebuildMesh();
  // Cuts one terrain face (its three corners, x/y/z) with the outline and appends the fragments.
  void AddFaceFragments(const std::array<D3DXVECTOR3, 3>& face, const std::vector<std::array<D3DXVECTOR3, 3>>& faces);
  void CreateBuffers();
  void ReleaseBuffers();

  std::unique_ptr<Polygon> m_pOutline;  // clockwise, x/z
  CFindFace* m_pFindFace = nullptr;
  D3DXVECTOR2 m_vCentre{0, 0};
  IDirect3DVertexBuffer9* m_pVB = nullptr;
  IDirect3DIndexBuffer9* m_pIB = nullptr;
  std::vector<float> m_Vertices;
  std::vector<std::uint16_t> m_Indices;
  int m_nVertexCount = 0;
  D3DXVECTOR2 m_vCorner0{0, 0};
  float m_fWidth = 0.0f;
  float m_fDepth = 0.0f;
  D3DXVECTOR2 m_vLastCentre{0, 0};
  float m_fAngle = 0.0f;
  bool m_bBuffers = false;
};
