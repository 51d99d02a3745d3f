#pragma once
// The battle banners, skinned, standing on +y (about 15 units tall before the battle's
// doubling): a pole with a gilded finial and a crossbar from which the cloth hangs in three
// strips, each strip a bone of a chain so that the cloth waves. 120 frames in three clips:
// - "wave" (frames 0 - 60, 2 s): the cloth waves; frame 60 is frame 0 again, so the banner
//   loops over frames 1 - 60;
// - "fall" (frames 61 - 108): the banner topples backwards about the foot of its pole and
//   lies on the ground, the cloth settling;
// - "down" (frames 109 - 119): it lies still.
// StandardHero carries the hero's blue cloth, StandardWolves the wolf packs' red one.
#include "tools/model/gen/GltfDocument.h"

class CStandardModels {
 public:
  static void Hero(CGltfDocument& document);
  static void Wolves(CGltfDocument& document);
};
