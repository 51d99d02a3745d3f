#pragma once
// The three demo heroes: low-poly humanoids of 18 bones, about 1.9 units tall, facing +z,
// with the clips idle, walk, attack and rankchange (40 frames at 30 per second).
//   warrior: red tunic and steel armour, a shield on the left arm, a sword in the right;
//   mage: a purple robe, a pointed hat and a staff with a golden head;
//   valkyrie: white and gold armour, a blue skirt, wings on the back and a spear.
#include "tools/model/gen/GltfDocument.h"

class CHeroModels {
 public:
  static void Warrior(CGltfDocument& document);
  static void Mage(CGltfDocument& document);
  static void Valkyrie(CGltfDocument& document);
};
