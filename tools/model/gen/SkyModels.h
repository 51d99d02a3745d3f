#pragma once
// The sky of the world map: the dome "sky" (a half sphere of radius 3000 around the origin
// with a short skirt below the horizon; u runs around it, v from the zenith (0) to the
// horizon (1)) and the cloud layer "clouds" (a disc of radius 4000 at height 600 that bends
// down towards its rim; its (u, v) span the disc 0..1). Both are drawn around the camera.
#include "tools/model/gen/GltfDocument.h"

class CSkyModels {
 public:
  static void Sky(CGltfDocument& document);
  static void Clouds(CGltfDocument& document);
};
