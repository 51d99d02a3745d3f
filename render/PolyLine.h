#pragma once
// A strip of 3D line segments shading from a start colour to an end colour, drawn with the
// effect "3dline". Every segment is stored as its own pair of vertices (position and
// diffuse colour): the start point with the start colour, the end point with the end one.
#include <vector>

#include "platform/D3D9Device.h"
#include "render/RenderObject3D.h"

class PolyLine : public CRenderObject3D {
 public:
  // Throws CGameException with fewer than two points or when the buffer cannot be made.
  PolyLine(IDirect3DDevice9* device, const std::vector<D3DXVECTOR3>& points, DWORD startColour, DWORD endColour);
  ~PolyLine() noexcept(false) override;

  void Render() override;
  // Moves the line; the number of points must be the one it was made with (else throws).
  // The colours stay.
  void SetPoints(const std::vector<D3DXVECTOR3>& points);

  UINT GetVertexCount() const { return m_nVertices; }

 private:
  // Writes the pairs of every segment; with colours null the colours in the buffer stay.
  bool WriteSegments(const std::vector<D3DXVECTOR3>& points, const DWORD* colours);

  IDirect3DDevice9* m_pDevice = nullptr;
  UINT m_nVertices = 0;
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
};
