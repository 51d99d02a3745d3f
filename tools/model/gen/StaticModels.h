#pragma once
// The demo scenery: a fir tree (trunk and crown as two nodes), a house (walls, roof, door)
// and a small town (houses, a tower, a well and a ring of wall), each a few hundred
// triangles at most, standing on y = 0.
#include "tools/model/gen/GltfDocument.h"

class CStaticModels {
 public:
  static void Tree(CGltfDocument& document);
  static void House(CGltfDocument& document);
  static void Town(CGltfDocument& document);
};
