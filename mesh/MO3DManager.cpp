/*
 * Shares loaded models by name: Get and Release must be paired, with the same name, for the count
 * to reach 0.
 */
#include "mesh/MO3DManager.h"

#include <memory>

#include "mesh/GdlModel.h"

CGdlModel* CMO3DManager::Get(const std::string& name, int loadFlags) {
  if (auto found = m_Models.find(name); found != m_Models.end()) {
    ++found->second->m_nRefCount;
    return found->second;
  }
  // The entry is made after loading, so a throwing load leaves no null model in the table; until
  // release() the unique_ptr frees the model if the insertion throws.
  auto model = std::make_unique<CGdlModel>(name, loadFlags);
  model->m_nRefCount = 1;
  CGdlModel*& entry = m_Models[name];
  entry = model.release();
  return entry;
}

void CMO3DManager::Release(const std::string& name) {
  auto found = m_Models.find(name);
  if (found == m_Models.end()) return;
  if (--found->second->m_nRefCount > 0) return;
  CGdlModel* model = found->second;
  m_Models.erase(found);
  delete model;
}

void CMO3DManager::OnLostDevice() {
  for (auto& [name, model] : m_Models) model->OnLostDevice();
}

void CMO3DManager::OnResetDevice() {
  for (auto& [name, model] : m_Models) model->Reload();
}
