/*
 * Lays out a rectangular table of hex cells around a centre, closes those near or beyond the
 * circle's rim and those a barrier names, and draws their outlines as coloured lines. Init runs
 * the chain: InitCells fills and publishes the table, BuildOutlineVertices turns it into line
 * lists, and Upload copies these into vertex buffers that Render draws while the grid is shown.
 * Lookups by position work on the table alone and need no device.
 */
#include "tactic/GexField.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ErrorLog.h"
#include "core/GameErrors.h"
#include "core/GameFile.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/iHeightMap.h"
#include "tactic/BarrierParser.h"
#include "tactic/GexOffset.h"

namespace {
constexpr DWORD GEX_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
// The vertex stride must match GEX_FVF: three floats and one DWORD, 16 bytes.
static_assert(sizeof(CGexField::ST_VERTEX) == 16);

// Truncation toward zero for the cell guesses; the callers keep the values in int range.
int GexTrunc(float value) { return static_cast<int>(value); }
}  // namespace

CGexField::CGexField() : CRenderObject("GexField") {}

CGexField::~CGexField() noexcept(false) {
  FreeBuffers();
  // The globals are cleared only if they still name this table, so a field published later keeps
  // its own.
  if (g_pGexCells == m_pCells) {
    g_pGexCells = nullptr;
    g_nGexH = g_nGexV = g_nGexW = 0;
  }
  delete[] m_pCells;
}

void CGexField::Init(float x, float y, float z, float radius) {
  std::vector<ST_BARRIER_PAIR> barrier;
  CGameFile file;
  if (file.Open("barrier.bar", false) && file.GetData() != nullptr)
    barrier = ParseBarrier(file.GetData(), file.GetSize());
  InitCells(x, y, z, radius, barrier);

  std::vector<ST_VERTEX> all;
  std::vector<ST_VERTEX> closed;
  BuildOutlineVertices(all, closed);
  // Counted only now, because BuildOutlineVertices already reserves room for one outline beyond
  // m_nClosed.
  ++m_nClosed;  // the centre's outline
  FreeBuffers();
  m_pAllBuffer = Upload(all);
  m_pClosedBuffer = m_pAllBuffer != nullptr ? Upload(closed) : nullptr;
  // Each line of the list takes two vertices.
  m_nAllLines = m_pAllBuffer != nullptr ? static_cast<UINT>(all.size() / 2) : 0;
  m_nClosedLines = m_pClosedBuffer != nullptr ? static_cast<UINT>(closed.size() / 2) : 0;
  if (m_pEffect == nullptr) LoadEffect("GexField", false);
}

void CGexField::InitCells(float x, float y, float z, float radius, const std::vector<ST_BARRIER_PAIR>& barrier) {
  m_sName = "GexField";
  m_fCentreX = x;
  m_fCentreY = y;
  m_fCentreZ = z;
  // Written as a negated range so that NaN, which fails every comparison, is caught too;
  // std::clamp would pass NaN on, hence the separate choice of MIN_RADIUS.
  if (!(radius >= MIN_RADIUS && radius <= MAX_RADIUS)) {
    WriteErrorLog("CGexField::Init: Radius " + std::to_string(radius) + " outside 5..2000, clamped\n");
    radius = std::isnan(radius) ? MIN_RADIUS : std::clamp(radius, MIN_RADIUS, MAX_RADIUS);
  }
  m_fRadius = radius;

  // Half-widths in cells, without the centre column and row. Radius 100 gives H = 13 + 1 = 14 and
  // V = 11 + 1 = 12, so W = 29 and the table has 25 * 29 = 725 cells plus the guard.
  m_nH = GexTrunc(radius / COLUMN_PITCH) + 1;
  m_nV = GexTrunc(radius / ROW_PITCH) + 1;
  m_nW = 2 * m_nH + 1;
  m_nCount = (2 * m_nV + 1) * m_nW;
  // Pointers and references to cells of the old table end here; Publish follows at once so that
  // the globals name the new one.
  delete[] m_pCells;
  m_pCells = new ST_GEX_CELL[static_cast<std::size_t>(m_nCount) + 1];
  Publish();

  ST_GEX_CELL* cell = m_pCells;
  for (int row = m_nV; row >= -m_nV; --row) {
    for (int column = -m_nH; column <= m_nH; ++column, ++cell) {
      // In C++ a negative odd column gives -1 here, so the test must be against 0, not 1.
      const bool even = column % 2 == 0;
      cell->x = x + COLUMN_PITCH * static_cast<float>(column);
      cell->z = z + ROW_PITCH * static_cast<float>(row) + (even ? 0.0f : A);
      cell->bEvenColumn = even;
      cell->bFree = true;
      cell->pOccupant = nullptr;
    }
  }
  // The guard: never entered, never occupied.
  m_pCells[m_nCount].x = x;
  m_pCells[m_nCount].z = z;
  m_pCells[m_nCount].bFree = false;

  m_nClosed = 0;
  // A cell closes when its centre is at least radius - A from the middle, which also takes the
  // corners of the rectangle. The smallest radius, 5, leaves 0.8 * 0.8 = 0.64, so the centre cell
  // stays open at this step.
  const float rim = (radius - A) * (radius - A);
  for (int i = 0; i < m_nCount; ++i) {
    const float dx = m_pCells[i].x - x;
    const float dz = m_pCells[i].z - z;
    if (dx * dx + dz * dz >= rim && m_pCells[i].bFree) {
      m_pCells[i].bFree = false;
      ++m_nClosed;
    }
  }
  // Pairs outside the field change nothing, and pairs repeated or already closed by the rim are
  // not counted again.
  for (const ST_BARRIER_PAIR& pair : barrier) CloseCell(pair.column, pair.row);
  m_bGridShown = false;
}

void CGexField::Publish() {
  g_nGexH = m_nH;
  g_nGexV = m_nV;
  g_nGexW = m_nW;
  g_pGexCells = m_pCells;
}

bool CGexField::CloseCell(int column, int row) {
  if (column < -m_nH || column > m_nH || row < -m_nV || row > m_nV) return false;
  ST_GEX_CELL& cell = m_pCells[(m_nV - row) * m_nW + m_nH + column];
  if (cell.bFree) {
    cell.bFree = false;
    ++m_nClosed;
  }
  return true;
}

int CGexField::GetCellIndex(float x, float z) const {
  if (m_pCells == nullptr || !std::isfinite(x) || !std::isfinite(z)) return -1;
  const float dx = x - m_fCentreX;
  const float dz = z - m_fCentreZ;
  // Far outside: no guess to make (and none that would overflow an int).
  const float reachX = COLUMN_PITCH * static_cast<float>(m_nH + 2);
  const float reachZ = ROW_PITCH * static_cast<float>(m_nV + 2);
  if (std::fabs(dx) > reachX || std::fabs(dz) > reachZ) return -1;

  // Truncation plus the step down for negatives rounds towards the left. An exact negative
  // multiple lands one column too low, which the right-hand candidates make good; the row below
  // works the same way.
  int k = GexTrunc(dx / COLUMN_PITCH);
  if (dx < 0.0f) --k;
  const bool evenK = k % 2 == 0;
  const float dzc = evenK ? dz : dz - A;
  int r = GexTrunc(dzc / ROW_PITCH);
  if (dzc < 0.0f) --r;
  // The guessed cell lies left of and below the point; the nearest centre is the guess
  // or one of its upper and right neighbours. Compare them directly.
  int bestColumn = 0;
  int bestRow = 0;
  float best = -1.0f;
  // The column to the right is shifted by half a row, so its nearest centre is in row r for an
  // even k and r + 1 for an odd one. Example about a centre of (0, 0): the point (10, 3) gives k =
  // 1 and r = -1; of the candidates, column 1, row 0 at about (7.27, 4.2) wins with a squared
  // distance near 8.9.
  static constexpr int CANDIDATES[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, -1}};
  for (const auto& offset : CANDIDATES) {
    const int column = k + offset[0];
    const int row = r + offset[1];
    const float cx = m_fCentreX + COLUMN_PITCH * static_cast<float>(column);
    const float cz = m_fCentreZ + ROW_PITCH * static_cast<float>(row) + (column % 2 == 0 ? 0.0f : A);
    const float d = (x - cx) * (x - cx) + (z - cz) * (z - cz);
    // A negative best means no candidate yet; on a tie the earlier one stays.
    if (best < 0.0f || d < best) {
      best = d;
      bestColumn = column;
      bestRow = row;
    }
  }
  // The guess may lie just past the edge, so the range is checked on the winner, before an index
  // is formed.
  if (bestColumn < -m_nH || bestColumn > m_nH || bestRow < -m_nV || bestRow > m_nV) return -1;
  return (m_nV - bestRow) * m_nW + m_nH + bestColumn;
}

ST_GEX_CELL* CGexField::GetCell(float x, float z) {
  const int index = GetCellIndex(x, z);
  return index < 0 ? nullptr : &m_pCells[index];
}

// The corners run round the hexagon from the top left, and each edge writes both its ends, the
// last one wrapping to corner 0. The output must have room for 12 vertices.
void CGexField::MakeOutline(float x, float z, DWORD colour, ST_VERTEX* out) const {
  const float h = C * 0.5f;
  const float corners[6][2] = {{x - h, z + A}, {x + h, z + A}, {x + C, z}, {x + h, z - A}, {x - h, z - A}, {x - C, z}};
  for (int e = 0; e < 6; ++e) {
    for (int end = 0; end < 2; ++end) {
      const float* p = corners[(e + end) % 6];
      float y = iHeightMap::GetTerrainHeight(p[0], p[1]);
      if (y == iHeightMap::OUTSIDE) y = m_fCentreY;
      out[2 * e + end] = ST_VERTEX{p[0], y, p[1], colour};
    }
  }
}

void CGexField::BuildOutlineVertices(std::vector<ST_VERTEX>& all, std::vector<ST_VERTEX>& closed) const {
  all.assign(static_cast<std::size_t>(m_nCount) * OUTLINE_VERTICES, ST_VERTEX{});
  closed.clear();
  closed.reserve(static_cast<std::size_t>(m_nClosed + 1) * OUTLINE_VERTICES);
  ST_VERTEX outline[OUTLINE_VERTICES];
  for (int i = 0; i < m_nCount; ++i) {
    const ST_GEX_CELL& cell = m_pCells[i];
    MakeOutline(cell.x, cell.z, COLOUR_ALL, &all[static_cast<std::size_t>(i) * OUTLINE_VERTICES]);
    if (cell.bFree) continue;
    MakeOutline(cell.x, cell.z, COLOUR_CLOSED, outline);
    closed.insert(closed.end(), outline, outline + OUTLINE_VERTICES);
  }
  // Appended last so that it is drawn over the outlines before it, even if the centre cell is
  // itself closed.
  if (m_nCount > 0) {
    const ST_GEX_CELL& centre = m_pCells[GetCentreIndex()];
    MakeOutline(centre.x, centre.z, COLOUR_CENTRE, outline);
    closed.insert(closed.end(), outline, outline + OUTLINE_VERTICES);
  }
}

// The caller owns the returned buffer. Empty input, a missing device or a failed call gives null,
// which Init turns into a line count of 0. The managed pool lets the buffer survive a device
// reset.
IDirect3DVertexBuffer9* CGexField::Upload(const std::vector<ST_VERTEX>& vertices) {
  if (vertices.empty()) return nullptr;
  const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(ST_VERTEX));
  IDirect3DVertexBuffer9* buffer = nullptr;
  const HRESULT hr = g_pD3DDevice != nullptr ? g_pD3DDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, GEX_FVF,
                                                                                 D3DPOOL_MANAGED, &buffer, nullptr)
                                             : D3DERR_INVALIDCALL;
  CheckD3DResult(hr, "GexField", 0);
  if (FAILED(hr) || buffer == nullptr) return nullptr;
  void* data = nullptr;
  const HRESULT lock = buffer->Lock(0, 0, &data, 0);
  CheckD3DResult(lock, "GexField", 0);
  if (FAILED(lock) || data == nullptr) {
    buffer->Release();
    return nullptr;
  }
  std::copy(vertices.begin(), vertices.end(), static_cast<ST_VERTEX*>(data));
  buffer->Unlock();
  return buffer;
}

void CGexField::FreeBuffers() {
  if (m_pAllBuffer != nullptr) m_pAllBuffer->Release();
  if (m_pClosedBuffer != nullptr) m_pClosedBuffer->Release();
  m_pAllBuffer = m_pClosedBuffer = nullptr;
  m_nAllLines = m_nClosedLines = 0;
}

void CGexField::DrawBuffer(IDirect3DVertexBuffer9* buffer, UINT lines) {
  if (buffer == nullptr || lines == 0) return;
  g_pD3DDevice->SetFVF(GEX_FVF);
  g_pD3DDevice->SetStreamSource(0, buffer, 0, sizeof(ST_VERTEX));
  g_pD3DDevice->DrawPrimitive(D3DPT_LINELIST, 0, lines);
}

void CGexField::Render() {
  if (!m_bGridShown || m_pEffect == nullptr || g_pD3DDevice == nullptr) return;
  // The outlines already hold world positions, so the world matrix must be identity.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
  DWORD previousFormat = 0;
  g_pD3DDevice->GetFVF(&previousFormat);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    DrawBuffer(m_pAllBuffer, m_nAllLines);
    DrawBuffer(m_pClosedBuffer, m_nClosedLines);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
  g_pD3DDevice->SetFVF(previousFormat);
}

void CGexField::Show() { m_bGridShown = true; }
void CGexField::Hide() { m_bGridShown = false; }
bool CGexField::ToggleVisible() { return m_bGridShown = !m_bGridShown; }
