#pragma once
// The portrait of the unit info panel: the creature's own model drawn into a rectangle of
// the screen with a camera of its own. Drawing clears only the depth of the rectangle, so
// the portrait sits on the panel drawn below it; the full-screen viewport and the shared
// camera are put back afterwards, also when drawing throws.
//
// The camera orbits the middle of the creature's model box from slightly above and in
// front, far enough for the box to fill about four fifths of the rectangle's height, with a
// vertical field of view of 45 degrees.
#include "platform/D3D9Defs.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject2DRes.h"

class CTacticCreature;

namespace NUnitInfoWindow {

class CUnitWindow : public CRenderObject2DRes {
 public:
  static constexpr const char* MODEL_EFFECT = "standart3d";
  static constexpr float FIELD_OF_VIEW_DEGREES = 45.0f;
  static constexpr float NEAR_PLANE = 1.0f;
  static constexpr float FAR_PLANE = 10000.0f;
  // The orbit: pitch (negative looks down) and yaw in degrees.
  static constexpr float ORBIT_PITCH = -10.0f;
  static constexpr float ORBIT_YAW = 180.0f;

  // The rectangle in pixels (its corner is moved with the panel); the full-screen viewport
  // from the screen size; the shared effect "standart3d". No creature.
  CUnitWindow(float x, float y, float w, float h);
  ~CUnitWindow() noexcept(false) override;

  // While visible and a creature with a model is shown: the model in the rectangle.
  void Render() override;
  // The 2D composition, then the rectangle's corner at the position rounded to whole pixels.
  void UpdateTransform() override;

  // Shows the creature (null shows nothing) and builds the view of its model box.
  void SetCreature(CTacticCreature* creature);
  CTacticCreature* GetCreature() const { return m_pCreature; }

  const D3DVIEWPORT9& GetDeviceViewport() const { return m_Viewport; }
  const D3DVIEWPORT9& GetFullViewport() const { return m_FullViewport; }
  const D3DXMATRIX& GetView() const { return m_View; }
  const D3DXMATRIX& GetProjection() const { return m_Projection; }

 private:
  // The model in the rectangle, the viewport and camera already set.
  void DrawModel();

  CTacticCreature* m_pCreature = nullptr;
  D3DVIEWPORT9 m_Viewport{};
  D3DVIEWPORT9 m_FullViewport{};
  D3DXMATRIX m_View;
  D3DXMATRIX m_Projection;
};

}  // namespace NUnitInfoWindow
