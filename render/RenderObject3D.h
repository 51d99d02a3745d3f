#pragma once
// The world-space render object: a position, a rotation in degrees and a scale composed
// into a local world matrix (scale * rotation * translation), an optional parent whose
// matrix it is placed in, and the child objects that are updated and drawn with it. It
// places itself on the terrain through the height map, turns towards a yaw over a number
// of fixed steps, and draws inside the shared matrix stack.
//
// Setters only mark a part dirty; UpdateTransform rebuilds the dirty parts (scale,
// rotation, position) and composes once. Children belong to their parent, which deletes
// them; a child deleted first leaves its parent's list.
#include <cstdint>
#include <list>
#include <string>

#include "core/RefPtr.h"
#include "platform/D3DX9Math.h"
#include "platform/D3DX9MatrixStack.h"
#include "render/RenderObject.h"
#include "core/iCollideOwner.h"
#include "sound/iSoundUnit.h"

// Its position and animation queries are also what the unit sounds time themselves by, and
// its position, size and transform are what its collide object pushes around.
class CRenderObject3D : public CRenderObject, public NSound::iSoundUnit, public iCollideOwner {
 public:
  // A placement as the level data store it: a leading word, the position, and whether y
  // comes from the terrain (1) or from the record.
  struct ST_PLACEMENT {
    std::uint32_t m_dwHeader = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    std::uint8_t m_bOnGround = 0;
  };

  using ChildList = std::list<CRenderObject3D*>;

  // The parent is stored; its list of children is not changed (see AddChild).
  explicit CRenderObject3D(const std::string& name = std::string(), CCollector* collector = nullptr,
                           CRenderObject3D* parent = nullptr);
  // Leaves the parent's list, deletes the children, releases the attachment.
  ~CRenderObject3D() noexcept(false) override;

  // The base update, the transform, then every child's update in list order.
  void Update(float elapsedMs) override;
  // One step of a running turn.
  void FixedUpdate() override;
  void UpdateNow() override { UpdateTransform(); }

  virtual D3DXVECTOR3* GetPosition() { return &m_vPosition; }
  virtual bool IsPickable() { return true; }
  // Whether the object lies under the screen point.
  virtual bool HitTest(int /*x*/, int /*y*/) { return false; }
  virtual void PlaceByMatrix(const D3DXMATRIX& /*placement*/) {}
  virtual float GetRadius() { return 0.0f; }
  virtual float GetHeight() { return 0.0f; }
  virtual float GetAnimProgress() { return 0.0f; }
  virtual float GetLastAnimProgress() { return 0.0f; }
  virtual float GetAnimDuration() { return 0.0f; }
  virtual const std::string& GetAnimName();
  virtual float GetAnimFrameTime() { return 0.0f; }
  // Pushes the transform, draws the children, pops. Subclasses with geometry draw
  // themselves between the push and the pop.
  virtual void RenderHierarchy(bool onGround, int pass);
  virtual void EditorSelect() {}
  virtual void EditorDeselect() {}
  virtual void UpdateTransform();
  virtual void ApplyScale();
  // Wraps each angle into [0, 360) (stored back), then yaw = y, pitch = x, roll = z.
  virtual void ApplyRotation();
  virtual void ApplyPosition();
  // world = scale * rotation * translation; clears the changed and ground-placement flags.
  virtual void ComposeWorld();
  // Pushes the matrix stack with the world matrix multiplied on in local order; on the
  // ground the top's y becomes the terrain height there plus the object's own y. The top
  // goes to the device as the world transform. Throws when no matrix stack exists.
  virtual void PushTransform(bool onGround);
  virtual void PopTransform();
  virtual void RenderChildren(bool onGround, int pass) { RenderChildrenList(onGround, pass); }

  void SetPosition(const D3DXVECTOR3& position);

  // The collide object's view of the object.
  D3DXVECTOR3 GetCollidePosition() override { return m_vPosition; }
  D3DXVECTOR3 GetCollidePreviousPosition() override { return m_vPreviousPosition; }
  void SetCollidePosition(const D3DXVECTOR3& position) override { SetPosition(position); }
  float GetCollideRadius() override { return GetRadius(); }
  float GetCollideHeight() override { return GetHeight(); }
  void CollideUpdateNow() override { UpdateNow(); }

  void Move(const D3DXVECTOR3& delta);
  // Position (x, terrain height, z).
  void SetGroundPosition(float x, float z);
  void SetGroundPosition(const D3DXVECTOR2& xz) { SetGroundPosition(xz.x, xz.y); }
  void SetGroundPosition(const D3DXVECTOR3& p) { SetGroundPosition(p.x, p.z); }
  // Moves in x and z; y becomes the terrain height at the new place.
  void MoveOnGround(float dx, float dz);
  void MoveOnGround(const D3DXVECTOR2& d) { MoveOnGround(d.x, d.y); }
  void MoveOnGround(const D3DXVECTOR3& d) { MoveOnGround(d.x, d.z); }
  void SetPlacement(const ST_PLACEMENT& placement);
  // Turns to the yaw (degrees) the shorter way in equal fixed steps. A yaw within 0.01
  // degrees of the last accepted one is ignored; 0 steps turns at once.
  void RotateTo(float yaw, unsigned int steps);
  // The camera's 3D mode, then the device's world transform = the world matrix.
  void SetWorldTransform();
  // The world matrix times the parents' up to the root.
  void GetWorldMatrix(D3DXMATRIX& out);
  // GetWorldMatrix with the translation's y = terrain height there + the object's own y.
  void GetWorldMatrixOnGround(D3DXMATRIX& out);
  // Takes the child out of the list and clears its parent.
  void RemoveChild(CRenderObject3D* child);
  void DeleteChildren();
  void UpdateChildren(float elapsedMs);
  void RenderChildrenList(bool onGround, int pass);

  CRenderObject3D* GetParent() const { return m_pParent; }
  const ChildList& GetChildren() const { return m_Children; }
  CRenderObject3D* GetAttachment() const { return m_pAttachment.Get(); }
  // Holds one reference to the companion (or none); the previous one is released.
  void SetAttachment(CRenderObject3D* attachment) { m_pAttachment = attachment; }
  const D3DXMATRIX& GetLocalWorld() const { return m_mWorld; }

  static int GetLiveCount() { return s_nLiveCount; }

  // The matrix stack of the world level's hierarchy drawing, or null while none exists.
  static inline ID3DXMatrixStack* s_pMatrixStack = nullptr;
  // The matrix last given to the device as its world transform.
  static inline D3DXMATRIX* s_pCurrentWorldMatrix = nullptr;

  D3DXVECTOR3 m_vPreviousPosition{0, 0, 0};
  D3DXVECTOR3 m_vPosition{0, 0, 0};  // y is the height
  bool m_bPositionDirty = false;
  D3DXVECTOR3 m_vRotation{0, 0, 0};  // degrees: x pitch, y yaw, z roll
  bool m_bRotationDirty = false;
  float m_fTargetYaw = 0.0f;
  float m_fYawStep = 0.0f;
  bool m_bTurning = false;
  int m_nTurnSteps = 0;
  unsigned int m_nTurnStepsTotal = 0;
  D3DXVECTOR3 m_vScale{1, 1, 1};
  bool m_bScaleDirty = false;
  D3DXMATRIX m_mTranslation;
  D3DXMATRIX m_mRotation;
  D3DXMATRIX m_mScale;
  D3DXMATRIX m_mWorld;
  bool m_bTransformChanged = false;
  // Set by every ground placement; cleared by ComposeWorld. Subclasses fit their parts to
  // the terrain once after a move.
  bool m_bGroundPlacementChanged = false;
  D3DXMATRIX* m_pCurrentMatrix = nullptr;

 protected:
  // Appends a sub-object to the list and makes this its parent (taking it out of another
  // parent's list first); the object is then owned and deleted with this one.
  void AddChild(CRenderObject3D* child);

 private:
  CRefPtr<CRenderObject3D> m_pAttachment;
  ChildList m_Children;
  CRenderObject3D* m_pParent = nullptr;

  static inline int s_nLiveCount = 0;
};
