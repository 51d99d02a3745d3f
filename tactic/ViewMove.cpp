/*
 * Passes the base view its tile count and glow name.
 */
#include "tactic/ViewMove.h"

ViewMove::ViewMove() : GexView(TILES, "GlowViewMove") {}
ViewMove::~ViewMove() noexcept(false) = default;
