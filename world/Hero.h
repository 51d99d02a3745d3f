#pragma once
// The hero figure of the world map, one per running game. For now it is the 3D render
// object that the hero's sub-scenes place themselves on (position, rotation, name, shown
// or hidden); its figure, movement, army and Lua face come with the world map.
#include <string>

#include "render/RenderObject3D.h"

class CHero : public CRenderObject3D {
 public:
  // The hero of the running game; throws "CHero еще не создан" while none exists.
  static CHero* Instance();

  // The new hero becomes the instance (the name is the key of its class entry in the Lua
  // table Hero, e.g. "Warrior").
  explicit CHero(const std::string& name, CCollector* collector = nullptr);
  ~CHero() noexcept(false) override;

  // The hero has no figure of its own yet: nothing to draw.
  void Render() override {}

  // Kept by the camera's follow step: the camera's target stays on the hero while set.
  bool m_bCameraFollow = false;

 private:
  static inline CHero* s_pInstance = nullptr;
};
