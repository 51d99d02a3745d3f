// CEngine: its side of saved games. The saved-game driver (script/Serializator) sits below
// the renderer and the scenes; what it needs from them it asks the engine's script host
// (engine/EngineScriptHost.h, installed with the other hosts). Here: the thumbnail drawn from
// the current scene, and the emergency save that the engine's core host
// (engine/EngineCoreHost.h) gives the exception filter.
#include <string>

#include "core/Config.h"
#include "engine/Engine.h"
#include "engine/EngineHosts.h"
#include "engine/EngineScriptHost.h"
#include "platform/D3DX9Core.h"
#include "platform/D3DX9Tex.h"
#include "render/RenderDevice.h"
#include "script/Serializator.h"

namespace {

// A game to save exists only while the world level does.
bool HasWorldLevel() { return CEngine::GetWorldLevel() != nullptr; }

template <class T>
void ReleaseCom(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

}  // namespace

const std::string& CEngine::GetAttackingArmyName() { return CEngineHosts::GetScriptHost().GetAttackingArmyName(); }

void CEngine::EmergencySaveGame() {
  Serializator* serializator = Serializator::Instance();
  if (CSingleton<CEngine>::m_instance == nullptr || serializator == nullptr || !HasWorldLevel()) return;
  // Runs while the game is failing: a save that fails too is given up.
  try {
    serializator->Save("g_log");
  } catch (...) {
  }
}

bool CEngine::RenderSaveThumbnail(int width, int height, std::string* jpeg) {
  if (g_pD3DDevice == nullptr || width <= 0 || height <= 0 || jpeg == nullptr) return false;
  const UINT w = static_cast<UINT>(width);
  const UINT h = static_cast<UINT>(height);
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* surface = nullptr;
  ID3DXRenderToSurface* target = nullptr;
  ID3DXBuffer* file = nullptr;
  const auto depthFormat = static_cast<D3DFORMAT>(m_pConfig->m_dwDepthFormat);
  bool ok = SUCCEEDED(g_pD3DDevice->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                  &texture, nullptr)) &&
            SUCCEEDED(texture->GetSurfaceLevel(0, &surface)) &&
            SUCCEEDED(D3DXCreateRenderToSurface(g_pD3DDevice, w, h, D3DFMT_X8R8G8B8, TRUE, depthFormat, &target)) &&
            SUCCEEDED(target->BeginScene(surface, nullptr));
  if (ok) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, m_dwClearColor, 1.0f, 0);
    try {
      RenderCurrentScene();
    } catch (...) {
      target->EndScene(D3DX_FILTER_NONE);
      ReleaseCom(target);
      ReleaseCom(surface);
      ReleaseCom(texture);
      throw;
    }
    ok = SUCCEEDED(target->EndScene(D3DX_FILTER_NONE)) &&
         SUCCEEDED(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_JPG, surface, nullptr, nullptr)) && file != nullptr;
  }
  if (ok) jpeg->assign(static_cast<const char*>(file->GetBufferPointer()), file->GetBufferSize());
  ReleaseCom(file);
  ReleaseCom(target);
  ReleaseCom(surface);
  ReleaseCom(texture);
  return ok;
}
