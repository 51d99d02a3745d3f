#include "core/GameObject.h"

#include "core/GameException.h"

CGameObject::~CGameObject() noexcept(false) {
  if (m_nRefCount != 0) throw CGameException("Ошибка при удалении CGameObject", "GameObject", 26);
}
