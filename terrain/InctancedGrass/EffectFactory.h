#pragma once
// One effect of the grass tufts, loaded straight from the game's file system (not through
// the effect manager): name + ".ef" when that file exists, else name + ".fx". It binds the
// textures it loads to effect parameters and sets the three transforms the tuft shader
// reads ("g_mWorld", "g_mViewProj", "g_mView").
#include <deque>
#include <memory>
#include <string>

#include "platform/D3D9Device.h"
#include "platform/D3DX9Effect.h"
#include "platform/D3DX9Math.h"

class CTexture;

class EffectFactory {
 public:
  explicit EffectFactory(IDirect3DDevice9* device);
  virtual ~EffectFactory() noexcept(false);
  EffectFactory(const EffectFactory&) = delete;
  EffectFactory& operator=(const EffectFactory&) = delete;

  // sets "g_mWorld", "g_mViewProj" and "g_mView" in this order; the first failure is
  // returned (the later ones are still set).
  virtual HRESULT SetMatrices(const D3DXMATRIX* world, const D3DXMATRIX* viewProjection, const D3DXMATRIX* view);

  // Creates the effect from name + ".ef" or, when that file is missing, name + ".fx"; the
  // ".ef" file is probed without the missing-file notice. A failure (no file, or the effect
  // does not compile) throws a CGameException naming the effect with the compiler's
  // messages. An effect loaded before is released.
  HRESULT LoadEffect(const char* name);
  // Loads the texture (owned until the destructor) and sets it as the effect's texture
  // parameterName; the result of setting it.
  HRESULT BindTexture(const char* textureName, const char* parameterName);

  ID3DXEffect* GetD3DEffect() const { return m_pEffect; }
  IDirect3DDevice9* GetDevice() const { return m_pDevice; }
  // The texture last bound; null before.
  CTexture* GetBoundTexture() const { return m_Bindings.empty() ? nullptr : m_Bindings.back().texture.get(); }
  // "BOXINSTANCEARRAY_POSITION", once a texture is bound.
  D3DXHANDLE GetInstanceArrayHandle() const { return m_hInstanceArray; }

 private:
  struct SBinding {
    std::unique_ptr<CTexture> texture;
    std::string parameter;
  };

  void ReleaseEffect();

  std::deque<SBinding> m_Bindings;
  ID3DXEffect* m_pEffect = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
  D3DXHANDLE m_hInstanceArray = nullptr;
};
