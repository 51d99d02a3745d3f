#pragma once
// The models of the developer scenes (the model viewer and the test shader scene):
//   torso:       a creature's upper body (pelvis, chest, head, two arms), about 1.6 units
//                tall, with one clip "twist" of 30 frames (at 30 per second) in which the
//                chest turns left and right and the arms swing; the test scene shows many
//                copies of it;
//   SphereIdent: a sphere of radius 1 (16 x 12 faces) that the viewer scales up into its
//                background;
//   Skeleton:    a plain stick figure 1.8 units tall standing on y = 0, the viewer's size
//                marker beside the viewed model.
#include "tools/model/gen/GltfDocument.h"

class CViewerModels {
 public:
  static void Torso(CGltfDocument& document);
  static void SphereIdent(CGltfDocument& document);
  static void Skeleton(CGltfDocument& document);
};
