#pragma once
// The demo town's animated figures, facing +z:
// - Smith: a smith of about 1.8 units standing at his anvil, clips "hammer" (1 s, strikes
//   the anvil) and "rest" (2 s, wipes his brow);
// - Dog: a small dog of about 0.5 units sitting, clips "wag" (1 s) and "look" (2 s, turns
//   its head);
// - TownGate: a wooden gate of two wings, 4 units wide and 3 high, clips "closed" (1 s,
//   still), "opening" (1 s, the wings swing outwards 0 -> 100 degrees) and "open" (1 s,
//   still).
#include "tools/model/gen/GltfDocument.h"

class CTownFigureModels {
 public:
  static void Smith(CGltfDocument& document);
  static void Dog(CGltfDocument& document);
  static void TownGate(CGltfDocument& document);
};
