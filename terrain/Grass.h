#pragma once
// A field of grass meshes around the point the camera looks at (node grass). The meshes come
// ready-made from the node file (name + "Nodes.dat", see CGrassNodeFile): one vertex and one
// index buffer for the whole field, cut into a square grid of cells. The grid scrolls with
// the camera's focus: a row or column of cells more than half the field behind it moves to
// the far side, is placed on the ground (tilted to the slope) and tinted from the colour
// map. Every frame each cell's colour factor "dwTFactor" gets the tint and a fade with the
// distance from the focus; a cell is drawn when it is near enough, in the frustum and on
// grass of the grass presence map.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/D3D9Device.h"
#include "render/RenderObject3D.h"
#include "terrain/GrassColorMap.h"
#include "terrain/GrassNode.h"
#include "terrain/GrassNodeFile.h"

class CMapHeight;

class CGrass : public CRenderObject3D {
 public:
  static constexpr DWORD VERTEX_FORMAT = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

  // Texture and effect are set by the caller afterwards.
  CGrass(const std::string& name, const std::string& colorMapName, std::uint16_t gridCount, std::uint16_t generatorTiles,
         float fadeFactor);
  ~CGrass() noexcept(false) override;

  // Once: the height map, the node file, then StaticInit. A missing or malformed node
  // file raises CGameException naming it.
  void LoadNodes();
  // The focus point, the cells moved there and tinted, the colour map (the height map's
  // extent); marks the grass ready.
  void StaticInit();

  void Update(float elapsedMs) override;
  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;

  // The camera position plus 8 cos|pitch| units ahead along its yaw, (x, z).
  void GetFocusPoint(float& x, float& z) const;
  // Scrolls the stale rows and columns towards the focus, then fades, tints and tests
  // every cell.
  void UpdateCells(float focusX, float focusZ);
  // Moves every cell, and the current rectangle, by (dx, dz).
  void MoveCells(float dx, float dz);

  bool IsReady() const { return m_bReady; }
  std::uint16_t GetGridCount() const { return m_nGridCount; }
  const CGrassNode& GetCell(std::uint32_t row, std::uint32_t column) const { return m_Cells[row * m_nGridCount + column]; }
  // The current rectangle: corners (x, z) from the top left clockwise, then the centre.
  const float* GetCurrentRect() const { return m_CurRect; }
  float GetCellWidth() const { return m_fCellWidth; }
  float GetCellDepth() const { return m_fCellDepth; }
  // Cells drawn by the last Render.
  int GetDrawnCells() const { return m_nDrawn; }

  // The byte of a colour channel: 255 from 1 up, 0 from 0 down (and for NaN), else rounded.
  static std::uint32_t ChannelByte(float value);

  bool m_bEnabled = true;

 private:
  // Reads the node file: the buffers (when there is a device) and the grid at its file
  // position.
  void ReadNodes();
  void ReleaseBuffers();
  void AllocateCells(const CGrassNodeFile& file);
  // Moves the cell by (dx, dz) and places it on the ground, tilted to the slope.
  void PlaceCell(CGrassNode& cell, float dx, float dz);
  // Puts the field around the focus and takes every cell's tint from the colour map.
  void PlaceAtFocus();
  void Tint(CGrassNode& cell) const;
  bool IsGrassUnder(const CGrassNode& cell) const;
  // Moves the stale cells of one row (along z) or one column (along x); returns the shift
  // the current rectangle takes.
  float ScrollLine(std::uint32_t line, bool row, float focus);

  bool m_bReady = false;
  std::string m_sColorMapName;
  CMapHeight* m_pMapHeight = nullptr;
  float m_FileRect[CGrassNodeFile::RECT_FLOATS] = {};
  float m_CurRect[CGrassNodeFile::RECT_FLOATS] = {};
  std::uint16_t m_nGridCount = 0;
  std::uint16_t m_nGeneratorTiles = 0;
  std::vector<CGrassNode> m_Cells;
  float m_fCellWidth = 0.0f;
  float m_fCellDepth = 0.0f;
  float m_fFadeFactor = 0.0f;
  float m_fFadeStart = 0.0f;
  float m_fFadeEnd = 0.0f;
  IDirect3DVertexBuffer9* m_pVB = nullptr;
  IDirect3DIndexBuffer9* m_pIB = nullptr;
  float m_Focus[2] = {0.0f, 0.0f};
  GrassColorMap m_ColorMap;
  int m_nDrawn = 0;
};
