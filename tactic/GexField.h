#pragma once
// The battle ground: a circle of flat-topped hexagonal cells laid over the terrain around
// the battle centre. Init builds the cell table, closes the cells at the rim and those
// "barrier.bar" lists, and prepares the cell outlines that Render draws while the grid is
// shown (all cells red; closed cells blue and the centre cell green on top).
//
// The table holds one record more than the field has cells: the guard, always closed and
// empty, which the neighbour table names for neighbours outside the field.
#include <vector>

#include "core/Singleton.h"
#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"
#include "tactic/GexCell.h"

struct ST_BARRIER_PAIR;

class CGexField : public CRenderObject, public CSingleton<CGexField> {
 public:
  // Cell geometry: apothem (half the distance of two centres in a column), circumradius.
  static constexpr float A = 4.2f;
  static constexpr float ROW_PITCH = 8.4f;
  static constexpr float C = 4.849742f;  // 8.4 / sqrt(3)
  static constexpr float COLUMN_PITCH = 1.5f * C;
  // The radius Init accepts; others are clamped with a logged error.
  static constexpr float MIN_RADIUS = 5.0f;
  static constexpr float MAX_RADIUS = 2000.0f;
  // Outline colours (ARGB).
  static constexpr DWORD COLOUR_ALL = 0x00FF0000;
  static constexpr DWORD COLOUR_CLOSED = 0x000000FF;
  static constexpr DWORD COLOUR_CENTRE = 0x0000FF00;
  static constexpr int OUTLINE_VERTICES = 12;  // six edges as a line list

  struct ST_VERTEX {
    float x, y, z;
    DWORD colour;
  };

  CGexField();
  ~CGexField() noexcept(false) override;

  // Builds the field around (x, y, z) with radius R, reading "barrier.bar".
  void Init(float x, float y, float z, float radius);
  // The building steps without the file and the buffers: table, rim, the given barrier.
  void InitCells(float x, float y, float z, float radius, const std::vector<ST_BARRIER_PAIR>& barrier);

  void Render() override;
  void Show() override;
  void Hide() override;
  bool ToggleVisible() override;
  bool IsGridShown() const { return m_bGridShown; }

  // The index of the cell whose centre is nearest to (x, z); -1 outside the field.
  int GetCellIndex(float x, float z) const;
  // The record of that cell, null outside the field.
  ST_GEX_CELL* GetCell(float x, float z);
  ST_GEX_CELL* GetCell(const D3DXVECTOR2& point) { return GetCell(point.x, point.y); }
  // The record of an index (the guard record for the guard index).
  ST_GEX_CELL& GetCell(int index) { return m_pCells[index]; }
  const ST_GEX_CELL& GetCell(int index) const { return m_pCells[index]; }
  bool IsInside(int index) const { return index >= 0 && index < m_nCount; }

  int GetW() const { return m_nW; }
  int GetH() const { return m_nH; }
  int GetV() const { return m_nV; }
  int GetCellCount() const { return m_nCount; }
  int GetGuardIndex() const { return m_nCount; }
  float GetRadius() const { return m_fRadius; }
  D3DXVECTOR3 GetCentre() const { return D3DXVECTOR3(m_fCentreX, m_fCentreY, m_fCentreZ); }
  int GetCentreIndex() const { return m_nV * m_nW + m_nH; }
  // Closed cells, plus one for the centre once the outlines are built.
  int GetClosedCount() const { return m_nClosed; }

  // Closes the cell (column, row); false (nothing changes) outside the field.
  bool CloseCell(int column, int row);

  // The twelve outline vertices of a cell centred at (x, z): heights from the terrain (the
  // field's centre height where the terrain has none).
  void MakeOutline(float x, float z, DWORD colour, ST_VERTEX* out) const;
  // All outlines in table order (red); closed outlines then the centre's (blue, green).
  void BuildOutlineVertices(std::vector<ST_VERTEX>& all, std::vector<ST_VERTEX>& closed) const;

 private:
  void FreeBuffers();
  void Publish();
  IDirect3DVertexBuffer9* Upload(const std::vector<ST_VERTEX>& vertices);
  void DrawBuffer(IDirect3DVertexBuffer9* buffer, UINT lines);

  ST_GEX_CELL* m_pCells = nullptr;
  int m_nH = 0;
  int m_nV = 0;
  int m_nCount = 0;
  int m_nW = 0;
  float m_fCentreX = 0.0f;
  float m_fCentreY = 0.0f;
  float m_fCentreZ = 0.0f;
  float m_fRadius = 0.0f;
  bool m_bGridShown = false;
  int m_nClosed = 0;
  IDirect3DVertexBuffer9* m_pAllBuffer = nullptr;
  IDirect3DVertexBuffer9* m_pClosedBuffer = nullptr;
  UINT m_nAllLines = 0;
  UINT m_nClosedLines = 0;
};
