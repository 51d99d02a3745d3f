#pragma once
// One coloured line segment (or a list of segments of one colour) in 3D (town and house contours, the editor's box edges, the
// viewer scenes). The two points sit in a small managed vertex buffer; the colour reaches
// the pixels as the device's texture factor through the effect "3DLineColor", which every
// line shares: the first live line takes it from the effect manager, the last gives it
// back.
#include "platform/D3D9Device.h"
#include "render/RenderObject3D.h"

class C3DLine : public CRenderObject3D {
 public:
  // Unnamed, depth test on. Throws when the vertex buffer cannot be created.
  C3DLine(float x1, float y1, float z1, float x2, float y2, float z2, DWORD colour);
  C3DLine(D3DXVECTOR3 a, D3DXVECTOR3 b, DWORD colour);
  // A list of `segments` segments of one colour (points: 2 x segments, each pair one
  // segment), drawn with one draw call. At least one segment.
  C3DLine(const D3DXVECTOR3* points, unsigned segments, DWORD colour);
  ~C3DLine() noexcept(false) override;

  // The own world transform, then Draw.
  void Render() override;
  // Draws inside the matrix stack: push, draw, pop.
  void RenderHierarchy(bool onGround, int pass) override;
  // Draws with whatever world transform is on the device.
  void Draw();

  void SetColor(DWORD colour) { m_dwColor = colour; }
  DWORD GetColor() const { return m_dwColor; }
  // These rewrite the points in the buffer; a failed lock keeps the old ones.
  void SetPoints(float x1, float y1, float z1, float x2, float y2, float z2);
  void SetStart(float x, float y, float z);
  void SetEnd(float x, float y, float z);
  // Rewrites every segment of the list (points: 2 x GetSegmentCount()).
  void SetSegments(const D3DXVECTOR3* points);
  unsigned GetSegmentCount() const { return m_nSegments; }
  void SetDepthTest(bool on) { m_bDepthTest = on; }
  bool GetDepthTest() const { return m_bDepthTest; }

  static int GetLiveCount() { return s_nLines; }

 private:
  // Takes the shared effect (first line) and creates the buffer; sourceLine names the
  // constructor in the device check.
  void Create(const D3DXVECTOR3* points, unsigned segments, DWORD colour, int sourceLine);
  // Gives the shared effect back when this was the last line.
  void LeaveShared();
  // Writes the vertices first..first + count - 1 from points.
  bool WriteVertices(unsigned first, unsigned count, const D3DXVECTOR3* points);

  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  DWORD m_dwColor = 0;
  unsigned m_nSegments = 1;
  bool m_bDepthTest = true;

  static inline CEffect* s_pSharedEffect = nullptr;
  static inline int s_nLines = 0;
};
