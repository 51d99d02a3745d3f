#pragma once
// A scenery object of a house: one element of the house's Lua list Objs. It draws its model
// and, when the entry names one, a gizmo model that replaces the model beyond the gizmo
// distance; it stops drawing beyond the view distance. Both distances come by name from the
// Lua table GizmoRanges and grow with the object's size and the camera's field of view.
// The gizmo model's node "Contour" gives the object a collision outline that blocks the
// hero. An effect named "FXMoveTC..." scrolls the model's two texture stages over time.
//
// Lua entry: [1] model, [2] {gizmo model, gizmo effect, gizmo range name} or nil,
// [3] position, [4] rotation (degrees), [5] scale, [6] view range name, [7] reflected,
// [8] effect. A missing or numeric [6] becomes "far", a numeric [2][3] "medium".
//
// Game mode: the object places itself in world space, makes its collide objects and its
// shadow box, and drops its Lua bindings; the house hands it to the static object manager.
// Editor mode: it stays a render child of its house, bound to its entry.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/RefPtr.h"
#include "render/ReflRenderObject.h"
#include "render/ScriptableRenderObject3D.h"
#include "render/ShadowObject.h"

class CEffect;
class CMeshObject3D;
class DrawableBBox;
struct ST_GDL_NODE;

namespace NCollisionDetection {
class CollideObject;
}

class GizmoContourObject : public ScriptableRenderObject3D, public CReflRenderObject, public CShadowObject {
 public:
  using ReflectionList = std::list<CReflRenderObject*>;
  using NodeList = std::vector<std::unique_ptr<ST_GDL_NODE>>;

  // What the node list of a gizmo mesh gives: the outline node (or none) and whether the
  // mesh is kept as the gizmo model drawn from afar.
  struct ST_CONTOUR_CHOICE {
    const ST_GDL_NODE* m_pContour = nullptr;
    bool m_bKeepGizmo = false;
  };

  // Effect names with this prefix scroll the model's texture stages.
  static constexpr const char* MOVING_TEXTURE_PREFIX = "FXMoveTC";
  // The view range a missing or numeric [6] becomes, and the gizmo range a numeric [2][3] becomes.
  static constexpr const char* DEFAULT_VIEW_RANGE = "far";
  static constexpr const char* DEFAULT_GIZMO_RANGE = "medium";
  // Objects whose box diagonal is longer than this get a shadow box of their own.
  static constexpr float SHADOW_BOX_MIN_DIAGONAL_SQ = 100.0f;
  // The collide objects of contours: static obstacles of this type.
  static constexpr int CONTOUR_COLLIDE_TYPE = 110;

  // name: the house's name; townName: its town's; reflection: the world level's list of
  // reflection parts (may be null); parent: the house.
  GizmoContourObject(const std::string& name, const nScript::Table& entry, std::string townName,
                     ReflectionList* reflection, ScriptableRenderObject3D* parent);
  // Leaves the reflection list and deletes its collide objects (which leave the collision
  // manager), so that a deleted town leaves no obstacle behind.
  ~GizmoContourObject() noexcept(false) override;

  // At most once per engine frame: visibility, the beyond-view test and the texture clock.
  void Update(float elapsedMs) override;
  // At most once per engine frame: the gizmo model from afar, else the model.
  void Render() override;
  void FixedUpdate() override;
  CUpdateObject* Detach() override;
  bool IsPickable() override;
  // The gizmo model's ray test (false without one). Scenery takes no clicks in the game:
  // nothing adds it to the 3D controls.
  bool HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
  void RenderHierarchy(bool onGround, int pass) override;
  void ApplyScale() override;
  // The composition; in editor mode, while the box is selected, the object panel's edit
  // boxes get the placement and both distances.
  void ComposeWorld() override;
  // With the editor window: the house's (and town's) selection first, then the object
  // panel from the entry: models, effects, ranges, reflection, owners.
  void EditorSelect() override;
  // The gizmo distance's edit box is emptied.
  void EditorDeselect() override;

  // Only objects with a gizmo model appear in the water.
  void RenderReflection() override;
  void RenderShadow() override {}
  // At most once per engine frame: the gizmo model (or the model) with "ObjectsToShadow".
  void UpdateShadow() override;
  // The drawn model, its frame, the placement and whether it is beyond view.
  std::uint64_t GetShadowStamp() const override;

  // Editor operations: the distances by range name (written back while bound), the
  // reflection switch.
  void SetViewRange(const std::string& rangeName);
  void SetLodRange(const std::string& rangeName);
  void SetReflected(bool reflected);
  // Replaces the model (and the gizmo model; "nil" drops it) and writes the names into the
  // entry; the editor box is made again over the new model's box.
  void LoadModels(const std::string& model, const std::string& effect, const std::string& gizmoModel,
                  const std::string& gizmoEffect);
  // The distance of a range value for this object's scaled model box and the camera's view.
  float RangeToDistance(float range);

  // --- the rules of the object, open to tests ---

  // Whether an effect name turns texture scrolling on.
  static bool IsMovingTextureEffect(const std::string& effectName);
  // Puts the defaults for a missing or numeric view range and a numeric gizmo range into the entry.
  static void NormaliseEntry(const nScript::Table& entry);
  // The outline and gizmo choice of a gizmo mesh's top nodes. A mesh without nodes gives neither.
  static ST_CONTOUR_CHOICE ChooseContour(const NodeList& nodes);
  // The (x, z) of each 32-byte vertex of the node's mesh moved by the matrix; the order is
  // reversed when the matrix turns the object upside down.
  static std::vector<D3DXVECTOR2> ContourPoints(const ST_GDL_NODE& node, const D3DXMATRIX& world);
  // (0.5 d / tan(fov / 2)) * range, d the length of the model box's diagonal scaled per axis.
  static float DistanceForRange(const D3DXVECTOR3& corner0, const D3DXVECTOR3& corner7, const D3DXVECTOR3& scale,
                                float fovDegrees, float range);
  // The value of GizmoRanges[name]; 0 for a missing entry (the object then never shows).
  static float RangeValue(const std::string& rangeName);
  // True the first time in the engine frame; the stamp then holds the frame. Stamps are
  // 64-bit so that "never" (-1) cannot equal any frame number.
  static bool FirstInFrame(std::int64_t& stamp);

  CMeshObject3D* GetModel() const { return m_pModel.Get(); }
  CMeshObject3D* GetGizmoModel() const { return m_pGizmo.Get(); }
  const ST_GDL_NODE* GetContour() const { return m_pContour; }
  const std::vector<NCollisionDetection::CollideObject*>& GetCollideObjects() const { return m_Collision; }
  DrawableBBox* GetEditorBox() const override { return m_pEditorBox.Get(); }
  const std::string& GetTownName() const { return m_sTownName; }
  float GetViewDistanceSq() const { return m_fViewDistanceSq; }
  float GetGizmoDistanceSq() const { return m_fGizmoDistanceSq; }
  bool IsReflected() const { return m_bReflected; }
  bool IsMovingTexture() const { return m_bMovingTexture; }
  bool IsBeyondView() const { return m_bBeyondView; }
  static int GetLiveCount() { return s_nLive; }

 private:
  void LoadGizmo(const std::string& model, const std::string& effect);
  void ReadScrollSpeeds();
  void SetScrollMatrices();
  void PlaceInWorld();
  void MakeCollision();
  void MakeShadowBox();
  float CameraDistanceSq() const;

  CRefPtr<CMeshObject3D> m_pModel;
  CRefPtr<CMeshObject3D> m_pGizmo;
  // Holds the gizmo mesh's model in the cache while only its contour is used.
  CRefPtr<CMeshObject3D> m_pContourMesh;
  const ST_GDL_NODE* m_pContour = nullptr;
  CRefPtr<DrawableBBox> m_pEditorBox;
  float m_fViewDistanceSq = 0.0f;
  float m_fGizmoDistanceSq = 0.0f;
  std::string m_sGizmoRange;
  std::string m_sViewRange;
  std::string m_sTownName;
  ReflectionList* m_pReflection = nullptr;
  bool m_bReflected = false;
  bool m_bVisible = true;
  bool m_bBeyondView = false;
  bool m_bMovingTexture = false;
  float m_Scroll[8] = {};  // du0, dv0, su0, sv0, du1, dv1, su1, sv1
  float m_fClockMs = 0.0f;
  std::vector<NCollisionDetection::CollideObject*> m_Collision;
  std::int64_t m_nUpdateStamp = -1;
  std::int64_t m_nRenderStamp = -1;
  std::int64_t m_nShadowStamp = -1;

  static inline int s_nLive = 0;
  static inline CEffect* s_pShadowEffect = nullptr;
};
