#pragma once
// The demo scenery: a fir tree (trunk and crown as two nodes), a house (walls, roof, door)
// a small town (houses, a tower, a well and a ring of wall) and an army's banner (a pole with
// a red cloth, the standard carried above a world figure), each a few hundred
// triangles at most, standing on y = 0; and the ring of points of the battle's fog.
#include "tools/model/gen/GltfDocument.h"

class CStaticModels {
 public:
  static void Tree(CGltfDocument& document);
  static void House(CGltfDocument& document);
  static void Town(CGltfDocument& document);
  static void Banner(CGltfDocument& document);
  // The battle's fog ring: 48 points on a ring of radius 1 at y = 0 (one flat fan of
  // triangles); the battle stands a fog sprite on each point, scaled to the field.
  static void TacticalFogIdent(CGltfDocument& document);
};
