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
  // The warrior's appearance at the start of a game: one clip "appear" of 386 frames (at 30
  // per second) in which he rises from a crouch, lifts his sword and settles into his stance.
  static void WarriorAppearance(CGltfDocument& document);
  // The pillar of light that the warrior appears in: one bone, one clip "rise" of 45 frames
  // in which the pillar comes up out of the ground.
  static void AppearanceBody(CGltfDocument& document);
};
