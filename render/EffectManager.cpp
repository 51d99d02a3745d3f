/*
 * Creates, hands out and destroys effects of both kinds. A private effect stays in m_Changable
 * until its destructor takes it out; a shared one stays in m_Shared under its name until its
 * reference count reaches 0. The shared kind replaces the parameter setters with ones that throw,
 * because one object serves every holder of the name. Device loss and reset are passed on to both
 * collections.
 */
#include "render/EffectManager.h"

#include <memory>

#include "core/GameException.h"

CEffect* EffectManager::_ChangableEffect::Clone() { return EffectManager::Instance()->CreateChangable(m_sName); }

CEffect* EffectManager::_NonChangableEffect::Clone() { return EffectManager::Instance()->GetShared(m_sName); }

// At 0 the manager deletes this very object, so nothing here may touch a member after that call.
void EffectManager::_NonChangableEffect::Release() {
  if (--m_nRefs == 0) EffectManager::Instance()->Release(m_sName);
}

void EffectManager::_NonChangableEffect::Refuse(const char* operation, int line) const {
  throw CGameException(std::string("Вызов недопустимой функции ") + operation + " in " + m_sName, "Effect", line);
}

void EffectManager::_NonChangableEffect::SetTexture(const std::string&, CTexture*) { Refuse("SetTexture", 212); }
void EffectManager::_NonChangableEffect::SetInt(D3DXHANDLE, int) { Refuse("SetInt", 217); }
void EffectManager::_NonChangableEffect::SetFloat(D3DXHANDLE, float) { Refuse("SetFloat", 221); }
void EffectManager::_NonChangableEffect::SetString(D3DXHANDLE, const char*) { Refuse("SetString", 225); }
void EffectManager::_NonChangableEffect::SetMatrix(const std::string&, const D3DXMATRIX*) {
  Refuse("SetMatrix", 229);
}
void EffectManager::_NonChangableEffect::SetVector(D3DXHANDLE, const D3DXVECTOR4*) { Refuse("SetVector", 234); }
void EffectManager::_NonChangableEffect::SetValue(D3DXHANDLE, const void*, UINT) { Refuse("SetValue", 239); }

CEffect* EffectManager::CreateChangable(const std::string& name) {
  auto* effect = new _ChangableEffect(name);
  m_Changable.push_back(effect);
  return effect;
}

// A new effect starts at 0 references, so AddRef gives the first caller its own. Two requests for
// one name leave a count of 2 and need two Release calls.
CEffect* EffectManager::GetShared(const std::string& name) {
  const auto it = m_Shared.find(name);
  if (it != m_Shared.end()) {
    it->second->AddRef();
    return it->second;
  }
  // The constructor can throw; the map gets its entry only afterwards, so a failed load leaves no
  // null entry behind.
  auto effect = std::make_unique<_NonChangableEffect>(name);
  effect->AddRef();
  _NonChangableEffect* shared = effect.release();
  m_Shared[name] = shared;
  return shared;
}

void EffectManager::Release(const std::string& name) {
  const auto it = m_Shared.find(name);
  if (it == m_Shared.end()) throw CGameException("Попытка удалить не загруженный ресурс с именем " + name, nullptr, 0);
  // name may be a reference to the effect's own m_sName, as when its Release calls here, so it
  // must not be read after the delete.
  _NonChangableEffect* effect = it->second;
  m_Shared.erase(it);
  delete effect;
}

void EffectManager::OnLostDevice() {
  for (CEffect* effect : m_Changable)
    if (effect->GetD3DXEffect() != nullptr) effect->OnLostDevice();
  for (auto& [name, effect] : m_Shared)
    if (effect->GetD3DXEffect() != nullptr) effect->OnLostDevice();
}

void EffectManager::OnResetDevice() {
  for (CEffect* effect : m_Changable) effect->OnResetDevice();
  for (auto& [name, effect] : m_Shared) effect->OnResetDevice();
}
