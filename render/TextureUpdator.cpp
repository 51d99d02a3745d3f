/*
 * Steps the listed objects; an Update must not unlist its own object, whose node the loop still
 * stands on.
 */
#include "render/TextureUpdator.h"

#include "core/UpdateObject.h"

void TextureUpdator::Update(float elapsedMs) {
  for (CUpdateObject* object : m_List) object->Update(elapsedMs);
}
