#pragma once
// An animated decoration: a skinned figure playing a weighted random sequence of clips
// (StackAnim), drawn only within 500 units of the camera, drawn again in the water's
// reflection, casting a unit shadow, and heard through the unit sounds (its clips carry
// the animation names the sounds are keyed by).
//
// Two forms: the towns' form, made by a house from an element of its Lua list "Skms"
// ({Effect = name, Pos = {x, y, z}, Rot = degrees about y, Anim = {{unit, animation, n},
// ...}}, the clips being Unit[unit].Animation[animation]), and the form that screens build
// directly from a clip list (the hero choice's figures).
#include <memory>
#include <string>

#include "core/RefPtr.h"
#include "render/EditorControlIds.h"
#include "render/ReflRenderObject.h"
#include "render/ScriptableRenderObject3D.h"
#include "render/ShadowObject.h"
#include "script/Table.h"

class CEffect;
class CSimpleAnimation;
class DrawableBBox;
namespace NCollisionDetection {
class CollideObject;
class CollisionManager;
}  // namespace NCollisionDetection
class CUnitShadow;
class StackAnim;

class TownAnims : public ScriptableRenderObject3D, public CReflRenderObject, public CShadowObject {
 public:
  // Squared distance from the camera within which the decoration is drawn (500 units).
  static constexpr float DRAW_DISTANCE_SQ = 250000.0f;
  // The level of detail of the reflection pass.
  static constexpr int REFLECTION_LOD = 100;
  // The coarsest level of detail still drawn; the shadow stops one level further.
  static constexpr int LOD_LIMIT = 9;
  static constexpr int HIERARCHY_LOD_LIMIT = 11;
  // The kind of the collide object that lets the hero not walk through the figure.
  static constexpr int COLLIDE_TYPE = 2;
  // The decoration panel of the editor window and its controls.
  static constexpr int EDITOR_PANEL = 10;
  static constexpr const char* EDITOR_GROUP = "SKMS";
  static constexpr int EDITOR_UNIT_COMBO = EC_SKM_UNIT_COMBO;
  static constexpr int EDITOR_POSITION_X = EC_SKM_POSITION_X;
  static constexpr int EDITOR_TURN = EC_SKM_TURN;
  static constexpr int EDITOR_EFFECT_COMBO = EC_SKM_EFFECT_COMBO;
  static constexpr int EDITOR_CLIP_LIST = EC_SKM_CLIP_LIST;

  // The towns' form: named "TownsAnim", bound to the entry (see the class comment), its
  // effect shared, placed by Pos (y 0 when missing) and Rot relative to the parent, scale
  // (2, 2, 2), the clips read by LoadAnims. In game mode it gets a unit shadow on the ground
  // and lets go of the entry; in editor mode it stays bound and has no shadow. Throws when
  // Anim, the table Unit or a named unit or animation is missing, naming it.
  TownAnims(const nScript::Table& entry, ScriptableRenderObject3D* parent);

  // The screen form: no name, the effect set (not owned), one clip per element of the list,
  // a first clip started at a random frame, a unit shadow over the current clip drawn with
  // the effect shadowPassEffect (on the ground when shadowOnGround), scale (2, 2, 2), and a
  // place among the unit sounds. An empty list makes a decoration that draws nothing.
  TownAnims(const nScript::Table& clips, CEffect* effect, bool shadowOnGround, const std::string& shadowPassEffect);
  // Leaves the unit sounds; the collide object, the unit shadow and the clips go.
  ~TownAnims() noexcept(false) override;

  // (Re)reads the entry's Anim into the clip set: for each {unit, animation}, the clips of
  // Unit[unit].Animation[animation], one clip or a list of them. The editor box takes the
  // first clip's box, and a clip starts at a random frame. An empty Anim leaves the figure
  // without clips: it draws nothing.
  void LoadAnims();
  // Adds one clip description (model name, frame range, weight) with the figure's effect.
  void AddAnimation(const nScript::Table& clip);
  // A static collide object that keeps the hero out (when a collision manager runs).
  void EnableCollision();

  // The turn step, the last progress, the clip sequence, then the current clip's own step.
  void FixedUpdate() override;
  // The own update, then the unit shadow's.
  void Update(float elapsedMs) override;
  // In view, within the draw distance and at a level of detail up to LOD_LIMIT: the world
  // transform and the current clip at that level.
  void Render() override;
  // In view and within the draw distance: the world transform and the current clip at the
  // reflection's level.
  void RenderReflection() override;
  // In view and below LOD_LIMIT + 1: the unit shadow, when there is one.
  void RenderShadow() override;
  // The figure's world matrix followed by the placement: the position and the turn about y
  // of the result (the direction the figure then faces), applied at once.
  void PlaceByMatrix(const D3DXMATRIX& placement) override;
  CUpdateObject* Detach() override { return nullptr; }
  // Editor mode, as a house's child: the editor box, and within the draw distance and in
  // view the unit shadow and the current clip at the level of the stack top's place (below
  // HIERARCHY_LOD_LIMIT), all in the pushed transform.
  void RenderHierarchy(bool onGround, int pass) override;
  // Half the editor box's diagonal, and its height (in the world).
  float GetRadius() override;
  float GetHeight() override;
  // The composition, then the view box follows the world matrix.
  void ComposeWorld() override;
  // With the editor window: the parent's selection, then the decoration panel from the
  // entry (unit, effect, the list of clips) and the owners' names.
  void EditorSelect() override;
  // The unit shadow follows the device (its drawing target goes and comes back).
  void OnLostDevice() override;
  void OnResetDevice() override;

  // The current clip's frame over its mesh's frame count, and the value of the last step.
  float GetAnimProgress() override;
  float GetLastAnimProgress() override { return m_fLastProgress; }
  // The clip's step times its mesh's frame count, in milliseconds.
  float GetAnimDuration() override;
  const std::string& GetAnimName() override;
  float GetAnimFrameTime() override;

  // The clip on show (null without clips).
  CSimpleAnimation* GetCurrent() const { return m_pCurrent; }
  CUnitShadow* GetUnitShadow() const { return m_pShadow.Get(); }
  StackAnim* GetClips() const { return m_pClips.get(); }
  DrawableBBox* GetEditorBox() const override { return m_pEditorBox.get(); }
  NCollisionDetection::CollideObject* GetCollideObject() const { return m_pCollide; }
  // The current clip's box in the world, for the frustum test.
  const D3DXVECTOR3* GetViewBox() const { return m_ViewBox; }
  // Whether the view box is in the frustum, the figure near the camera and its level of
  // detail at most limit; the level goes to lod.
  bool IsDrawable(int limit, int& lod) const;

 protected:
  // Whether the camera stands within the draw distance.
  bool IsNearCamera() const;
  // The view box from the current clip's box and the world matrix.
  void RefreshViewBox();
  // The current clip's box becomes the view box's; with editorBoxToo the editor box is made
  // over the first clip's box.
  void TakeClipBox(bool editorBoxToo);

  CSimpleAnimation* m_pCurrent = nullptr;
  std::unique_ptr<StackAnim> m_pClips;
  CRefPtr<CUnitShadow> m_pShadow;
  float m_fLastProgress = 0.0f;
  std::string m_sEffectName;
  std::unique_ptr<DrawableBBox> m_pEditorBox;
  NCollisionDetection::CollideObject* m_pCollide = nullptr;
  NCollisionDetection::CollisionManager* m_pCollisionManager = nullptr;
  D3DXVECTOR3 m_ClipBox[8] = {};
  D3DXVECTOR3 m_ViewBox[8] = {};
};
