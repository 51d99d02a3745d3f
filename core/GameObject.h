#pragma once
// The root of the engine's objects: an intrusive reference count that holders sharing the
// object raise and lower. An object must not be destroyed while it is counted.
#include <cstdint>

class CGameObject {
 public:
  CGameObject() = default;
  CGameObject(const CGameObject&) = delete;
  CGameObject& operator=(const CGameObject&) = delete;
  // Throws CGameException "Ошибка при удалении CGameObject" when the count is not 0.
  virtual ~CGameObject() noexcept(false);

  std::int32_t m_nRefCount = 0;
};
