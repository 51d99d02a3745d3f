#pragma once
// The demo creature: a wolf-like quadruped of 16 bones, about 0.9 units high and 1.5 long,
// facing +z, with the clips idle, walk, attack, death (it falls onto its side), and for the
// battle defence, cast (a howl) and victory.
#include "tools/model/gen/GltfDocument.h"

class CCreatureModels {
 public:
  static void Wolf(CGltfDocument& document);
};
