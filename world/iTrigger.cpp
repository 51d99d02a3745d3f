/*
 * Puts each trigger into the current list while it is being constructed.
 */
#include "world/iTrigger.h"

#include "core/GameException.h"
#include "render/UpdateRenderList.h"

iTrigger::iTrigger() : CUpdateObject(std::string(), nullptr) {
  if (s_pCurrentList == nullptr) THROW_GAME_EXCEPTION("iTrigger: no update-render list is current");
  s_pCurrentList->AddObject(this);
}

// Pure virtual, yet derived destructors call it, so it needs a body.
iTrigger::~iTrigger() noexcept(false) = default;
