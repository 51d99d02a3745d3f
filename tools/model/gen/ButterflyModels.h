#pragma once
// The butterflies of the world map: a slim body along z with two wings that flap about it,
// one wing beat in 0.4 s as a looping clip, so that the converter bakes key frames.
#include "tools/model/gen/GltfDocument.h"

class CButterflyModels {
 public:
  // Golden wings with purple tips.
  static void Butterfly1(CGltfDocument& document);
  // Broader blue wings with white tips.
  static void Butterfly2(CGltfDocument& document);
};
