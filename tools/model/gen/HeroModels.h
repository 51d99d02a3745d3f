#pragma once
// The three demo heroes: low-poly humanoids of 18 bones, about 1.9 units tall, facing +z,
// with the clips idle, walk, attack, rankchange (40 frames at 30 per second), walkback and,
// for the battle, defence, death, cast and victory.
//   warrior: red tunic and steel armour, a shield on the left arm, a sword in the right;
//   mage: a purple robe, a pointed hat and a staff with a golden head;
//   valkyrie: white and gold armour, a blue skirt, wings on the back and a spear.
// The town's captain shares their figure and clips.
#include "tools/model/gen/GltfDocument.h"

class CHeroModels {
 public:
  static void Warrior(CGltfDocument& document);
  static void Mage(CGltfDocument& document);
  static void Valkyrie(CGltfDocument& document);
  // The captain of the town's guard (a person of the world map, not a hero): the heroes'
  // figure and clips in a blue tabard over steel with the town's golden badge, a plumed
  // helmet and a short sword.
  static void Captain(CGltfDocument& document);
  // The archer: the heroes' figure and clips in green and leather with a bow in the left
  // hand and an arrow in the right, plus the clip "shoot" (1.5 s: the bow comes up, the
  // string is drawn, the arrow leaves at 0.9 s, the arms come down). The arrow is a part of
  // its own, the mesh node "Archer.Arrow" bound to the right hand, which the build converts
  // into a rigid part: sub-object kArcherArrowPart of the model, so that a shooter can hide
  // it and fly it.
  static void Archer(CGltfDocument& document);
  static constexpr int kArcherArrowPart = 1;
  // The warrior's appearance at the start of a game: one clip "appear" of 386 frames (at 30
  // per second) in which he rises from a crouch, lifts his sword and settles into his stance.
  static void WarriorAppearance(CGltfDocument& document);
  // The pillar of light that the warrior appears in: one bone, one clip "rise" of 45 frames
  // in which the pillar comes up out of the ground.
  static void AppearanceBody(CGltfDocument& document);
};
