#pragma once
// The background picture of a GUI scene (no events, not seen by Lua): effect
// "Default2DAlpha"; with a texture name that texture at the texture's own size (the scene may
// size it afterwards), with an empty name no texture and the size of the screen. It draws
// only when it has a texture.
#include <string>

#include "render/MeshObject2DRes.h"

namespace nGUI {

class Background : public CMeshObject2DRes {
 public:
  explicit Background(const std::string& texture);
  ~Background() noexcept(false) override;

  void Render() override;
};

}  // namespace nGUI
