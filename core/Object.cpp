/*
 * Checks the reference count at destruction; without noexcept(false) the throw would terminate.
 */
#include "core/Object.h"

#include "core/GameException.h"

Object::~Object() noexcept(false) {
  if (m_nRefCount != 0) THROW_GAME_EXCEPTION("Ошибка при удалении Object");
}
