#pragma once
// The demo scenery: a fir tree (trunk and crown as two nodes), a house (walls, roof, door)
// a small town (houses, a tower, a well and a ring of wall) and an army's banner (a pole with
// a red cloth, the standard carried above a world figure), each a few hundred
// triangles at most, standing on y = 0.
#include "tools/model/gen/GltfDocument.h"

class CStaticModels {
 public:
  static void Tree(CGltfDocument& document);
  static void House(CGltfDocument& document);
  static void Town(CGltfDocument& document);
  static void Banner(CGltfDocument& document);
};
