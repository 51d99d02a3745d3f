#pragma once
// Draws a mesh once more with the glow effect ("Glow"), placed by the hero's world matrix in
// the camera's view: a warm halo around the hero's figure. Init takes the shared effect,
// Release gives it back; Render before Init throws.
class CBaseMeshObject3D;
class CEffect;

class Glow {
 public:
  // Takes the shared effect "Glow" (once; a second Init keeps the first).
  static void Init();
  static void Release();
  // "WorldView" = the hero's world matrix x the camera's view, "Projection" = the camera's
  // projection; then the mesh's geometry at its current level of detail in each pass. A
  // null mesh, or no effect, throws.
  static void Render(CBaseMeshObject3D* mesh);

  static inline CEffect* s_pEffect = nullptr;
};
