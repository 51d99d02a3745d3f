#pragma once
// The box every editable world object owns. In the game it is the object's culling box
// (frustum test, distance to the camera); with the world editor on it is also the object's
// handle: it draws its twelve edges (and, while selected, three axis lines), answers the
// pick tests, and while the object is dragged turns the mouse motion into changes of the
// owner's position, rotation or scale (the gizmo), keeping the values from before the drag
// for undo.
//
// The owner is the box's parent; the box is in no render list: its Render is empty and the
// owner calls RenderForOwner from its own drawing with its transform on the matrix stack.
//
// Corner order: index = 4 x (y at maximum) + 2 x (x at maximum) + (z at maximum), so that
// corner 0 is the minimum and corner 7 the maximum; corners 0 to 3 are the bottom face.
//
// Edge order (first point to second): along x at (min y, min z), (max y, min z),
// (min y, max z), (max y, max z); along y at (min x, min z), (max x, min z), (min x, max z),
// (max x, max z); along z at (min x, min y), (max x, min y), (min x, max y), (max x, max y).
// The twelve edges of a box are one line list drawn with one draw call.
#include <functional>
#include <memory>

#include "platform/D3DX9Math.h"
#include "render/EditorControlIds.h"
#include "render/EditorMode.h"
#include "render/RenderObject3D.h"
#include "render/iObjectBox.h"

class C3DLine;

class DrawableBBox : public CRenderObject3D, public iObjectBox {
 public:
  // The kinds of editable objects.
  enum E_EDITOR_OBJECT_TYPE {
    EOT_OBJECT = 0,  // static object (also the battle's banners)
    EOT_HOUSE = 1,
    EOT_TOWN = 2,
    EOT_NPC = 3,
    EOT_SAO = 4,
    EOT_TREE = 5,
    EOT_SKM = 6,  // town animation
    EOT_PARTICLES = 7,
    EOT_ARMY = 8,  // army marker
  };

  // What a drag does, from the dialog's radio buttons.
  enum E_GIZMO_MODE { GM_NONE = 0, GM_MOVE, GM_ROTATE, GM_SCALE };

  // The editor dialog's radio buttons the gizmo reads. Radio 434 is labelled "Z" and 435
  // "Y": the dialog shows the height as Z, while here 434 is the y (height) axis.
  static constexpr int RADIO_MOVE = EC_RADIO_MOVE;
  static constexpr int RADIO_ROTATE = EC_RADIO_ROTATE;
  static constexpr int RADIO_SCALE = EC_RADIO_SCALE;
  static constexpr int RADIO_WORLD = EC_RADIO_WORLD;
  static constexpr int RADIO_LOCAL = EC_RADIO_LOCAL;
  static constexpr int RADIO_AXIS_X = EC_RADIO_AXIS_X;
  static constexpr int RADIO_AXIS_HEIGHT = EC_RADIO_AXIS_HEIGHT;
  static constexpr int RADIO_AXIS_DEPTH = EC_RADIO_AXIS_DEPTH;

  // Boxes this far (squared, in x and z) from the camera or farther are not drawn.
  static constexpr float DRAW_DISTANCE_SQ = 250000.0f;
  // The key that hides every box while held (J).
  static constexpr int HIDE_KEY = 0x24;
  // The smallest scale a drag leaves on any axis.
  static constexpr float MIN_SCALE = 0.001f;
  // Length of the axis lines drawn from the local origin of a selected box.
  static constexpr float AXIS_LENGTH = 30.0f;

  // Colours used when the script table `Editor` or one of its entries is missing or not a
  // {r, g, b} triple (0x00RRGGBB).
  static constexpr DWORD FALLBACK_COLOUR = 0x00FFFFFFu;
  static constexpr DWORD FALLBACK_SELECT_COLOUR = 0x00FFFF00u;
  // The edge colour before the editor gave one (kept for old callers: yellow).
  static constexpr DWORD EDGE_COLOUR = 0xFFFFFF00u;

  // A box with no owner, no lines and no registration: the shadow box sets its own extents
  // and corners.
  DrawableBBox();
  // corners: eight points in the owner's space (copied; null gives eight zero points); type
  // is an E_EDITOR_OBJECT_TYPE. With the editor on the box takes its colours from `Editor`,
  // makes its lines and adds itself to the editor's list (the editor host's AddBox).
  DrawableBBox(CRenderObject3D* owner, const D3DXVECTOR3* corners, int type);
  // Leaves the editor's list when it joined it (the editor host's RemoveBox).
  ~DrawableBBox() noexcept(false) override;

  // The world corners follow the owner; while a drag runs with the editor on, the gizmo
  // step reads this frame's mouse motion and Shift from the input.
  void Update(float elapsedMs) override;
  // Empty: the owner draws the box through RenderForOwner.
  void Render() override {}
  // Called inside the owner's drawing with the owner's transform on top of the matrix
  // stack: keeps that transform and computes the world corners from it (always: the
  // owners' culling reads them); with the editor on, in the frustum, J not held and nearer
  // than DRAW_DISTANCE_SQ, draws the edges with the device's world transform and, while
  // selected, the axes.
  void RenderForOwner();
  void EditorSelect() override { Select(false); }
  void EditorDeselect() override { Deselect(false); }

  // World corners = local corners by the owner's world matrix (identity without an owner),
  // on the ground for an owner with a parent: where RenderForOwner draws the box.
  void TransformCorners();
  // World corners = local corners by the given matrix.
  void TransformCorners(const D3DXMATRIX& world);
  // Whether the world corners pass the frustum's box test.
  bool IsInFrustum() const;
  // Squared x/z distance from the camera's eye to the middle of world corners 0 and 7.
  float DistanceSqToCameraXZ() const;

  // Extents: empty (min above max), grown by points, or set; setting and growing rebuild
  // the local corners and the edges.
  void ResetExtents();
  void GrowExtents(const D3DXVECTOR3& point);
  void GrowExtents(const D3DXVECTOR3* points, int count);
  void SetExtents(const D3DXVECTOR3& min, const D3DXVECTOR3& max);
  // Local corners from the extents, the edge lines moved onto them.
  void UpdateEdges();
  D3DXVECTOR3 GetMin() const { return m_vMin; }
  D3DXVECTOR3 GetMax() const { return m_vMax; }
  // Squared distance between the first and the last world corner.
  float GetDiagonalSq() const;

  // Selection: the line colour becomes the type's select colour (or the normal colour);
  // with notifyOwner the owner's EditorSelect runs after selecting, its EditorDeselect
  // before deselecting.
  void Select(bool notifyOwner = false);
  void Deselect(bool notifyOwner = false);
  bool IsSelected() const { return m_bSelected; }
  // Stores the colour and sets it on the edges.
  void SetLineColor(DWORD colour);
  DWORD GetLineColor() const { return m_dwLineColor; }
  DWORD GetNormalColor() const { return m_dwNormalColor; }
  DWORD GetSelectColor() const { return m_dwSelectColor; }
  // The colour {r, g, b} at Editor[key] as 0x00RRGGBB (each part truncated, 8 bits kept);
  // fallback when there is no Lua state, no table `Editor`, no such entry or it is no table.
  static DWORD EditorColour(const char* key, DWORD fallback);

  // Pick tests. HitTestRay: whether the ray under the cursor (pixels; z ignored) meets one
  // of the six faces in front of the eye; false outside the frustum. RayDistance: the
  // smallest ray parameter (units of the direction's length) at which the ray meets the
  // box's surface, FLT_MAX when it does not.
  bool HitTestRay(const D3DXVECTOR3& cursor) const;
  float RayDistance(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const;
  // The face test of HitTestRay for any ray and corners (both in one space): whether the
  // ray meets a face, seen from outside, at or beyond its origin. Faces parallel to the
  // ray are skipped.
  static bool RayHitsFaces(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                           const D3DXVECTOR3 corners[CORNER_COUNT]);

  // Dragging. BeginDrag keeps the owner's position, rotation and scale; CommitChange
  // pushes them as an undo record (the editor host's PushUndo) when any of them changed
  // since; RevertDrag puts them back. Both end the drag; neither does anything without one.
  void BeginDrag();
  void CommitChange();
  void RevertDrag();
  bool IsDragging() const { return m_bDragging; }
  // One gizmo step for a mouse motion (dx right, dy down, pixels) with or without Shift,
  // as the dialog's radio buttons choose (no dialog: nothing). Update runs it with the
  // input's motion; a result that is not finite, or a matrix that cannot be inverted,
  // leaves the owner unchanged; scale stays at MIN_SCALE or above.
  void ApplyGizmo(float dx, float dy, bool shift);
  // The mode the dialog's radio buttons choose (GM_NONE without a dialog).
  static E_GIZMO_MODE GetGizmoMode();

  // The town, house and static object the owner belongs to (null when none).
  CRenderObject3D* GetTown() const;
  CRenderObject3D* GetHouse() const;
  CRenderObject3D* GetStaticObject() const;

  const D3DXVECTOR3* GetLocalCorners() const override { return m_LocalCorners; }
  const D3DXVECTOR3* GetWorldCorners() const { return m_WorldCorners; }
  const D3DXMATRIX& GetCurrentMatrix() const { return m_mCurrent; }
  CRenderObject3D* GetOwner() const { return m_pOwner; }
  E_EDITOR_OBJECT_TYPE GetType() const { return m_eType; }
  int GetKind() const { return m_eType; }
  bool HasLines() const { return m_pEdges != nullptr; }

  // Edge draw calls issued by all boxes since the start (one per drawn box).
  static long long GetEdgeDrawCount() { return s_nEdgeDraws; }
  // Runs the drawing of editor markers so that it stays off the editor's open window, which
  // shows the map through its back: once for each part of the screen around the window, or
  // once as it is when no window is open.
  static void DrawOffEditorWindow(const std::function<void()>& draw);

 private:
  void MakeLines();
  void DrawLines();
  void DrawLinesNow();
  // The gizmo's three modes; each leaves the owner unchanged when its result is not finite.
  void GizmoMove(float dx, float dy, bool shift, bool world, const D3DXVECTOR3& axis);
  void GizmoRotate(float dx, float dy, bool shift, bool world, const D3DXVECTOR3& axis);
  void GizmoScale(float dx, float dy, bool shift, const D3DXVECTOR3& axis);
  // The angle between the axis on screen (through view x projection, after the owner's
  // world matrix without translation when own) and the mouse motion (dx, -dy).
  float ScreenAngle(const D3DXVECTOR3& axis, bool own, float dx, float dy) const;

  CRenderObject3D* m_pOwner = nullptr;
  std::unique_ptr<C3DLine> m_pEdges;  // the twelve edges as one line list
  std::unique_ptr<C3DLine> m_pAxes[3];
  D3DXVECTOR3 m_LocalCorners[CORNER_COUNT];
  D3DXVECTOR3 m_WorldCorners[CORNER_COUNT];
  D3DXMATRIX m_mCurrent;
  bool m_bSelected = false;
  bool m_bDragging = false;
  bool m_bRegistered = false;
  bool m_bLinesTried = false;
  DWORD m_dwLineColor = EDGE_COLOUR;
  DWORD m_dwNormalColor = EDGE_COLOUR;
  DWORD m_dwSelectColor = EDGE_COLOUR;
  D3DXVECTOR3 m_vMin{0, 0, 0};
  D3DXVECTOR3 m_vMax{0, 0, 0};
  D3DXVECTOR3 m_vStartPosition{0, 0, 0};
  D3DXVECTOR3 m_vStartRotation{0, 0, 0};
  D3DXVECTOR3 m_vStartScale{1, 1, 1};
  E_EDITOR_OBJECT_TYPE m_eType = EOT_OBJECT;
  ST_EDITOR_UNDO m_Undo;

  static inline long long s_nEdgeDraws = 0;
};
