/*
 * Keeps a square grid of grass meshes around a point ahead of the camera and draws the cells that
 * matter. Loading fills two shared buffers and a cell list from the node file, then shifts the
 * cells from their file position to the focus. Each update scrolls stale lines and stores colour,
 * fade and visibility in the cells; rendering only reads these. The current rectangle has to move
 * with the cells, because scrolling measures from its edges.
 */
#include "terrain/Grass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/Frustum.h"
#include "render/Texture.h"
#include "terrain/GrassMap.h"
#include "terrain/MapHeight.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float HALF_PI = 1.5707964f;
// How far ahead of the camera the field is centred, before the pitch shortens it.
constexpr float FOCUS_AHEAD = 8.0f;
// Rectangle fields: corners (x, z) from the top left clockwise, then the centre.
constexpr int RECT_LEFT = 0, RECT_TOP = 1, RECT_RIGHT = 2, RECT_BOTTOM = 5;

void MoveRect(float rect[], float dx, float dz) {
  for (int corner = 0; corner < 4; ++corner) {
    rect[2 * corner] += dx;
    rect[2 * corner + 1] += dz;
  }
}

}  // namespace

CGrass::CGrass(const std::string& name, const std::string& colorMapName, std::uint16_t gridCount,
               std::uint16_t generatorTiles, float fadeFactor)
    : CRenderObject3D(name),
      m_sColorMapName(colorMapName),
      m_nGridCount(gridCount),
      m_nGeneratorTiles(generatorTiles),
      m_fFadeFactor(fadeFactor) {}

CGrass::~CGrass() noexcept(false) { ReleaseBuffers(); }

// 0.5 gives 127.5 + 0.5 = 128. The negated test catches NaN before the cast, which would be
// undefined for it.
std::uint32_t CGrass::ChannelByte(float value) {
  if (value >= 1.0f) return 255;
  if (!(value > 0.0f)) return 0;
  return static_cast<std::uint32_t>(value * 255.0f + 0.5f);
}

// The ready flag is set last, in StaticInit, so a node file that raises leaves the grass unready
// and a later call tries again.
void CGrass::LoadNodes() {
  if (m_bReady) return;
  m_pMapHeight = CSingleton<CMapHeight>::Instance();
  ReadNodes();
  StaticInit();
}

void CGrass::StaticInit() {
  if (m_pMapHeight == nullptr) m_pMapHeight = CSingleton<CMapHeight>::Instance();
  // Has to precede PlaceAtFocus: Tint does nothing while the colour map is uninitialized.
  m_ColorMap.Init(m_sColorMapName, m_pMapHeight->m_fMaxX - m_pMapHeight->m_fMinX,
                  m_pMapHeight->m_fMaxZ - m_pMapHeight->m_fMinZ);
  PlaceAtFocus();
  m_bReady = true;
}

// Uses the focus as an offset, which is right only while the cells stand at their file position; a
// second call without ReadNodes in between would shift the field twice.
void CGrass::PlaceAtFocus() {
  GetFocusPoint(m_Focus[0], m_Focus[1]);
  // The file's cells lie around the origin.
  MoveCells(m_Focus[0], m_Focus[1]);
  for (CGrassNode& cell : m_Cells) Tint(cell);
}

void CGrass::ReadNodes() {
  const std::string name = GetName() + "Nodes.dat";
  CGrassNodeFile file;
  // Read before the old buffers are released, so a file that raises leaves buffers and cells as
  // they were.
  file.Read(name, m_nGridCount);
  ReleaseBuffers();
  if (g_pD3DDevice != nullptr && file.m_nVertexCount > 0 && file.m_nTriangleCount > 0) {
    HRESULT hr = g_pD3DDevice->CreateVertexBuffer(static_cast<UINT>(file.m_Vertices.size()), D3DUSAGE_WRITEONLY,
                                                  VERTEX_FORMAT, D3DPOOL_DEFAULT, &m_pVB, nullptr);
    CheckD3DResult(hr, "Grass", 839);
    void* data = nullptr;
    if (SUCCEEDED(hr) && m_pVB != nullptr && SUCCEEDED(m_pVB->Lock(0, 0, &data, 0)) && data != nullptr) {
      std::memcpy(data, file.m_Vertices.data(), file.m_Vertices.size());
      m_pVB->Unlock();
    }
    const UINT indexBytes = static_cast<UINT>(file.m_Indices.size() * sizeof(std::uint16_t));
    hr = g_pD3DDevice->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_pIB, nullptr);
    CheckD3DResult(hr, "Grass", 856);
    data = nullptr;
    if (SUCCEEDED(hr) && m_pIB != nullptr && SUCCEEDED(m_pIB->Lock(0, 0, &data, 0)) && data != nullptr) {
      std::memcpy(data, file.m_Indices.data(), indexBytes);
      m_pIB->Unlock();
    }
  }
  std::memcpy(m_FileRect, file.m_Rect, sizeof(m_FileRect));
  std::memcpy(m_CurRect, file.m_Rect, sizeof(m_CurRect));
  AllocateCells(file);
}

void CGrass::ReleaseBuffers() {
  if (m_pVB != nullptr) m_pVB->Release();
  if (m_pIB != nullptr) m_pIB->Release();
  m_pVB = nullptr;
  m_pIB = nullptr;
}

// Rows run from the top (largest z) down, columns from the left. A rectangle from -20 to 20 on
// both axes with 10 cells a side gives cells 4 wide, a first centre at (-18, 18) and a fade ending
// at 20; a fade factor of 0.5 starts it at 10.
void CGrass::AllocateCells(const CGrassNodeFile& file) {
  const float left = m_FileRect[RECT_LEFT], top = m_FileRect[RECT_TOP];
  m_fCellWidth = m_nGridCount > 0 ? (m_FileRect[RECT_RIGHT] - left) / m_nGridCount : 0.0f;
  m_fCellDepth = m_nGridCount > 0 ? (top - m_FileRect[RECT_BOTTOM]) / m_nGridCount : 0.0f;
  m_fFadeEnd = (m_FileRect[RECT_RIGHT] - left) / 2.0f;
  m_fFadeStart = m_fFadeEnd * m_fFadeFactor;
  // Half the cell's ground diagonal, 2.83 for a 4 x 4 cell; used for the slope samples and for the
  // frustum sphere.
  const float radius = std::sqrt(m_fCellWidth * m_fCellWidth / 4.0f + m_fCellDepth * m_fCellDepth / 4.0f);
  m_Cells.assign(file.m_Cells.size(), CGrassNode());
  for (std::size_t i = 0; i < m_Cells.size(); ++i) {
    CGrassNode& cell = m_Cells[i];
    const CGrassNodeFile::SCell& record = file.m_Cells[i];
    const std::size_t row = i / m_nGridCount, column = i % m_nGridCount;
    cell.m_nFirstVertex = record.m_nFirstVertex;
    cell.m_nEndVertex = record.m_nEndVertex;
    cell.m_nFirstTriangle = record.m_nFirstTriangle;
    cell.m_nEndTriangle = record.m_nEndTriangle;
    cell.m_nBaseVertex = record.m_nBaseVertex;
    cell.m_fRadius = radius;
    cell.m_fX = left + m_fCellWidth / 2 + m_fCellWidth * static_cast<float>(column);
    cell.m_fZ = top - m_fCellDepth / 2 - m_fCellDepth * static_cast<float>(row);
    D3DXMatrixTranslation(&cell.m_mWorld, cell.m_fX, 0.0f, cell.m_fZ);
  }
}

void CGrass::GetFocusPoint(float& x, float& z) const {
  const CCamera* camera = s_pCamera != nullptr ? s_pCamera : CSingleton<CCamera>::Instance();
  // The camera's angles are in degrees. A level view puts the focus 8 units ahead, a pitch of 60
  // degrees up or down only 4.
  const float pitch = std::fabs(camera->m_vRotation.x) * DEGREES_TO_RADIANS;
  const float yaw = -camera->m_vRotation.y * DEGREES_TO_RADIANS;
  const float ahead = FOCUS_AHEAD * std::cos(pitch);
  // (0, 0, ahead) turned about the vertical axis by -yaw.
  x = camera->m_vPosition.x + ahead * std::sin(yaw);
  z = camera->m_vPosition.z + ahead * std::cos(yaw);
}

void CGrass::PlaceCell(CGrassNode& cell, float dx, float dz) {
  cell.m_fX += dx;
  cell.m_fZ += dz;
  const float x = cell.m_fX, z = cell.m_fZ, r = cell.m_fRadius;
  const float h = m_pMapHeight != nullptr ? m_pMapHeight->GetHeight(x, z) : 0.0f;
  float tiltX = 0.0f, tiltZ = 0.0f;
  if (m_pMapHeight != nullptr) {
    const float hz1 = m_pMapHeight->GetHeight(x, z - r), hz2 = m_pMapHeight->GetHeight(x, z + r);
    // Ground rising towards +z needs a negative turn about x: with r = 2 and a rise of 4, atan2(4,
    // 4) - pi/2 is -45 degrees. About z the sign is the other way round.
    tiltX = std::atan2(2 * r, hz2 - hz1) - HALF_PI;
    const float hx1 = m_pMapHeight->GetHeight(x - r, z), hx2 = m_pMapHeight->GetHeight(x + r, z);
    tiltZ = std::atan2(hx2 - hx1, 2 * r);
  }
  D3DXMATRIX rotationX, rotationZ;
  D3DXMatrixRotationX(&rotationX, tiltX);
  D3DXMatrixRotationZ(&rotationZ, tiltZ);
  // The position is written into row 4 after the rotations, so the cell tilts about its own origin
  // instead of swinging around the world's.
  cell.m_mWorld = rotationX * rotationZ;
  cell.m_mWorld._41 = x;
  cell.m_mWorld._42 = h;
  cell.m_mWorld._43 = z;
}

void CGrass::MoveCells(float dx, float dz) {
  for (CGrassNode& cell : m_Cells) PlaceCell(cell, dx, dz);
  MoveRect(m_CurRect, dx, dz);
}

void CGrass::Tint(CGrassNode& cell) const {
  if (!m_ColorMap.IsInitialized()) return;
  const GrassColorMap::SColor color = m_ColorMap.Sample(cell.m_fX, cell.m_fZ);
  // The top byte is kept: it holds the fade that UpdateCells writes.
  cell.m_dwColor = (cell.m_dwColor & 0xFF000000u) | ChannelByte(color.r) << 16 | ChannelByte(color.g) << 8 | ChannelByte(color.b);
}

bool CGrass::IsGrassUnder(const CGrassNode& cell) const {
  // Asked as every user of the map asks: false off the map.
  const CGrassMap* map = CSingleton<CGrassMap>::m_instance;
  return map != nullptr && map->IsGrassAt(cell.m_fX, cell.m_fZ);
}

// A stale cell goes to the slot just past the leading edge. With edges -20 and 20, step 4 and
// focus 3, the line at -18 is 21 away, and floor(38 / 4) + 1 = 10 steps take it to 22. The cells
// of a line share this coordinate, so the shift is one step for the whole line.
float CGrass::ScrollLine(std::uint32_t line, bool row, float focus) {
  const float half = row ? (m_FileRect[RECT_TOP] - m_FileRect[RECT_BOTTOM]) / 2 : (m_FileRect[RECT_RIGHT] - m_FileRect[RECT_LEFT]) / 2;
  const float step = row ? m_fCellDepth : m_fCellWidth;
  // The far edge ahead of the focus (top or right) and the one behind it.
  const float high = row ? m_CurRect[RECT_TOP] : m_CurRect[RECT_RIGHT];
  const float low = row ? m_CurRect[RECT_BOTTOM] : m_CurRect[RECT_LEFT];
  float shift = 0.0f;
  for (std::uint32_t k = 0; k < m_nGridCount; ++k) {
    CGrassNode& cell = row ? m_Cells[line * m_nGridCount + k] : m_Cells[k * m_nGridCount + line];
    const float centre = row ? cell.m_fZ : cell.m_fX;
    if (!(std::fabs(focus - centre) > half)) {
      // Only the row pass, which runs first, clears the flag; clearing it for columns too would
      // lose a row move and leave the old tint.
      if (row) cell.m_bMoved = false;
      continue;
    }
    float move;
    if (centre < focus) {
      move = (std::floor((high - centre) / step) + 1) * step;
      shift = step;
    } else {
      move = -(std::floor((centre - low) / step) + 1) * step;
      shift = -step;
    }
    PlaceCell(cell, row ? 0.0f : move, row ? move : 0.0f);
    cell.m_bMoved = true;
  }
  return shift;
}

void CGrass::UpdateCells(float focusX, float focusZ) {
  m_Focus[0] = focusX;
  m_Focus[1] = focusZ;
  if (m_nGridCount == 0 || !(m_fCellWidth > 0.0f) || !(m_fCellDepth > 0.0f)) return;
  for (std::uint32_t row = 0; row < m_nGridCount; ++row) {
    const float shift = ScrollLine(row, true, focusZ);
    // The edge moves before the next row is tried, so two rows going stale in one frame land at 22
    // and 26, not on the same slot.
    if (shift != 0.0f) MoveRect(m_CurRect, 0.0f, shift);
  }
  const CFrustum* frustum = s_pFrustum != nullptr ? s_pFrustum : CSingleton<CFrustum>::Instance();
  // All rows are settled by now, so once a column has scrolled its cells are in their final place
  // and can be tinted, faded and tested.
  for (std::uint32_t column = 0; column < m_nGridCount; ++column) {
    const float shift = ScrollLine(column, false, focusX);
    if (shift != 0.0f) MoveRect(m_CurRect, shift, 0.0f);
    for (std::uint32_t row = 0; row < m_nGridCount; ++row) {
      CGrassNode& cell = m_Cells[row * m_nGridCount + column];
      const float d = std::hypot(focusX - cell.m_fX, focusZ - cell.m_fZ);
      // With a fade from 10 to 20, distance 15 gives 0.5; nearer than 10 is capped at 1, and past
      // 20 ChannelByte turns the negative value into 0.
      const float alpha = std::min(1.0f, 1.0f - (d - m_fFadeStart) / (m_fFadeEnd - m_fFadeStart));
      if (cell.m_bMoved) Tint(cell);
      cell.m_dwColor = ChannelByte(alpha) << 24 | (cell.m_dwColor & 0x00FFFFFFu);
      cell.m_bVisible = d < m_fFadeEnd && frustum->IsSphereVisible(cell.m_fX, cell.m_mWorld._42, cell.m_fZ, cell.m_fRadius) &&
                        IsGrassUnder(cell);
    }
  }
}

// A line moves at most once per axis in a frame, so after a long jump of the camera the field
// needs several updates to catch up.
void CGrass::Update(float elapsedMs) {
  if (!m_bEnabled || !m_bReady) return;
  CRenderObject::Update(elapsedMs);
  float x = 0.0f, z = 0.0f;
  GetFocusPoint(x, z);
  UpdateCells(x, z);
}

void CGrass::Render() {
  m_nDrawn = 0;
  if (!m_bEnabled || !m_bReady || m_pEffect == nullptr || g_pD3DDevice == nullptr || m_pVB == nullptr || m_pIB == nullptr)
    return;
  s_pCamera->Apply3D();
  g_pD3DDevice->SetFVF(VERTEX_FORMAT);
  g_pD3DDevice->SetStreamSource(0, m_pVB, 0, static_cast<UINT>(CGrassNodeFile::VERTEX_BYTES));
  g_pD3DDevice->SetIndices(m_pIB);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    if (m_pTexture != nullptr) g_pD3DDevice->SetTexture(0, m_pTexture->GetD3DBaseTexture());
    for (const CGrassNode& cell : m_Cells) {
      if (!cell.m_bVisible || !cell.HasGeometry()) continue;
      m_pEffect->SetInt("dwTFactor", static_cast<int>(cell.m_dwColor));
      g_pD3DDevice->SetTransform(D3DTS_WORLD, &cell.m_mWorld);
      // Inside a pass, changed parameters reach the device only through CommitChanges; without it
      // the cell would be drawn with an earlier cell's colour.
      m_pEffect->CommitChanges();
      // The device adds the base vertex to the cell's indices. Three indices make a triangle, so a
      // cell starting at triangle 100 starts at index 300.
      g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, cell.m_nBaseVertex, 0, cell.m_nEndVertex - cell.m_nFirstVertex,
                                         3 * cell.m_nFirstTriangle, cell.m_nEndTriangle - cell.m_nFirstTriangle);
      // Counted in the first pass only, so an effect with several passes does not count a cell
      // twice.
      if (pass == 0) ++m_nDrawn;
    }
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

// Direct3D 9 cannot reset a device while default-pool buffers exist. The cells stay, so Update
// goes on while Render skips drawing.
void CGrass::OnLostDevice() { ReleaseBuffers(); }

void CGrass::OnResetDevice() {
  if (!m_bReady) return;
  // The node file again: the buffers, and the grid back at its file position, which is
  // put around the focus at once rather than scrolled there over several frames.
  ReadNodes();
  // ReadNodes has rebuilt the cells without their tints; the colour map is still loaded and
  // supplies them again.
  PlaceAtFocus();
}
