// CEngine: the device's creation, its reset after a loss, the gamma ramp and screenshots.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/GlobalTimer.h"
#include "core/ProcessGlobals.h"
#include "core/SafeFile.h"
#include "engine/Engine.h"
#include "mesh/MO3DManager.h"
#include "mesh/ParticleSystem.h"
#include "mesh/SkeletonMO3DManager.h"
#include "platform/D3DX9Tex.h"
#include "platform/DxErr.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/Checkers.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/TextureManager.h"
#include "script/ReadRenderInfo.h"
#include "terrain/Sun.h"
#include "terrain/TimeManager.h"
#include "world/WorldLevel.h"
#include "core/Scene.h"

D3DPRESENT_PARAMETERS CEngine::BuildPresentParameters(bool fullScreen, UINT width, UINT height) const {
  D3DPRESENT_PARAMETERS p{};
  // Windowed, a size of 0 takes the window's.
  p.BackBufferWidth = fullScreen ? width : 0;
  p.BackBufferHeight = fullScreen ? height : 0;
  p.BackBufferFormat = static_cast<D3DFORMAT>(m_pConfig->m_dwBackBufferFormat);
  p.BackBufferCount = 1;
  p.MultiSampleType = D3DMULTISAMPLE_NONE;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = g_hWnd;
  p.Windowed = fullScreen ? FALSE : TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = static_cast<D3DFORMAT>(m_pConfig->m_dwDepthFormat);
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  p.FullScreen_RefreshRateInHz = 0;
  p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return p;
}

void CEngine::CreateDevice() {
  m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (m_pD3D == nullptr) throw CGameException("ERROR: Ошибка при создании Direct3D", "Engine", 831);

  // Hardware with mixed vertex processing, hardware with software vertex processing, then
  // the reference device: the first that can be made.
  static constexpr struct {
    D3DDEVTYPE type;
    DWORD flags;
  } TRIES[] = {
      {D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING},
      {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
  };
  const bool fullScreen = m_pConfig->m_bFullScreen != 0;
  HRESULT hr = D3DERR_NOTAVAILABLE;
  for (const auto& attempt : TRIES) {
    D3DPRESENT_PARAMETERS parameters = BuildPresentParameters(fullScreen, m_pConfig->m_nWidth, m_pConfig->m_nHeight);
    hr = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, attempt.type, g_hWnd, attempt.flags, &parameters, &g_pD3DDevice);
    if (SUCCEEDED(hr)) return;
  }
  throw CGameException(std::string("ERROR: Ошибка при создании D3DDevice: ") + DXGetErrorString9(hr), "Engine", 920);
}

void CEngine::RunDefaultEffect() {
  if (m_pDefaultEffect == nullptr) return;
  UINT passes = 0;
  m_pDefaultEffect->Begin(&passes, 1);
  m_pDefaultEffect->BeginPass(0);
  m_pDefaultEffect->EndPass();
  m_pDefaultEffect->End();
}

void CEngine::ApplyLights() {
  if (m_pRenderInfo == nullptr) return;
  // Each channel times 255, truncated; kept to a byte so that a value above 1 cannot spill
  // into the next channel.
  const auto channel = [](float value) { return static_cast<unsigned>(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
  const float* ambient = m_pRenderInfo->m_fAmbient;
  g_pD3DDevice->SetRenderState(D3DRS_AMBIENT,
                               D3DCOLOR_ARGB(channel(ambient[3]), channel(ambient[0]), channel(ambient[1]), channel(ambient[2])));
  const std::vector<ST_LIGHT_INFO>& lights = m_pRenderInfo->m_Lights;
  for (std::size_t i = 0; i < lights.size(); ++i) {
    g_pD3DDevice->SetLight(static_cast<DWORD>(i), &lights[i].m_Light);
    g_pD3DDevice->LightEnable(static_cast<DWORD>(i), lights[i].m_bEnabled ? TRUE : FALSE);
  }
}

void CEngine::DrawBackdrop(CScene* scene) {
  CBackBufferTexture* backdrop = CBackBufferTexture::m_instance;
  if (backdrop == nullptr) return;
  const float elapsed = m_pTimer->Tick();
  CCheckers overlay;
  backdrop->BeginScene();
  scene->Update(elapsed);
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, m_dwClearColor, 1.0f, 0);
  if (m_pCamera != nullptr) m_pCamera->ResetMode();
  scene->Render();
  overlay.Render();
  backdrop->EndScene();
}

bool CEngine::ResetDevice() {
  if (m_pCamera != nullptr) m_pCamera->ResetMode();
  SetActiveWindow(g_hWnd);
  const bool fullScreen = m_pConfig->m_bFullScreen != 0;

  // Everything lets go of the device: the scenes (the world level also while a screen is
  // over it). The forest joins once it exists.
  CBackBufferTexture* backdrop = CBackBufferTexture::m_instance;
  CWorldLevel* level = GetWorldLevel();
  if (m_pCurrentScene != nullptr) m_pCurrentScene->OnLostDevice();
  if (level != nullptr && level != m_pCurrentScene) level->OnLostDevice();
  if (m_pPrevScene != nullptr && m_pPrevScene != level) m_pPrevScene->OnLostDevice();
  if (CMO3DManager::m_instance != nullptr) CMO3DManager::m_instance->OnLostDevice();
  if (NSkinAnimation::CSkeletonMO3DManager::m_instance != nullptr) {
    NSkinAnimation::CSkeletonMO3DManager::m_instance->OnLostDevice();
  }
  NParticleSystem::CParticleSystem::OnLostDeviceShared();
  if (EffectManager::Instance() != nullptr) EffectManager::Instance()->OnLostDevice();
  if (CManager<CTextureNode>::m_instance != nullptr) CManager<CTextureNode>::m_instance->OnLostDevice();
  if (backdrop != nullptr) backdrop->OnLostDevice();
  // The sun lives as long as the time of day, which may outlast the scene that shows it.
  if (CSun* sun = CSingleton<CSun>::m_instance) sun->OnLostDevice();
  DropEditorLinkLine();
  DialogResourcesLost();

  D3DPRESENT_PARAMETERS parameters = BuildPresentParameters(fullScreen, m_pConfig->m_nWidth, m_pConfig->m_nHeight);
  g_pD3DDevice->TestCooperativeLevel();
  SetActiveWindow(g_hWnd);
  ShowWindow(g_hWnd, SW_SHOW);
  const HRESULT hr = g_pD3DDevice->Reset(&parameters);
  if (FAILED(hr)) {
    throw CGameException(std::string("ERROR: Ошибка при ресете D3DDevice: ") + DXGetErrorString9(hr), "Engine", 1875);
  }
  if (!fullScreen) {
    MoveWindow(g_hWnd, m_pConfig->m_nWindowX, m_pConfig->m_nWindowY, static_cast<int>(m_pConfig->m_nWidth),
               static_cast<int>(m_pConfig->m_nHeight), FALSE);
  }
  RunDefaultEffect();
  ApplyLights();

  // Everything takes the device again (the time of day and the forest join once they exist).
  if (CMO3DManager::m_instance != nullptr) CMO3DManager::m_instance->OnResetDevice();
  if (NSkinAnimation::CSkeletonMO3DManager::m_instance != nullptr) {
    NSkinAnimation::CSkeletonMO3DManager::m_instance->OnResetDevice();
  }
  NParticleSystem::CParticleSystem::OnResetDeviceShared();
  if (CManager<CTextureNode>::m_instance != nullptr) CManager<CTextureNode>::m_instance->OnResetDevice();
  if (backdrop != nullptr) backdrop->OnResetDevice();
  if (EffectManager::Instance() != nullptr) EffectManager::Instance()->OnResetDevice();
  if (CSun* sun = CSingleton<CSun>::m_instance) sun->OnResetDevice();
  MakeEditorLinkLine();
  DialogResourcesReset();
  // The reset put the default lights back: the time of day sets its keyframe again, lights
  // and textures included.
  if (nTime::TimeManager* time = CSingleton<nTime::TimeManager>::m_instance) {
    time->ForgetKeyframe();
    time->SyncWithClock();
  }

  // The backdrop: the reset emptied the back-buffer texture, which the screens shown over
  // the previous scene use as their background, so that scene is drawn into it again under
  // the checkers: the world level, when one exists under the current scene, seen by the
  // camera it kept; otherwise the previous scene.
  if (level != nullptr && level != m_pCurrentScene) {
    level->OnResetDevice();
    ST_CAMERA_STATE saved;
    if (m_pCamera != nullptr) {
      m_pCamera->GetState(saved);
      m_pCamera->SetState(level->m_CameraState);
      m_pCamera->m_bNeedTgHeight = true;
    }
    DrawBackdrop(level);
    if (m_pCamera != nullptr) m_pCamera->SetState(saved);
    if (m_pPrevScene != nullptr && m_pPrevScene != level) m_pPrevScene->OnResetDevice();
  } else if (m_pPrevScene != nullptr) {
    m_pPrevScene->OnResetDevice();
    DrawBackdrop(m_pPrevScene);
  }
  if (m_pCurrentScene != nullptr) m_pCurrentScene->OnResetDevice();

  m_dGamma = m_pConfig->m_dGamma;
  ApplyGamma();
  SetActiveWindow(g_hWnd);
  WriteWindowModeToScripts();
  return true;
}

void CEngine::ApplyGamma() {
  if (g_pD3DDevice == nullptr) return;
  g_pD3DDevice->SetRenderState(D3DRS_SRGBWRITEENABLE, TRUE);
  D3DGAMMARAMP ramp{};
  for (int i = 0; i < 256; ++i) {
    const double v = std::pow(i / 256.0, m_dGamma) * 65536.0;
    // Clamped before the conversion: an exponent of 0 or below gives 1 or infinity at 0.
    const auto level = static_cast<WORD>(std::clamp(v, 0.0, 65535.0));
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = level;
  }
  g_pD3DDevice->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
  g_pD3DDevice->SetRenderState(D3DRS_SRGBWRITEENABLE, FALSE);
}

void CEngine::TakeScreenshot() {
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(g_pD3DDevice->GetRenderTarget(0, &surface)) || surface == nullptr) return;
  ID3DXBuffer* picture = nullptr;
  const HRESULT encoded = D3DXSaveSurfaceToFileInMemory(&picture, D3DXIFF_JPG, surface, nullptr, nullptr);
  surface->Release();
  if (FAILED(encoded) || picture == nullptr) return;
  const std::string_view bytes(static_cast<const char*>(picture->GetBufferPointer()), picture->GetBufferSize());
  const std::string directory = m_pConfig->m_sExeDir + "ScreenShots/";
  // Made when missing, so that the first Print Screen is not lost.
  CreateDirectory(directory.c_str());
  // The first free number: each name is created only when nothing stands there, so a file,
  // a link or a pipe under a name is skipped, never followed, overwritten or waited on.
  for (unsigned n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "ScreenShot%03u.jpg", n);
    const std::string path = directory + name;
    const int fd = CreateNewFile(path);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd >= 0) {
      const bool written = WriteAllBytes(fd, bytes);
      if (::close(fd) != 0 || !written) ::unlink(path.c_str());
    }
    break;
  }
  picture->Release();
}
