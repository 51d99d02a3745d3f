#pragma once
// The grass tufts drawn around the hero: "Grass1Tuft0".."Grass1Tuft2" (small, dense tufts
// of the near layer) and "Grass2Tuft0".."Grass2Tuft2" (taller, sparse ones of the far
// layer). Each tuft is a fan of thin blades standing on y = 0; the variants of a layer
// differ in the blades' heights and lean but have the same vertex and triangle counts.
// The blade tips have v = 0 and their feet v = 1.
#include "tools/model/gen/GltfDocument.h"

class CTuftModels {
 public:
  static void Grass1Tuft0(CGltfDocument& document);
  static void Grass1Tuft1(CGltfDocument& document);
  static void Grass1Tuft2(CGltfDocument& document);
  static void Grass2Tuft0(CGltfDocument& document);
  static void Grass2Tuft1(CGltfDocument& document);
  static void Grass2Tuft2(CGltfDocument& document);
};
