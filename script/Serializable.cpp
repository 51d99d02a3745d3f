#include "script/Serializable.h"

#include "script/Serializator.h"

Serializable::Serializable() {
  if (Serializator::s_pInstance != nullptr) Serializator::s_pInstance->Register(this);
}

Serializable::~Serializable() noexcept(false) {
  if (Serializator::s_pInstance != nullptr) Serializator::s_pInstance->Unregister(this);
}
