/*
 * Gives code-built screens their shared parts: a centred layout, a shaded picture of the scene
 * below, a frame counter and the ways out. The backdrop passes through one shared back-buffer
 * texture, so a screen captures the scene below into it when opening, shows it through a picture
 * bound to that texture, and gives the earlier contents back when leaving. Leaving is only a
 * request to the GUI host.
 */
#include "screens/CodeScene.h"

#include "core/Config.h"
#include "core/HostSlot.h"
#include "core/Singleton.h"
#include "gui/CursorTexture.h"
#include "gui/GUIHost.h"
#include "platform/DIKeyCodes.h"
#include "core/Input.h"
#include "render/BackBufferTexture.h"
#include "render/Checkers.h"
#include "render/Effect.h"
#include "render/FPSCounter.h"
#include "render/MeshObject2DRes.h"

CCodeScene::CCodeScene(const std::string& name) : CScene(nullptr) { m_sName = name; }

CCodeScene::~CCodeScene() noexcept(false) = default;

D3DXVECTOR2 CCodeScene::LayoutOrigin() {
  // On a 1024 x 768 screen this gives (112, 84). A screen smaller than the layout gives a negative
  // corner, so the layout overhangs evenly on both sides.
  return D3DXVECTOR2((g_fScreenWidth - LAYOUT_WIDTH) * 0.5f, (g_fScreenHeight - LAYOUT_HEIGHT) * 0.5f);
}

void CCodeScene::CaptureBackdrop(CScene* previous) {
  if (previous == nullptr) return;
  CBackBufferTexture* texture = CSingleton<CBackBufferTexture>::Instance();
  // The scene may show the texture itself: draw into the scratch target, then copy.
  texture->BeginCaptureScene();
  previous->Render();
  // Drawn after the scene and before the capture ends, so the shade becomes part of the picture.
  CCheckers checkers;
  checkers.Render();
  texture->EndCaptureScene();
}

void CCodeScene::CaptureBackdropOver(CScene* previous) {
  // Keeping must precede the capture, which overwrites the shared texture.
  if (previous != nullptr) m_KeptBackdrop.Keep();
  CaptureBackdrop(previous);
}

void CCodeScene::GiveBackBackdrop() { m_KeptBackdrop.PutBack(); }

CMeshObject2DRes* CCodeScene::AddBackdropPicture() {
  auto* picture = new CMeshObject2DRes("BackBuffer");
  AddObject(picture);
  // The private copy lets the texture be bound below without changing other users of "BackBuffer".
  picture->LoadEffect("BackBuffer", true);
  if (picture->GetEffect() != nullptr)
    picture->GetEffect()->SetTexture("tBackBuffer", CSingleton<CBackBufferTexture>::Instance()->GetTexture());
  picture->SetSize(g_fScreenWidth, g_fScreenHeight);
  // Placed at once: a screen may be drawn (captured under another) before its first update.
  picture->UpdateNow();
  return picture;
}

CFPSCounter* CCodeScene::AddFrameCounter(float x, float y, const std::string& colourTexture) {
  auto* counter = new CFPSCounter;
  AddObject(counter);
  counter->Init(x, y, 16.0f, 1.0f, "fCenturyGothic", colourTexture);
  return counter;
}

D3DXVECTOR2 CCodeScene::CentreAtTextureSize(CMeshObject2DRes* picture) {
  // A zero size makes the picture take its texture's size, which is read back on the next line. A
  // 200-wide texture on a 1024-wide screen then starts at x = 412.
  picture->SetSize(0.0f, 0.0f);
  const D3DXVECTOR2 size = picture->m_vSize;
  const D3DXVECTOR2 corner((g_fScreenWidth - size.x) * 0.5f, (g_fScreenHeight - size.y) * 0.5f);
  picture->SetPosition(corner.x, corner.y);
  picture->UpdateNow();
  return corner;
}

CCursorTexture* CCodeScene::NewHeldCursorPicture(const char* name) {
  auto* picture = new CCursorTexture(name);
  // The reference is counted by hand because a plain pointer is returned; without it, the cursor
  // dropping its own reference could free the picture while the caller still uses it.
  ++picture->m_nRefCount;
  return picture;
}

bool CCodeScene::IsEscapePressed(const CInput& input) {
  for (std::size_t i = 0; i < input.m_Keys.GetCount(); ++i)
    if (input.m_Keys[i].key == DIK_ESCAPE && input.m_Keys[i].isDown != 0) return true;
  return false;
}

void CCodeScene::Leave() {
  CSingleton<CInput>::Instance()->Reset();
  CHostSlot<IGUIHost>::Get().Request(E_GUI_ENGINE_REQUEST::NextScene);
}

void CCodeScene::LeaveToMainMenuWithCredits() {
  CSingleton<CInput>::Instance()->Reset();
  CHostSlot<IGUIHost>::Get().Request(E_GUI_ENGINE_REQUEST::MainMenuWithCredits);
}
