#pragma once
// The model cache: one CGdlModel per name (compared exactly, letter case included), handed
// out with a reference count and deleted when its last holder releases it. It carries the
// cached models through a device reset. Deleting the cache frees its table only.
#include <string>
#include <unordered_map>

#include "core/Singleton.h"

class CGdlModel;

class CMO3DManager : public CSingleton<CMO3DManager> {
 public:
  ~CMO3DManager() noexcept(false) override = default;

  // The cached model of the name with one more reference (the load flags of a cached name
  // are those of its first load), else the model loaded with the flags and count 1. A load
  // error propagates and leaves the cache unchanged.
  CGdlModel* Get(const std::string& name, int loadFlags);
  // One reference less; the model is deleted at 0. An unknown name is ignored.
  void Release(const std::string& name);
  // Before and after the device's Reset: every cached model's OnLostDevice / Reload.
  void OnLostDevice();
  void OnResetDevice();

  std::size_t GetCount() const { return m_Models.size(); }

 private:
  std::unordered_map<std::string, CGdlModel*> m_Models;
};
