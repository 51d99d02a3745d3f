#include "tactic/GexField.h"

#include "tactic/BarrierParser.h"

CGexField::CGexField() : CRenderObject("GexField") {}
CGexField::~CGexField() noexcept(false) {}
void CGexField::Init(float, float, float, float) {}
void CGexField::InitCells(float, float, float, float, const std::vector<ST_BARRIER_PAIR>&) {}
void CGexField::Render() {}
void CGexField::Show() { m_bGridShown = true; }
void CGexField::Hide() { m_bGridShown = false; }
bool CGexField::ToggleVisible() { return m_bGridShown = !m_bGridShown; }
int CGexField::GetCellIndex(float, float) const { return -1; }
ST_GEX_CELL* CGexField::GetCell(float, float) { return nullptr; }
bool CGexField::CloseCell(int, int) { return false; }
void CGexField::MakeOutline(float, float, DWORD, ST_VERTEX*) const {}
void CGexField::BuildOutlineVertices(std::vector<ST_VERTEX>&, std::vector<ST_VERTEX>&) const {}
void CGexField::FreeBuffers() {}
void CGexField::Publish() {}
IDirect3DVertexBuffer9* CGexField::Upload(const std::vector<ST_VERTEX>&) { return nullptr; }
void CGexField::DrawBuffer(IDirect3DVertexBuffer9*, UINT) {}
