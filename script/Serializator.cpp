#include "script/Serializator.h"

#include <algorithm>

Serializator::Serializator() { s_pInstance = this; }

Serializator::~Serializator() noexcept(false) {
  if (s_pInstance == this) s_pInstance = nullptr;
}

void Serializator::Register(Serializable* object) { m_Objects.push_back(object); }

void Serializator::Unregister(Serializable* object) {
  m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
}
