#pragma once
// The battle's marker art of the demo content: the two 12-frame glows played under the cells
// a troop walks to ("glowmove000.tga".."glowmove011.tga") and under the creatures it strikes
// ("glowattack000.tga".."glowattack011.tga"), and the skull beside a health bar whose
// previewed blow kills ("iskull.dds"), the fire ball's 4 x 4 tile sheet ("fireBall.tga"), and the defeat screen's pictures ("scrYouAreDead.tga" and
// the fallen companions' "scrIlsaDead.tga", "scrCorinDead.tga", "scrAldricDead.tga").
#include <vector>

#include "tools/guiart/GuiPictures.h"

// Frames of each glow.
constexpr int BATTLE_GLOW_FRAMES = 12;

std::vector<ST_GUI_FILE> MakeBattlePictures();
