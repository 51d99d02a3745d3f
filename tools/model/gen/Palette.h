#pragma once
// The colours of the demo models. Each is a material whose texture is a one-colour swatch
// that the content build makes (named "mdl" + the colour's name, see
// tools/ContentPipeline.cmake), so the models need no texture files of their own.
#include <string>

#include "tools/model/gen/GltfDocument.h"

enum E_PALETTE : int {
  PAL_SKIN, PAL_STEEL, PAL_RED, PAL_BLUE, PAL_LEATHER, PAL_GOLD, PAL_WHITE, PAL_WOOD,
  PAL_LEAF, PAL_ROOF, PAL_STONE, PAL_FUR, PAL_DARK, PAL_PURPLE, PAL_COUNT
};

class CPalette {
 public:
  static const char* Name(int colour) {
    static const char* const kNames[PAL_COUNT] = {"Skin", "Steel", "Red",   "Blue",  "Leather", "Gold", "White",
                                                  "Wood", "Leaf",  "Roof",  "Stone", "Fur",     "Dark", "Purple"};
    return kNames[colour];
  }
  // Adds the palette's materials to the document as materials 0 .. PAL_COUNT - 1.
  static void AddMaterials(CGltfDocument& document) {
    const float white[4] = {1, 1, 1, 1};
    for (int i = 0; i < PAL_COUNT; ++i) document.AddMaterial(Name(i), white, std::string("mdl") + Name(i) + ".tga");
  }
};
