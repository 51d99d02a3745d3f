/*
 * Fills the back-buffer texture, or leaves its content as it is, and shows it through an overlay
 * whose alpha drops with each Step. Both constructors end in CreateOverlay, which needs the
 * texture pointer already set.
 */
#include "world/TrChangeScene.h"

#include <cstdint>

#include "core/Config.h"
#include "core/Scene.h"
#include "render/BackBufferTexture.h"
#include "render/Effect.h"
#include "render/MeshObject2DRes.h"
#include "render/RenderObject.h"
#include "world/TriggersManager.h"

namespace {

constexpr unsigned FADE_STEP = 5;
constexpr unsigned FADE_END = 255;

}  // namespace

TrChangeScene::TrChangeScene(E_PICTURE picture)
    : CTrigger(2), m_pBackBuffer(CSingleton<CBackBufferTexture>::Instance()) {
  if (picture == E_PICTURE::Capture) m_pBackBuffer->CaptureBackBuffer();
  CreateOverlay();
}

TrChangeScene::TrChangeScene(CRenderObject* picture)
    : CTrigger(2), m_pBackBuffer(CSingleton<CBackBufferTexture>::Instance()) {
  m_pBackBuffer->BeginScene();
  try {
    if (picture != nullptr) picture->Render();
  } catch (...) {
    m_pBackBuffer->EndScene();
    throw;
  }
  m_pBackBuffer->EndScene();
  CreateOverlay();
}

// Defined here because freeing the overlay needs the complete CMeshObject2DRes type, which the
// header only declares.
TrChangeScene::~TrChangeScene() noexcept(false) = default;

void TrChangeScene::CreateOverlay() {
  m_pOverlay = std::make_unique<CMeshObject2DRes>();
  m_pOverlay->m_sName = "ChangeScene";
  m_pOverlay->LoadEffect("ChangeScene", true);
  m_pOverlay->GetEffect()->SetTexture("tBackBuffer", m_pBackBuffer->GetTexture());
  m_pOverlay->SetSize(g_fScreenWidth, g_fScreenHeight);
  m_nCounter = 0;
  // Without an owner scene the fade still runs its time, unseen.
  if (CScene* owner = CTriggersManager::GetOwnerScene()) owner->AddObjectNotOwned(m_pOverlay.get());
}

bool TrChangeScene::Step() {
  // The first step gives 5 and alpha 250, the 50th gives 250 and alpha 5, and the 51st reaches 255
  // and ends the trigger.
  m_nCounter += FADE_STEP;
  if (m_nCounter >= FADE_END) {
    delete this;
    return true;
  }
  // The alpha sits in the top byte of the effect's texture factor.
  const std::uint32_t factor = static_cast<std::uint32_t>(FADE_END - m_nCounter) << 24;
  m_pOverlay->GetEffect()->SetInt("dwTransparent", static_cast<int>(factor));
  return false;
}
