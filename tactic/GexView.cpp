#include "tactic/GexView.h"

#include <algorithm>
#include <cstdint>

#include "render/Camera.h"
#include "render/Effect.h"
#include "render/GroundPlane.h"
#include "render/RenderDevice.h"

namespace {

// A tile spans the hexagon: across its corners (2 x the circumradius) and across its flats.
constexpr float TILE_WIDTH = 2.0f * GexView::HEX_APOTHEM * 1.1547f;
constexpr float TILE_DEPTH = 2.0f * GexView::HEX_APOTHEM;
constexpr int TILE_POINTS = 4;

}  // namespace

GexView::GexView(unsigned tiles, const std::string& effect, bool /*unused*/) {
  if (!effect.empty()) LoadEffect(effect, false);
  m_Tiles.reserve(tiles);
  for (unsigned i = 0; i < tiles; ++i) AddTile();
  m_nCount = 0;
  m_bEnabled = true;
}

GexView::~GexView() noexcept(false) {
  // The tiles borrow the view's effect: they go before it.
  m_Tiles.clear();
}

void GexView::AddTile() {
  auto tile = std::make_unique<CGroundPlane>();
  tile->Build(m_pEffect, TILE_POINTS, TILE_POINTS, true);
  tile->SetScale(D3DXVECTOR3(TILE_WIDTH, 1.0f, TILE_DEPTH));
  m_Tiles.push_back(std::move(tile));
}

GexView::CellCentre GexView::FieldCentres(std::size_t* count) {
  CGexField* field = CSingleton<CGexField>::m_instance;
  if (field == nullptr) {
    *count = 0;
    return CellCentre();
  }
  *count = std::min(*count, static_cast<std::size_t>(field->GetCellCount()));
  return [field](std::size_t i) {
    const ST_GEX_CELL& cell = field->GetCell(static_cast<int>(i));
    return D3DXVECTOR2(cell.x, cell.z);
  };
}

void GexView::SetCells(const std::uint8_t* flags) {
  std::size_t count = SIZE_MAX;
  const CellCentre centreOf = FieldCentres(&count);
  SetCells(flags, count, centreOf);
}

void GexView::SetCells(const bool* flags, std::size_t count) {
  const CellCentre centreOf = FieldCentres(&count);
  if (flags == nullptr) count = 0;
  ShowCells(count, [flags](std::size_t i) { return flags[i]; }, centreOf);
}

void GexView::SetCells(const std::uint8_t* flags, std::size_t cellCount, const CellCentre& centreOf) {
  if (flags == nullptr) cellCount = 0;
  ShowCells(cellCount, [flags](std::size_t i) { return flags[i] != 0; }, centreOf);
}

void GexView::ShowCells(std::size_t count, const std::function<bool(std::size_t)>& flagged,
                        const CellCentre& centreOf) {
  m_nCount = 0;
  if (!centreOf) return;
  for (std::size_t i = 0; i < count; ++i) {
    if (!flagged(i)) continue;
    // More cells than tiles: the pool grows rather than writing past its end.
    if (m_nCount == m_Tiles.size()) AddTile();
    const D3DXVECTOR2 centre = centreOf(i);
    m_Tiles[m_nCount]->SetPositionXZ(centre.x, centre.y);
    ++m_nCount;
  }
}

void GexView::Update(float elapsedMs) {
  if (!m_bEnabled) return;
  for (unsigned i = 0; i < m_nCount; ++i) m_Tiles[i]->Update(elapsedMs);
}

void GexView::Render() {
  if (!m_bEnabled || !IsVisible() || m_nCount == 0 || m_pEffect == nullptr || g_pD3DDevice == nullptr) return;
  s_pCamera->Apply3D();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
  g_pD3DDevice->SetFVF(CGroundPlane::VERTEX_FORMAT);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    for (unsigned i = 0; i < m_nCount; ++i) DrawGroundPlaneGeometry(m_Tiles[i].get());
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void GexView::Hide() { m_nCount = 0; }
