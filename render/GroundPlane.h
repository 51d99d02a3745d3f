#pragma once
// A textured grid laid on the ground: width x depth points over the square -0.5..0.5 of x
// and z, scaled, turned about y and moved as a whole, each point lifted onto the terrain
// (0.05 above it) or held at a fixed height. Shadows under units and the pointing circle are
// made of it. Its buffers are managed and survive a device reset.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/SimpleStack.h"
#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"

class CGroundPlane : public CRenderObject {
 public:
  // Bytes per vertex: the position, then one texture coordinate pair.
  static constexpr UINT VERTEX_BYTES = 20;
  static constexpr DWORD VERTEX_FORMAT = D3DFVF_XYZ | D3DFVF_TEX1;

  CGroundPlane();
  ~CGroundPlane() noexcept(false) override;
  CGroundPlane(const CGroundPlane&) = delete;
  CGroundPlane& operator=(const CGroundPlane&) = delete;

  // Resets the placement, borrows the effect and makes the grid and its buffers. A grid
  // needs at least 2 x 2 points and at most 65536 (16-bit indices); anything else, or a
  // buffer the device refuses, throws.
  void Build(CEffect* effect, int width, int depth, bool onGround);
  // As Build, with the effect of the name loaded as a shared effect the plane gives back:
  // columns x rows points over the unit square, the effect updated by the plane.
  void CreateGrid(const std::string& effectName, int columns, int rows, bool onGround);

  // The grid's local points, row by row (z from -0.5), each row from x = -0.5 to 0.5.
  static std::vector<D3DXVECTOR3> GridPoints(int columns, int rows);
  // Two triangles per grid square, row by row: a, b, a + 1, b, b + 1, a + 1 with a the
  // square's corner in its row and b the one below it.
  static std::vector<std::uint16_t> GridIndices(int columns, int rows);
  // The texture coordinate of a local point: u grows with x, v falls with z.
  static D3DXVECTOR2 GridTexCoord(const D3DXVECTOR3& local) { return {local.x + 0.5f, 1.0f - (local.z + 0.5f)}; }

  // The effect's update (while the plane asks for it), the fixed steps, then the vertices.
  void Update(float elapsedMs) override;
  void UpdateNow() override { Update(0.0f); }
  // The camera's 3D view, an identity world, and the grid with the texture on stage 0 for
  // each pass of the effect.
  void Render() override;
  // When the placement changed: the world matrix again, and every point moved by it into
  // the vertex buffer, at the terrain height (+0.05) or the fixed height.
  virtual void UpdateVertices();

  void SetPosition(const D3DXVECTOR3& position) { m_vPosition = position; m_bPositionChanged = true; }
  void SetPositionXZ(float x, float z) { m_vPosition.x = x; m_vPosition.z = z; m_bPositionChanged = true; }
  void SetYaw(float degrees) { m_fYaw = degrees; m_bYawChanged = true; }
  void SetScale(const D3DXVECTOR3& scale) { m_vScale = scale; m_bScaleChanged = true; }
  void SetFixedHeight(float height) { m_fFixedHeight = height; }
  void SetOnGround(bool onGround) { m_bOnGround = onGround; }

  // The window of the viewport (pixels, right and bottom excluded) that holds every point
  // of the plane whose texture coordinate lies in the convex quad of the four, as the
  // view-projection shows the plane's vertices now; a little wide for rounding, cut to the
  // viewport, empty when none of it shows. False when it cannot tell (a point at or behind
  // the eye).
  bool ScreenWindow(const D3DXVECTOR2 (&texCoords)[4], const D3DXMATRIX& viewProjection, const D3DVIEWPORT9& viewport,
                    RECT& window) const;

  // Binds the buffers and draws the triangles with the device as it is.
  void DrawGeometry();
  bool IsReady() const { return m_pVertexBuffer != nullptr && m_pIndexBuffer != nullptr; }

  D3DXVECTOR3 m_vPosition{0, 0, 0};
  bool m_bPositionChanged = false;
  float m_fYaw = 0.0f;  // degrees
  bool m_bYawChanged = false;
  D3DXVECTOR3 m_vScale{1, 1, 1};
  bool m_bScaleChanged = false;
  D3DXMATRIX m_mTranslation;
  D3DXMATRIX m_mRotation;
  D3DXMATRIX m_mScale;
  D3DXMATRIX m_mWorld;
  bool m_bMatricesChanged = false;
  int m_nWidth = 0;  // points per row
  int m_nDepth = 0;  // rows
  std::unique_ptr<CSimpleStack<D3DXVECTOR3>> m_pPoints;
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
  UINT m_nTriangles = 0;
  bool m_bOnGround = true;
  float m_fFixedHeight = 0.0f;
  bool m_bUpdateEffect = false;
  // The lowest and highest vertex as last placed: every point of the plane lies between.
  float m_fLowest = 0.0f;
  float m_fHighest = 0.0f;

 private:
  void ReleaseBuffers();
  void ResetPlacement();
  // Checks the size, drops the old buffers and placement: what both set-ups begin with.
  void BeginGrid(int width, int depth);
  // The points and both buffers of a width x depth grid.
  void MakeGrid(int width, int depth, bool onGround);
};

// Draws the plane's triangles with the current device state (no effect, no texture) while
// the plane is visible; the battle code uses it.
void DrawGroundPlaneGeometry(CGroundPlane* plane);
