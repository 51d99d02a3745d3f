#pragma once
// One effect of the archives: an ID3DXEffect made from "<name>.ef" (else "<name>.fx"), the
// textures that the file names itself, and every texture bound to it, so that animated
// textures are bound again when their frame changes and every binding survives a device
// reset. Results of the effect calls pass through CheckD3DResult. A texture declared as
// "texture tX" together with a string parameter "sX" holding a file name is loaded and
// owned by the effect. The two kinds (private and shared) are EffectManager's.
#include <string>

#include "core/SimpleStack.h"
#include "platform/D3DX9Effect.h"
#include "platform/D3DX9Math.h"

class CTexture;

class CEffect {
 public:
  static constexpr std::size_t MAX_BINDINGS = 64;

  struct ST_BINDING {
    D3DXHANDLE m_hParameter = nullptr;
    CTexture* m_pTexture = nullptr;
  };

  // Throws CGameException when neither file opens, the effect does not compile (with the
  // compiler's messages) or no technique is valid.
  explicit CEffect(const std::string& name);
  CEffect(const CEffect&) = delete;
  CEffect& operator=(const CEffect&) = delete;

  // An effect of the same kind and name.
  virtual CEffect* Clone() = 0;
  // Binds again every texture whose frame changed; the time is not used.
  virtual void Update(float elapsedMs);
  virtual void RebindChangedTextures();
  // Binds the texture to the parameter and remembers it (one binding per parameter; a
  // binding beyond the 64th is set but not remembered).
  virtual void SetTexture(const std::string& parameter, CTexture* texture);
  // Unbinds the remembered textures (so that their default-pool textures can go), then the
  // effect's own OnLostDevice.
  virtual void OnLostDevice();
  // Sets every remembered binding again, in binding order.
  virtual void OnResetDevice();
  virtual void Begin(UINT* passes, DWORD flags);
  virtual void End();
  virtual void BeginPass(UINT pass);
  virtual void EndPass();
  virtual void CommitChanges();
  virtual void SetTechnique(D3DXHANDLE technique);
  virtual HRESULT GetInt(D3DXHANDLE parameter, int* value);
  virtual HRESULT GetFloat(D3DXHANDLE parameter, float* value);
  virtual void GetString(D3DXHANDLE parameter, const char** value);
  virtual void GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* value);
  virtual void GetVector(D3DXHANDLE parameter, D3DXVECTOR4* value);
  virtual void SetInt(D3DXHANDLE parameter, int value);
  virtual void SetFloat(D3DXHANDLE parameter, float value);
  virtual void SetString(D3DXHANDLE parameter, const char* value);
  virtual void SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* value);
  virtual D3DXHANDLE GetTechniqueByName(const char* name);
  virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name);
  virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic);
  virtual D3DXHANDLE GetParameterElement(D3DXHANDLE parent, UINT index);
  virtual void SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value);
  virtual void SetValue(D3DXHANDLE parameter, const void* data, UINT bytes);
  // A private effect deletes itself; a shared one gives back one reference.
  virtual void Release() = 0;
  virtual void AddRef() = 0;
  // Releases the effect, deletes the textures it loaded itself and leaves the manager's
  // list of private effects.
  virtual ~CEffect() noexcept(false);

  const std::string& GetName() const { return m_sName; }
  std::size_t GetBindingCount() const { return m_nBindings; }
  const ST_BINDING& GetBinding(std::size_t i) const { return m_Bindings[i]; }
  ID3DXEffect** GetD3DXEffectAddress() { return &m_pEffect; }
  ID3DXEffect* GetD3DXEffect() const { return m_pEffect; }
  std::size_t GetOwnTextureCount() const { return m_OwnTextures.GetCount(); }

 protected:
  std::string m_sName;
  ID3DXEffect* m_pEffect = nullptr;
  ST_BINDING m_Bindings[MAX_BINDINGS];
  std::size_t m_nBindings = 0;
  CSimpleStack<CTexture*> m_OwnTextures;

 private:
  // Reads the file, creates the effect, chooses its technique and loads its textures.
  void Create();
  void LoadDeclaredTextures(const char* text);
  // The binding of the parameter, or null.
  ST_BINDING* FindBinding(D3DXHANDLE parameter);
  bool AddBinding(D3DXHANDLE parameter, CTexture* texture);
  void Bind(const ST_BINDING& binding);
  void DeleteOwnTextures();
};
