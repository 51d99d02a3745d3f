/*
 * Loads a Direct3D effect from the file system and feeds it textures and matrices. LoadEffect has
 * to come first, since BindTexture and SetMatrices return E_FAIL without an effect. A successful
 * BindTexture also looks up the handle of the instance array; the handle belongs to the loaded
 * effect and is dropped with it, so textures must be bound again after another LoadEffect.
 */
#include "terrain/InctancedGrass/EffectFactory.h"

#include "core/FileSystem.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "core/Singleton.h"
#include "render/Texture.h"

namespace {

// Whether the file system holds the file; unlike CGameFile, a missing file raises nothing.
bool GrassEffectFileExists(const std::string& name) {
  CFileSystem* files = CSingleton<CFileSystem>::m_instance;
  return files != nullptr && files->Exists(name);
}

}  // namespace

EffectFactory::EffectFactory(IDirect3DDevice9* device) : m_pDevice(device) {}

// The effect is released first, while the textures set on it are still owned here.
EffectFactory::~EffectFactory() noexcept(false) {
  ReleaseEffect();
  m_Bindings.clear();
}

void EffectFactory::ReleaseEffect() {
  if (m_pEffect != nullptr) m_pEffect->Release();
  m_pEffect = nullptr;
  m_hInstanceArray = nullptr;
}

HRESULT EffectFactory::LoadEffect(const char* name) {
  ReleaseEffect();
  const std::string base = name != nullptr ? name : "";
  const std::string chosen = GrassEffectFileExists(base + ".ef") ? base + ".ef" : base + ".fx";
  CGameFile file(chosen, false);
  std::string messages;
  HRESULT hr = E_FAIL;
  // hr stays E_FAIL when the file is not open or there is no device, so both cases reach the throw
  // below, with no compiler text.
  if (file.IsOpen() && m_pDevice != nullptr) {
    ID3DXBuffer* errors = nullptr;
    hr = D3DXCreateEffect(m_pDevice, file.GetData(), file.GetSize(), nullptr, nullptr, 0, nullptr, &m_pEffect,
                          &errors);
    if (errors != nullptr) {
      // A buffer can come with a success too, so it is released in either case, but its text is
      // kept only for a failure.
      if (FAILED(hr))
        messages.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
      errors->Release();
    }
  }
  if (FAILED(hr) || m_pEffect == nullptr) {
    m_pEffect = nullptr;
    // The buffer may hold a terminating zero.
    while (!messages.empty() && messages.back() == '\0') messages.pop_back();
    THROW_GAME_EXCEPTION("Ошибка при создании эффекта из файла - " + base + ". Описание ошибки: \n" + messages);
  }
  return 0;
}

HRESULT EffectFactory::BindTexture(const char* textureName, const char* parameterName) {
  // The texture is created before the effect is tested, so GetBoundTexture returns it even when
  // this call reports a failure.
  auto texture = std::make_unique<CTexture>(textureName != nullptr ? textureName : "", 0);
  const std::string parameter = parameterName != nullptr ? parameterName : "";
  const HRESULT hr =
      m_pEffect != nullptr ? m_pEffect->SetTexture(parameter.c_str(), texture->GetD3DTexture()) : E_FAIL;
  if (SUCCEEDED(hr)) m_hInstanceArray = m_pEffect->GetParameterByName(nullptr, "BOXINSTANCEARRAY_POSITION");
  // Kept either way: the object owns every texture it made.
  m_Bindings.push_back({std::move(texture), parameter});
  return hr;
}

HRESULT EffectFactory::SetMatrices(const D3DXMATRIX* world, const D3DXMATRIX* viewProjection,
                                   const D3DXMATRIX* view) {
  if (m_pEffect == nullptr) return E_FAIL;
  HRESULT first = D3D_OK;
  const struct {
    const char* name;
    const D3DXMATRIX* matrix;
  } sets[] = {{"g_mWorld", world}, {"g_mViewProj", viewProjection}, {"g_mView", view}};
  for (const auto& set : sets) {
    const HRESULT hr = m_pEffect->SetMatrix(set.name, set.matrix);
    if (FAILED(hr) && SUCCEEDED(first)) first = hr;
  }
  return first;
}
