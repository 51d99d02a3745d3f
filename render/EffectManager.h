#pragma once
// Hands effects out in two kinds: one shared effect per name, reference counted, whose
// parameters nobody may set (matrices excepted), and private copies, one per owner, whose
// parameters the owner sets freely. The engine creates the manager at start-up and calls
// OnLostDevice and OnResetDevice around a device reset.
#include <list>
#include <string>
#include <unordered_map>

#include "core/Singleton.h"
#include "render/Effect.h"

class EffectManager : public Singleton<EffectManager> {
 public:
  // A private effect: deleted by its Release.
  class _ChangableEffect : public CEffect {
   public:
    explicit _ChangableEffect(const std::string& name) : CEffect(name) {}
    CEffect* Clone() override;
    void Release() override { delete this; }
    void AddRef() override {}
  };

  // A shared effect: Release gives back one reference; the manager deletes it at 0. Its
  // parameters other than matrices cannot be set.
  class _NonChangableEffect : public CEffect {
   public:
    explicit _NonChangableEffect(const std::string& name) : CEffect(name) {}
    CEffect* Clone() override;
    void AddRef() override { ++m_nRefs; }
    void Release() override;
    void SetTexture(const std::string& parameter, CTexture* texture) override;
    void SetInt(D3DXHANDLE parameter, int value) override;
    void SetFloat(D3DXHANDLE parameter, float value) override;
    void SetString(D3DXHANDLE parameter, const char* value) override;
    void SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value) override;
    void SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) override;
    // Setting a matrix by a name held in a string is refused; SetMatrix by handle (or by a
    // name as text) stays allowed.
    using CEffect::SetMatrix;
    virtual void SetMatrix(const std::string& parameter, const D3DXMATRIX* value);

    int GetRefCount() const { return m_nRefs; }

   private:
    [[noreturn]] void Refuse(const char* operation, int line) const;

    int m_nRefs = 0;
  };

  // Becomes the instance. The destructor forgets the effects without deleting them.
  EffectManager() { m_instance = this; }
  ~EffectManager() noexcept(false) override {
    if (m_instance == this) m_instance = nullptr;
  }

  CEffect* CreateChangable(const std::string& name);
  // The shared effect of the name with one more reference, created on the first request.
  CEffect* GetShared(const std::string& name);
  // Deletes the shared effect of the name; a name not loaded throws.
  void Release(const std::string& name);

  // Private effects in list order, then shared ones in map order.
  void OnLostDevice();
  void OnResetDevice();

  // Called by every effect's destructor: a private effect leaves the list.
  void ForgetChangable(CEffect* effect) { m_Changable.remove(effect); }

  std::size_t GetSharedCount() const { return m_Shared.size(); }
  std::size_t GetChangableCount() const { return m_Changable.size(); }

 private:
  std::unordered_map<std::string, _NonChangableEffect*> m_Shared;
  std::list<CEffect*> m_Changable;
};
