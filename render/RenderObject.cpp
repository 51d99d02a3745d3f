/*
 * Holds an effect and a texture, each with a flag that tells whether the object must free it.
 * Replacement and destruction go through the same two helpers, which free what is owned and leave
 * what is borrowed. Detach and Reattach save and restore the collector link, so that an object can
 * sit in another list for a time.
 */
#include "render/RenderObject.h"

#include "core/Collector.h"
#include "core/GameException.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/Frustum.h"
#include "render/Texture.h"

CRenderObject::CRenderObject(const std::string& name, CCollector* collector) : CUpdateObject(name, collector) {
  s_pCamera = CSingleton<CCamera>::Instance();
  s_pFrustum = CSingleton<CFrustum>::Instance();
}

CRenderObject::~CRenderObject() noexcept(false) {
  GiveBackEffect();
  DeleteOwnedTexture();
  // Lent to another list (a battle borrows the world's objects): it leaves that one here and
  // its own list, put back, in the base destructor, so neither keeps a dangling entry.
  if (m_pSavedCollector != nullptr && m_pSavedCollector != m_pCollector) {
    // This must come before Reattach, which overwrites the collector and list position that still
    // describe the borrowing list.
    if (m_pCollector != nullptr) m_pCollector->DetachObject(this);
    Reattach();
  }
}

void CRenderObject::GiveBackEffect() {
  // A borrowed effect keeps its pointer here, so a caller that replaces it has to overwrite the
  // pointer itself.
  if (m_bEffectOwned && m_pEffect != nullptr) m_pEffect->Release();
  if (m_bEffectOwned) m_pEffect = nullptr;
  m_bEffectOwned = false;
}

void CRenderObject::DeleteOwnedTexture() {
  if (m_bTextureOwned) {
    delete m_pTexture;
    m_pTexture = nullptr;
  }
  m_bTextureOwned = false;
}

void CRenderObject::Update(float elapsedMs) {
  if (m_pEffect != nullptr) m_pEffect->Update(elapsedMs);
  CUpdateObject::Update(elapsedMs);
}

CUpdateObject* CRenderObject::Detach() {
  m_bSavedOwned = m_bOwned;
  m_pSavedCollector = m_pCollector;
  m_itSavedNode = m_itNode;
  return this;
}

void CRenderObject::Reattach() {
  m_bOwned = m_bSavedOwned;
  m_pCollector = m_pSavedCollector;
  m_itNode = m_itSavedNode;
  // A null saved collector means that the object is not lent, which the destructor tests.
  m_pSavedCollector = nullptr;
}

void CRenderObject::SetEffect(CEffect* effect) {
  // The effect the object already holds stays as it is (giving it back first could free it).
  if (effect != nullptr && effect == m_pEffect) return;
  GiveBackEffect();
  m_pEffect = effect;
}

void CRenderObject::LoadEffect(const std::string& name, bool changeable) {
  GiveBackEffect();
  // The pointer is null and the owned flag false until the manager has returned. An exception on
  // the way therefore leaves nothing for the destructor to release.
  m_pEffect = nullptr;
  EffectManager* manager = EffectManager::Instance();
  if (manager == nullptr) THROW_GAME_EXCEPTION("LoadEffect '" + name + "' before the effect manager exists");
  m_pEffect = changeable ? manager->CreateChangable(name) : manager->GetShared(name);
  m_bEffectOwned = true;
}

void CRenderObject::ReleaseEffect() {
  if (!m_bEffectOwned) return;
  GiveBackEffect();
}

void CRenderObject::SetTexture(CTexture* texture) {
  DeleteOwnedTexture();
  m_pTexture = texture;
}

CTexture* CRenderObject::LoadTexture(const std::string& name, int flags) {
  DeleteOwnedTexture();
  // Drops a borrowed texture too, so if the CTexture constructor throws, the object is left with
  // none.
  m_pTexture = nullptr;
  m_pTexture = new CTexture(name, flags);
  m_bTextureOwned = true;
  return m_pTexture;
}

void CRenderObject::ReleaseTexture() { DeleteOwnedTexture(); }
