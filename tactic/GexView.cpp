#include "tactic/GexView.h"

#include "render/GroundPlane.h"

GexView::GexView(unsigned /*tiles*/, const std::string& /*effect*/, bool /*unused*/) {}
GexView::~GexView() noexcept(false) = default;
void GexView::SetCells(const std::uint8_t* /*flags*/) {}
void GexView::SetCells(const std::uint8_t* /*flags*/, std::size_t /*cellCount*/, const CellCentre& /*centreOf*/) {}
void GexView::Update(float /*elapsedMs*/) {}
void GexView::Render() {}
void GexView::Hide() { m_nCount = 0; }
void GexView::AddTile() {}
