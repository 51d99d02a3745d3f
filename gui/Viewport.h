#pragma once
// A small live 3D picture: one animated unit model drawn into the element's own screen
// rectangle with its own camera. The unit comes from a Lua unit table: its animation entry
// (Animation.WaitWorld, else the entry of the default animation) names the model and its
// looping frame range, and one of its camera tables (angles ax, ay, az, target cx, cy, cz,
// distance dist, vertical field of view fov in degrees) places the camera. Drawing clears
// only the depth of the rectangle, so the picture sits on whatever was drawn below it; the
// device viewport and the shared camera are put back afterwards.
//
// Instead of its own model the viewport can show a model held elsewhere (SetShadowTarget),
// read through the holder's slot at every draw. Either way it keeps a unit shadow for the
// model shown (made and updated here, drawn by whoever places the unit in a scene). A clone
// shares the model, shadow, rectangle and camera; the drag of a unit icon carries one.
//
// Lua class "Viewport": the GUIElement methods, then SetUnit and SetCameraInfo.
// Viewport.new(x, y, w, h, unit table, [camera key = ""]).
#include <memory>
#include <string>

#include "gui/GUIElement.h"
#include "platform/D3D9Defs.h"
#include "script/Table.h"

class CLoopAnimation;
class CSimpleAnimation;
class CUnitShadow;

namespace nGUI {

class Viewport : public iGUIElement {
 public:
  using LuaBase = iGUIElement;
  static const ST_LUA_METHOD<Viewport>* LuaMethods();
  static constexpr const char* DEFAULT_ANIMATION = "Talk";
  static constexpr const char* MODEL_EFFECT = "standart3d";
  // Device buffers and hardware vertex animation.
  static constexpr int MODEL_LOAD_FLAGS = 9;
  static constexpr float NEAR_PLANE = 1.0f;
  static constexpr float FAR_PLANE = 10000.0f;
  static constexpr float DEGREES_TO_RADIANS = 0.0174533f;
  // The effect the model is drawn with into the shared shadow texture.
  static constexpr const char* SHADOW_EFFECT = "unitToShadow";

  // Joins the current GUI scene's collector; shows the unit (an empty handle shows nothing)
  // with the camera of the key and the animation "Talk".
  Viewport(float x, float y, float w, float h, const nScript::Table& unit, const std::string& cameraKey);
  explicit Viewport(nScript::TableGet& args);
  ~Viewport() noexcept(false) override;

  void Push() override { CLuaClass<Viewport>::Push(this); }

  // While visible: the element, then the own model, then the shadow.
  void Update(float elapsedMs) override;
  // The shadow's shared drawing target goes with the device and comes back after a reset.
  void OnLostDevice() override;
  void OnResetDevice() override;
  // While visible and a model (own or held elsewhere) exists: the model in the rectangle.
  void Render() override;
  // The element's composition, then the rectangle's corner at the hit origin.
  void ComposeTransform() override;

  // An empty handle clears the picture. Otherwise the model of the unit's animation entry
  // (made again only when its name changes) and the camera of unit[cameraKey], or of
  // unit.ConversationCamera for an empty key, and a new shadow for the model. A unit table
  // without those tables is a script error.
  void SetUnit(const nScript::Table& unit, const std::string& cameraKey, const std::string& defaultAnimation);
  // The own view and projection from a camera table.
  void SetCameraInfo(const nScript::Table& camera);
  // Drops the own model and shows the model in the slot (owned by the caller, who keeps the
  // slot alive while the viewport shows it), with a shadow that follows the slot's model.
  void SetShadowTarget(CSimpleAnimation** slot);
  // A new viewport (joining the current scene) sharing this one's model, rectangle and camera.
  Viewport* Clone() const;

  // The model drawn now: the own one, else the one in the external slot, else null.
  CSimpleAnimation* GetShownModel() const;
  CLoopAnimation* GetModel() const { return m_pModel.get(); }
  CUnitShadow* GetShadow() const { return m_pShadow.get(); }
  const D3DVIEWPORT9& GetDeviceViewport() const { return m_Viewport; }
  const D3DXMATRIX& GetView() const { return m_View; }
  const D3DXMATRIX& GetProjection() const { return m_Projection; }

  int LuaSetUnit(nScript::TableGet& args);
  int LuaSetCameraInfo(nScript::TableGet& args);

 private:
  void Init(float x, float y, float w, float h);
  void ClearModel();
  // Draws the model in the rectangle, the viewport and camera already set.
  void DrawModel(CSimpleAnimation* model);

  // Shared with the clones carried by drags.
  std::shared_ptr<CLoopAnimation> m_pModel;
  std::string m_sModelName;
  CSimpleAnimation** m_ppExternalModel = nullptr;
  // Shared with the clones too; declared after the model so that it goes first (it points
  // at the model's mesh).
  std::shared_ptr<CUnitShadow> m_pShadow;
  D3DVIEWPORT9 m_Viewport{};
  D3DVIEWPORT9 m_FullViewport{};
  D3DXMATRIX m_View;
  D3DXMATRIX m_Projection;
};

// Registers the Lua class "Viewport" (the engine's class list calls it).
void RegisterViewportClass();

}  // namespace nGUI
