#pragma once
// The reference-counted base of the objects that scripts can see and of the in-memory file
// entries: an intrusive count that must be 0 when the object is destroyed, and a name.
#include <cstdint>

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  // Throws CGameException "Ошибка при удалении Object" while the object is still counted.
  virtual ~Object() noexcept(false);

  virtual const char* GetName() const { return "Unnamed"; }

  std::int32_t m_nRefCount = 0;
};
