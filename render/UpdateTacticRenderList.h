#pragma once
// The render list that the battle map takes over from the world level: asked to detach, it
// answers with itself, so that the battle adds it to its own scene as one object.
#include "render/UpdateRenderList.h"

class UpdateTacticRenderList : public UpdateRenderList {
 public:
  UpdateTacticRenderList() = default;
  ~UpdateTacticRenderList() noexcept(false) override = default;

  CUpdateObject* Detach() override { return this; }
  void Reattach() override {}
};
