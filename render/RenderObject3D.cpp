/*
 * Places objects in the world by scale, rotation and position, and links them into a tree whose
 * parents delete their children. Update runs the base step, rebuilds the flagged matrices and then
 * goes down to the children. Drawing goes down the same tree with a shared matrix stack, each
 * level multiplying its own matrix onto its parent's. RotateTo only sets up a turn over several
 * steps, and FixedUpdate carries it out. The ground forms take their height from iHeightMap.
 */
#include "render/RenderObject3D.h"

#include "core/GameException.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/RenderObject2D.h"
#include "render/iHeightMap.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174533f;
// Turns that end this close to the last target are not started.
constexpr float YAW_EPSILON = 0.01f;

}  // namespace

CRenderObject3D::CRenderObject3D(const std::string& name, CCollector* collector, CRenderObject3D* parent)
    : CRenderObject(name, collector), m_pParent(parent) {
  D3DXMatrixIdentity(&m_mTranslation);
  D3DXMatrixIdentity(&m_mRotation);
  D3DXMatrixIdentity(&m_mScale);
  D3DXMatrixIdentity(&m_mWorld);
  ++s_nLiveCount;
}

CRenderObject3D::~CRenderObject3D() noexcept(false) {
  --s_nLiveCount;
  // A child deleted on its own leaves its parent's list here. One deleted by DeleteChildren
  // already has a null parent and skips this.
  if (m_pParent != nullptr) m_pParent->RemoveChild(this);
  m_pParent = nullptr;
  DeleteChildren();
  m_pAttachment.Release();
}

const std::string& CRenderObject3D::GetAnimName() {
  // The result is a reference, so it needs a string that outlives the call.
  static const std::string s_Empty;
  return s_Empty;
}

void CRenderObject3D::Update(float elapsedMs) {
  CRenderObject::Update(elapsedMs);
  // Comes after the base update, so a yaw step taken in FixedUpdate shows in the same frame.
  UpdateTransform();
  UpdateChildren(elapsedMs);
}

void CRenderObject3D::FixedUpdate() {
  if (!m_bTurning) return;
  ++m_nTurnSteps;
  m_vRotation.y += m_fYawStep;
  m_bRotationDirty = true;
  if (static_cast<unsigned int>(m_nTurnSteps) >= m_nTurnStepsTotal) {
    // Setting the exact target on the last step removes the rounding error gathered by the
    // repeated additions.
    m_vRotation.y = m_fTargetYaw;
    m_bTurning = false;
  }
}

void CRenderObject3D::RenderHierarchy(bool onGround, int pass) {
  // The children are drawn while this object's matrix is on the stack, so theirs build on it. The
  // pop must match the push to return the stack to the parent's level.
  PushTransform(onGround);
  RenderChildren(onGround, pass);
  PopTransform();
}

void CRenderObject3D::UpdateTransform() {
  if (m_bScaleDirty) ApplyScale();
  if (m_bRotationDirty) ApplyRotation();
  if (m_bPositionDirty) ApplyPosition();
  if (m_bTransformChanged) ComposeWorld();
}

void CRenderObject3D::ApplyScale() {
  D3DXMatrixScaling(&m_mScale, m_vScale.x, m_vScale.y, m_vScale.z);
  m_bScaleDirty = false;
  m_bTransformChanged = true;
}

void CRenderObject3D::ApplyRotation() {
  m_vRotation = D3DXVECTOR3(WrapDegrees(m_vRotation.x), WrapDegrees(m_vRotation.y), WrapDegrees(m_vRotation.z));
  D3DXMatrixRotationYawPitchRoll(&m_mRotation, m_vRotation.y * DEGREES_TO_RADIANS,
                                 m_vRotation.x * DEGREES_TO_RADIANS, m_vRotation.z * DEGREES_TO_RADIANS);
  m_bRotationDirty = false;
  m_bTransformChanged = true;
}

void CRenderObject3D::ApplyPosition() {
  // Only the translation row changes; the rest stays the identity set in the constructor.
  m_mTranslation._41 = m_vPosition.x;
  m_mTranslation._42 = m_vPosition.y;
  m_mTranslation._43 = m_vPosition.z;
  m_bPositionDirty = false;
  m_bTransformChanged = true;
}

void CRenderObject3D::ComposeWorld() {
  D3DXMATRIX m;
  // With row vectors this scales along the object's own axes, turns it about its own origin and
  // only then moves it.
  D3DXMatrixMultiply(&m, &m_mScale, &m_mRotation);
  D3DXMatrixMultiply(&m_mWorld, &m, &m_mTranslation);
  m_bTransformChanged = false;
  m_bGroundPlacementChanged = false;
}

void CRenderObject3D::PushTransform(bool onGround) {
  if (s_pMatrixStack == nullptr) THROW_GAME_EXCEPTION("CRenderObject3D::PushTransform without a matrix stack");
  s_pMatrixStack->Push();
  // The local form puts this matrix to the left of the parent's, so it is applied first. Push has
  // just duplicated the parent's entry, which the pop brings back.
  s_pMatrixStack->MultMatrixLocal(&m_mWorld);
  D3DXMATRIX* top = s_pMatrixStack->GetTop();
  m_pCurrentMatrix = top;
  // Writes into the stack entry itself, so the children inherit the height. In this mode the
  // position's y counts from the terrain: ground at 12 and y = 3 give 15.
  if (onGround) top->_42 = iHeightMap::GetTerrainHeight(top->_41, top->_43) + m_vPosition.y;
  s_pCamera->Apply3D();
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTransform(D3DTS_WORLD, top);
  s_pCurrentWorldMatrix = top;
}

void CRenderObject3D::PopTransform() {
  if (s_pMatrixStack != nullptr) s_pMatrixStack->Pop();
}

void CRenderObject3D::SetPosition(const D3DXVECTOR3& position) {
  // Each call replaces the previous position, so after two moves in one frame it holds the point
  // between them.
  m_vPreviousPosition = m_vPosition;
  m_vPosition = position;
  m_bPositionDirty = true;
}

void CRenderObject3D::Move(const D3DXVECTOR3& delta) {
  m_vPreviousPosition = m_vPosition;
  m_vPosition += delta;
  m_bPositionDirty = true;
}

void CRenderObject3D::SetGroundPosition(float x, float z) {
  m_vPreviousPosition = m_vPosition;
  m_vPosition = D3DXVECTOR3(x, iHeightMap::GetTerrainHeight(x, z), z);
  m_bGroundPlacementChanged = true;
  m_bPositionDirty = true;
}

void CRenderObject3D::MoveOnGround(float dx, float dz) {
  m_vPreviousPosition = m_vPosition;
  m_vPosition.x += dx;
  m_vPosition.z += dz;
  // The height is read at the new x and z, so both must be added first.
  m_vPosition.y = iHeightMap::GetTerrainHeight(m_vPosition.x, m_vPosition.z);
  m_bGroundPlacementChanged = true;
  m_bPositionDirty = true;
}

void CRenderObject3D::SetPlacement(const ST_PLACEMENT& placement) {
  m_vPreviousPosition = m_vPosition;
  m_vPosition.x = placement.m_fX;
  m_vPosition.z = placement.m_fZ;
  m_bGroundPlacementChanged = placement.m_bOnGround != 0;
  // A value of 1 samples the terrain; others take m_fY as given, although any non-zero one marks a
  // ground placement.
  m_vPosition.y = placement.m_bOnGround == 1 ? iHeightMap::GetTerrainHeight(placement.m_fX, placement.m_fZ)
                                             : placement.m_fY;
  m_bPositionDirty = true;
}

void CRenderObject3D::RotateTo(float yaw, unsigned int steps) {
  // The comparison is with the last target, not the current yaw, so repeating a request during a
  // turn does not restart it. Both ends of the circle are tested because a wrapped difference of
  // 359.995 is only 0.005 away.
  const float d = WrapDegrees(m_fTargetYaw - yaw);
  if (d < YAW_EPSILON || 360.0f - d < YAW_EPSILON) return;
  m_fTargetYaw = yaw;
  if (steps == 0) {
    // No steps to spread the turn over: the object faces the yaw at once.
    m_vRotation.y = yaw;
    m_bRotationDirty = true;
    m_bTurning = false;
    return;
  }
  // Takes the shorter way round. From 350 to 10 in 4 steps, e is 20 and each step is 5; from 10 to
  // 350, e is 340 and each step is -5.
  const float e = WrapDegrees(yaw - m_vRotation.y);
  m_fYawStep = e < 180.0f ? e / static_cast<float>(steps) : -(360.0f - e) / static_cast<float>(steps);
  m_bTurning = true;
  m_nTurnSteps = 0;
  m_nTurnStepsTotal = steps;
}

void CRenderObject3D::SetWorldTransform() {
  s_pCamera->Apply3D();
  // Sends the object's own matrix without its parents'; PushTransform is the form that includes
  // them.
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTransform(D3DTS_WORLD, &m_mWorld);
  s_pCurrentWorldMatrix = &m_mWorld;
}

void CRenderObject3D::GetWorldMatrix(D3DXMATRIX& out) {
  if (m_pParent == nullptr) {
    out = m_mWorld;
    return;
  }
  D3DXMATRIX parent;
  // Climbs to the root and multiplies on the way back. With no turn or scale, a child at x = 1
  // under a parent at x = 10 ends up at 11.
  m_pParent->GetWorldMatrix(parent);
  D3DXMatrixMultiply(&out, &m_mWorld, &parent);
}

void CRenderObject3D::GetWorldMatrixOnGround(D3DXMATRIX& out) {
  GetWorldMatrix(out);
  out._42 = iHeightMap::GetTerrainHeight(out._41, out._43) + m_vPosition.y;
}

void CRenderObject3D::AddChild(CRenderObject3D* child) {
  if (child == nullptr || child == this) return;
  // Leaving the old parent first keeps a child in one list, so that it is deleted once. Adding a
  // child again to the same parent just moves it to the end.
  if (child->m_pParent != nullptr) child->m_pParent->RemoveChild(child);
  child->m_pParent = this;
  m_Children.push_back(child);
}

void CRenderObject3D::RemoveChild(CRenderObject3D* child) {
  // Unlinks without deleting, so the child's lifetime passes to the caller.
  m_Children.remove(child);
  if (child != nullptr && child->m_pParent == this) child->m_pParent = nullptr;
}

void CRenderObject3D::DeleteChildren() {
  ChildList children;
  // The list is emptied before the first delete, so nothing a child's destructor does to
  // m_Children can disturb the loop.
  children.swap(m_Children);
  for (CRenderObject3D* child : children) {
    child->m_pParent = nullptr;
    delete child;
  }
}

void CRenderObject3D::UpdateChildren(float elapsedMs) {
  // This object's matrix is already rebuilt when Update gets here, so a child that calls
  // GetWorldMatrix sees its parent's placement for this frame.
  for (CRenderObject3D* child : m_Children) child->Update(elapsedMs);
}

void CRenderObject3D::RenderChildrenList(bool onGround, int pass) {
  // The ground flag is passed down unchanged, so each child is set on the terrain under its own x
  // and z.
  for (CRenderObject3D* child : m_Children) child->RenderHierarchy(onGround, pass);
}
