#pragma once
// The forest's trees: firs and birches of three size classes (the name ends in its class:
// 1 large, 2 middle, 3 small). Each tree has three models: the tree itself (the trunk as
// the root node, the foliage as its first child, swaying in a two-second loop of key
// frames), name + "P" (two crossed upright planes, the far billboard) and name + "Stump".
#include "tools/model/gen/GltfDocument.h"

enum E_TREE_KIND : int { TREE_FIR, TREE_BIRCH };

class CTreeModels {
 public:
  // Kind: E_TREE_KIND; Class: 1, 2 or 3 (instantiated for the six demo trees).
  template <int Kind, int Class>
  static void Tree(CGltfDocument& document);
  template <int Kind, int Class>
  static void Planes(CGltfDocument& document);
  template <int Kind, int Class>
  static void Stump(CGltfDocument& document);
};
