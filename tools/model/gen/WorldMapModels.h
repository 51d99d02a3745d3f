#pragma once
// The world map's castle pieces and small objects: the continent's border rings (one node
// per castle territory, its vertices the ring in order), a castle keep and its gate, and a
// four-wheeled cart (a body and four wheel nodes placed at the wheel points).
#include "tools/model/gen/GltfDocument.h"

class CWorldMapModels {
 public:
  static void Continent1Borders(CGltfDocument& document);
  static void Castle(CGltfDocument& document);
  static void CastleGate(CGltfDocument& document);
  static void Cart(CGltfDocument& document);
};
