#pragma once
// The cells the current troop can reach, shown with the glow "GlowViewMove". The world
// level makes and deletes the one instance.
#include "core/Singleton.h"
#include "tactic/GexView.h"

class ViewMove : public Singleton<ViewMove>, public GexView {
 public:
  static constexpr unsigned TILES = 1600;

  ViewMove();
  ~ViewMove() noexcept(false) override;
};
