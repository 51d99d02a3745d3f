/*
 * Follows each inherited setter with a conversion of the axes it changed, so that m_vPosition800
 * and m_vSize800 mirror the pixel values. The world matrix is still built by the base class from
 * the pixel values, and SetWorldTransform selects the camera mode that goes with them. The centred
 * forms need no override, since they work through the virtual setters and so update the copies as
 * well.
 */
#include "render/RenderObject2DRes.h"

#include "core/Config.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/VirtualScreen.h"

CRenderObject2DRes::CRenderObject2DRes() : CRenderObject2D(std::string(), nullptr) {
  // The base constructor sets its defaults without calling the setters, so the copies are first
  // filled here. The default width of 1 pixel becomes 0.5 units on a screen 1600 wide.
  SyncPositionX();
  SyncPositionY();
  SyncSizeX();
  SyncSizeY();
}

float CRenderObject2DRes::ToUnitsX(float pixels) {
  // On a screen 1600 wide the scale is 2, so pixel 300 becomes 150. The test also keeps a zero
  // width out of the division.
  return g_fScreenWidth > 0.0f ? pixels / (g_fScreenWidth / VIRTUAL_SCREEN_WIDTH) : pixels;
}

float CRenderObject2DRes::ToUnitsY(float pixels) {
  return g_fScreenHeight > 0.0f ? pixels / (g_fScreenHeight / VIRTUAL_SCREEN_HEIGHT) : pixels;
}

void CRenderObject2DRes::SetPosition(float x, float y) {
  // The base call comes first because the conversion reads the stored position.
  CRenderObject2D::SetPosition(x, y);
  SyncPositionX();
  SyncPositionY();
}
void CRenderObject2DRes::SetPositionV(const D3DXVECTOR2& p) {
  CRenderObject2D::SetPositionV(p);
  SyncPositionX();
  SyncPositionY();
}
void CRenderObject2DRes::SetPositionX(float x) {
  CRenderObject2D::SetPositionX(x);
  SyncPositionX();
}
void CRenderObject2DRes::SetPositionY(float y) {
  CRenderObject2D::SetPositionY(y);
  SyncPositionY();
}
void CRenderObject2DRes::Move(float dx, float dy) {
  // The resulting position is converted, not the step, so the copy cannot drift from the pixel
  // value over many moves.
  CRenderObject2D::Move(dx, dy);
  SyncPositionX();
  SyncPositionY();
}
void CRenderObject2DRes::MoveV(const D3DXVECTOR2& d) {
  CRenderObject2D::MoveV(d);
  SyncPositionX();
  SyncPositionY();
}
void CRenderObject2DRes::MoveX(float dx) {
  CRenderObject2D::MoveX(dx);
  SyncPositionX();
}
void CRenderObject2DRes::MoveY(float dy) {
  CRenderObject2D::MoveY(dy);
  SyncPositionY();
}
void CRenderObject2DRes::SetSize(float w, float h) {
  CRenderObject2D::SetSize(w, h);
  SyncSizeX();
  SyncSizeY();
}
void CRenderObject2DRes::SetSizeV(const D3DXVECTOR2& s) {
  CRenderObject2D::SetSizeV(s);
  SyncSizeX();
  SyncSizeY();
}
void CRenderObject2DRes::SetWidth(float w) {
  CRenderObject2D::SetWidth(w);
  SyncSizeX();
}
void CRenderObject2DRes::SetHeight(float h) {
  CRenderObject2D::SetHeight(h);
  SyncSizeY();
}
void CRenderObject2DRes::Grow(float dw, float dh) {
  CRenderObject2D::Grow(dw, dh);
  SyncSizeX();
  SyncSizeY();
}
void CRenderObject2DRes::GrowV(const D3DXVECTOR2& d) {
  CRenderObject2D::GrowV(d);
  SyncSizeX();
  SyncSizeY();
}
void CRenderObject2DRes::GrowWidth(float dw) {
  CRenderObject2D::GrowWidth(dw);
  SyncSizeX();
}
void CRenderObject2DRes::GrowHeight(float dh) {
  CRenderObject2D::GrowHeight(dh);
  SyncSizeY();
}

// Hides the base method, which is not virtual: a call through a CRenderObject2D pointer would
// select the 800 x 600 mode instead.
void CRenderObject2DRes::SetWorldTransform() {
  s_pCamera->Apply2DRes();
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTransform(D3DTS_WORLD, &m_mWorld);
}
