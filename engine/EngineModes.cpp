// CEngine: switching the window mode, the lighter reset into a given mode, the default
// device state, the product logo, and mouse messages made from the input's buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/Input.h"
#include "core/ProcessGlobals.h"
#include "core/Scene.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "mesh/MO3DManager.h"
#include "mesh/ParticleSystem.h"
#include "mesh/SkeletonMO3DManager.h"
#include "platform/DIKeyCodes.h"
#include "platform/DxErr.h"
#include "platform/Window.h"
#include "render/BackBufferTexture.h"
#include "render/EffectManager.h"
#include "render/PlayVideoClip.h"
#include "render/RenderDevice.h"
#include "render/TextureManager.h"

void CEngine::ToggleFullScreen() {
  m_pConfig->m_bFullScreen = m_pConfig->m_bFullScreen != 0 ? 0 : 1;
  ResetDevice();
}

void CEngine::ResetDeviceWithMode(UINT width, UINT height, bool fullScreen) {
  // Effects, textures and meshes let go of the device. The back-buffer texture, the shared
  // particle buffers and the skinned meshes hold device resources too: the device refuses a
  // reset while any of them lives, so they go and come back with the rest.
  EffectManager* effects = EffectManager::Instance();
  CManager<CTextureNode>* textures = CManager<CTextureNode>::m_instance;
  CMO3DManager* meshes = CMO3DManager::m_instance;
  NSkinAnimation::CSkeletonMO3DManager* skins = NSkinAnimation::CSkeletonMO3DManager::m_instance;
  CBackBufferTexture* backdrop = CBackBufferTexture::m_instance;
  if (effects != nullptr) effects->OnLostDevice();
  if (textures != nullptr) textures->OnLostDevice();
  if (meshes != nullptr) meshes->OnLostDevice();
  if (skins != nullptr) skins->OnLostDevice();
  NParticleSystem::CParticleSystem::OnLostDeviceShared();
  if (backdrop != nullptr) backdrop->OnLostDevice();

  D3DPRESENT_PARAMETERS parameters = BuildPresentParameters(fullScreen, width, height);
  // A failed reset is reported, not passed over: the device would stay lost.
  const HRESULT hr = g_pD3DDevice->Reset(&parameters);
  if (FAILED(hr)) {
    throw CGameException(std::string("ERROR: Ошибка при ресете D3DDevice: ") + DXGetErrorString9(hr), "Engine",
                         1875);
  }
  if (!fullScreen) {
    MoveWindow(g_hWnd, m_pConfig->m_nWindowX, m_pConfig->m_nWindowY, static_cast<int>(m_pConfig->m_nWidth),
               static_cast<int>(m_pConfig->m_nHeight), FALSE);
  }
  RunDefaultEffect();

  // The back-buffer texture is remade through the texture cache: after it.
  if (meshes != nullptr) meshes->OnResetDevice();
  if (skins != nullptr) skins->OnResetDevice();
  NParticleSystem::CParticleSystem::OnResetDeviceShared();
  if (textures != nullptr) textures->OnResetDevice();
  if (backdrop != nullptr) backdrop->OnResetDevice();
  if (effects != nullptr) effects->OnResetDevice();
  WriteWindowModeToScripts();
}

void CEngine::RestoreRenderStates() {
  RunDefaultEffect();
  // The time of day of the current continent is loaded again here once the world's clock
  // exists.
}

void CEngine::PlayStartLogo() { PlayVideoClip("ProductLogo.bik", m_pConfig->m_nWidth, m_pConfig->m_nHeight); }

void CEngine::SynthesizeMouseMessages() {
  if (m_pCurrentScene == nullptr || m_pInput == nullptr) return;
  // The cursor's position packed as a mouse message carries it: y high, x low.
  LPARAM position = 0;
  if (m_pCursor != nullptr) {
    const auto x = static_cast<std::uint32_t>(static_cast<int>(m_pCursor->m_vPosition.x)) & 0xFFFFu;
    const auto y = static_cast<std::uint32_t>(static_cast<int>(m_pCursor->m_vPosition.y)) & 0xFFFFu;
    position = static_cast<LPARAM>((y << 16) | x);
  }
  const auto held = [this](int key) { return (m_pInput->m_KeyState[key] & 0x80) != 0; };
  WPARAM flags = 0;
  if (m_pInput->m_bLeftDown) flags |= MK_LBUTTON;
  if (m_pInput->m_bRightDown) flags |= MK_RBUTTON;
  if (m_pInput->m_bMiddleDown) flags |= MK_MBUTTON;
  if (held(DIK_LSHIFT) || held(DIK_RSHIFT)) flags |= MK_SHIFT;
  if (held(DIK_LCONTROL) || held(DIK_RCONTROL)) flags |= MK_CONTROL;

  if (m_pInput->IsMouseMoved()) m_pCurrentScene->MsgProc(g_hWnd, WM_MOUSEMOVE, flags, position);
  // In the order of NInput::E_BC_TYPE.
  static constexpr UINT MESSAGES[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN,
                                      WM_RBUTTONUP,   WM_MBUTTONDOWN, WM_MBUTTONUP};
  // The scene may switch, or clear the input, while it handles one: the current scene and
  // the count are read again for every event.
  for (std::size_t i = 0; i < m_pInput->m_Buttons.GetCount() && m_pCurrentScene != nullptr; ++i) {
    NInput::E_BC_TYPE& button = m_pInput->m_Buttons[i];
    if (button >= NInput::BC_NONE) continue;
    if (m_pCurrentScene->MsgProc(g_hWnd, MESSAGES[button], flags, position)) button = NInput::BC_NONE;
  }
}
