#pragma once
// The demo town's scenery models beyond the plain house and town: a house's gizmo model (a
// ground outline node "Contour" and a low house drawn from afar), an outline alone (a
// building that blocks without a far model), and the town's outline with the collision
// outline of the banner on its square. Outlines are single faces whose corners run round
// the footprint on y = 0, in the order the game reads them.
#include "tools/model/gen/GltfDocument.h"

class CTownModels {
 public:
  static void HouseGizmo(CGltfDocument& document);
  static void HouseContour(CGltfDocument& document);
  static void TownContour(CGltfDocument& document);
  static void TownContourCollision(CGltfDocument& document);
};
