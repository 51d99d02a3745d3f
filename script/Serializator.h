#pragma once
// The driver of saved games. It keeps the list of the objects whose state a saved game
// holds: every Serializable joins the list of the instance when it is made and leaves it when
// it is destroyed, and saving and loading visit the objects in the order they joined.
//
// The engine creates the instance before any Serializable and destroys it at shutdown; the
// constructor makes it the instance that Serializable objects register with.
#include <vector>

#include "core/Object.h"
#include "core/Singleton.h"

class Serializable;

class Serializator : public Object, public Singleton<Serializator> {
 public:
  Serializator();
  // Objects still listed are forgotten, not destroyed; they no longer have a list to leave.
  ~Serializator() noexcept(false) override;

  // Appends the object (again, when it is already listed).
  void Register(Serializable* object);
  // Takes out every entry of the object.
  void Unregister(Serializable* object);

  const std::vector<Serializable*>& GetRegistered() const { return m_Objects; }

  // The instance that Serializable objects register with; null while there is none.
  static inline Serializator* s_pInstance = nullptr;

 private:
  std::vector<Serializable*> m_Objects;
};
