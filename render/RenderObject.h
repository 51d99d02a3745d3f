#pragma once
// The base of everything the program draws. An update object that a scene's collector
// updates and renders, with one effect and one texture, each either owned or borrowed, a
// visibility flag and a saved copy of its collector link. Render is left to the subclasses.
//
// Ownership: SetEffect and SetTexture borrow; LoadEffect takes an effect from the effect
// manager and gives it back with the effect's Release; LoadTexture creates a texture and
// deletes it. Replacing an effect or a texture first gives back an owned one.
#include <string>

#include "core/UpdateObject.h"

class CCamera;
class CCollector;
class CEffect;
class CFrustum;
class CTexture;

class CRenderObject : public CUpdateObject {
 public:
  // Refreshes the class-wide camera and frustum pointers (creating both singletons on the
  // first construction); with a collector the object is appended to it.
  explicit CRenderObject(const std::string& name = std::string(), CCollector* collector = nullptr);
  ~CRenderObject() noexcept(false) override;

  // The effect's Update (animated textures re-bound), then the fixed steps.
  void Update(float elapsedMs) override;
  void Render() override = 0;
  void OnLostDevice() override {}
  void OnResetDevice() override {}
  void FixedUpdate() override {}
  void UpdateNow() override { Update(0.0f); }
  // Keeps a copy of the collector link (owned flag, collector, list position) and returns
  // the object; the link itself is unchanged. Reattach puts the copy back and forgets it. An
  // object deleted while lent elsewhere (its link no longer the saved one) leaves both lists.
  CUpdateObject* Detach() override;
  void Reattach() override;
  void AfterFixedUpdates(int /*steps*/) override {}

  virtual void SetEffect(CEffect* effect);
  // A changeable request makes a private copy, otherwise the shared effect of the name.
  virtual void LoadEffect(const std::string& name, bool changeable);
  virtual CEffect* GetEffect() { return m_pEffect; }
  virtual void SetTexture(CTexture* texture);
  virtual CTexture* LoadTexture(const std::string& name, int flags);
  virtual CTexture* GetTexture() { return m_pTexture; }
  virtual float GetUserFloat() { return m_fUserFloat; }
  virtual void SetUserFloat(float value) { m_fUserFloat = value; }
  // Gives back and clears an owned effect; a borrowed effect stays set.
  virtual void ReleaseEffect();
  virtual void Show() { m_bVisible = true; }
  virtual void Hide() { m_bVisible = false; }
  virtual void SetVisible(bool visible) { m_bVisible = visible; }
  virtual bool IsVisible() { return m_bVisible; }
  virtual bool IsDrawable() { return m_bVisible; }
  virtual bool IsHidden() { return !m_bVisible; }
  // Returns the new value.
  virtual bool ToggleVisible() { return m_bVisible = !m_bVisible; }

  // Deletes and clears an owned texture; a borrowed texture stays set.
  void ReleaseTexture();
  // The collector link's owned flag.
  void SetOwned(bool owned) { m_bOwned = owned; }
  bool IsOwned() const { return m_bOwned; }

  // The camera and frustum singletons, fetched by every construction.
  static inline CCamera* s_pCamera = nullptr;
  static inline CFrustum* s_pFrustum = nullptr;

  CEffect* m_pEffect = nullptr;
  bool m_bEffectOwned = false;
  CTexture* m_pTexture = nullptr;
  bool m_bTextureOwned = false;
  bool m_bVisible = true;
  bool m_bSavedOwned = false;
  CCollector* m_pSavedCollector = nullptr;
  UpdateObjectList::iterator m_itSavedNode{};
  float m_fUserFloat = 0.0f;

 private:
  void GiveBackEffect();
  void DeleteOwnedTexture();
};
