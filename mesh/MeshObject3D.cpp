/*
 * Animates, places and draws a model through one sub-object per model node. Update picks the level
 * of detail and the visibility that later draws use, and FixedUpdate advances the frame, with root
 * motion if enabled. ComposeWorld and PlaceByMatrix pass the world matrix on to the sub-objects
 * and then rebuild the world box from it, so the box tested against the frustum follows the last
 * placement.
 */
#include "mesh/MeshObject3D.h"

#include <cmath>

#include "mesh/GdlModel.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/Frustum.h"
#include "render/iHeightMap.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174533f;
constexpr float RADIANS_TO_DEGREES = 57.29578f;
// Levels of detail beyond any model's; keeps the conversion of far distances defined.
constexpr float MAX_LOD = 1.0e6f;

}  // namespace

CMeshObject3D::CMeshObject3D(const std::string& name, const std::string& effectName, int loadFlags)
    : CBaseMeshObject3D(name, effectName, loadFlags) {
  Init();
}

CMeshObject3D::CMeshObject3D(const std::string& name, CEffect* effect, int loadFlags)
    : CBaseMeshObject3D(name, effect, loadFlags) {
  Init();
}

CMeshObject3D::~CMeshObject3D() noexcept(false) { m_SubObjects.clear(); }

// Needs the loaded model and the shared frustum to exist already. The box starts as the model's
// untransformed corners, and TransformBox later replaces them with world positions.
void CMeshObject3D::Init() {
  m_SubObjects.reserve(m_pModel->m_Nodes.size());
  for (const auto& node : m_pModel->m_Nodes) {
    m_SubObjects.push_back(std::make_unique<CMeshSubObject3D>());
    m_SubObjects.back()->Init(node.get());
  }
  for (int i = 0; i < 8; ++i) m_vBox[i] = m_pModel->m_vBoxCorners[i];
  m_bInFrustum = s_pFrustum->IsBoxVisible(m_vBox);
  m_bRootMotion = false;
}

void CMeshObject3D::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  const D3DXVECTOR3 toEye = s_pCamera->m_vPosition - m_vPosition;
  // One level per 10 units from the camera: a distance of 37 gives level 3.
  const float lod = D3DXVec3Length(&toEye) / 10.0f;
  m_nCurrentLod = lod < MAX_LOD ? static_cast<int>(lod) : static_cast<int>(MAX_LOD);
  m_bInFrustum = s_pFrustum->IsBoxVisible(m_vBox);
}

// Draws with whatever world transform the device holds and makes no visibility test; both are left
// to the callers.
void CMeshObject3D::DrawTrees(CEffect* effect) {
  if (effect == nullptr) return;
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    effect->BeginPass(pass);
    for (auto& sub : m_SubObjects) sub->RenderTree(m_nCurrentFrame, m_nCurrentLod);
    effect->EndPass();
  }
  effect->End();
}

void CMeshObject3D::Render() {
  if (!m_bInFrustum) return;
  SetWorldTransform();
  DrawTrees(m_pEffect);
}

// Unlike Render, it leaves the world transform alone, so the caller must have set it.
void CMeshObject3D::DrawPassesCurrentLod() {
  if (!m_bInFrustum) return;
  DrawTrees(m_pEffect);
}

void CMeshObject3D::RenderHierarchy(bool /*onGround*/, int /*pass*/) { DrawTrees(m_pEffect); }

void CMeshObject3D::RenderWithEffect(CEffect* effect) { DrawTrees(effect != nullptr ? effect : m_pEffect); }

void CMeshObject3D::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  if (m_bAnimate) StepAnimation();
}

void CMeshObject3D::StepAnimation() {
  // The wrap to frame 0 returns before root motion, so the jump from the track's end back to its
  // start never moves the object.
  if (++m_nCurrentFrame >= m_nFrameCount) {
    m_nCurrentFrame = 0;
    return;
  }
  if (!m_bRootMotion) return;
  // A track shorter than the animation gives no motion where its points are missing.
  const int frame = m_nCurrentFrame;
  const D3DXVECTOR3* track = GetTrackPoints();
  float dx = 0, dz = 0;
  if (track != nullptr && frame >= 1 && frame < GetTrackLength()) {
    dx = track[frame].x - track[frame - 1].x;
    dz = track[frame].z - track[frame - 1].z;
  }
  const float a = m_vRotation.y * DEGREES_TO_RADIANS;
  // Turns the track step by the object's yaw: at 90 degrees a step of dz = 1 and dx = 0 moves the
  // object by 1 along x and 0 along z.
  MoveOnGround(std::sin(a) * dz + std::cos(a) * dx, std::cos(a) * dz - std::sin(a) * dx);
}

void CMeshObject3D::TransformBox() {
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&m_vBox[i], &m_pModel->m_vBoxCorners[i], &m_mWorld);
}

void CMeshObject3D::ComposeWorld() {
  // Read before the base call, so nothing the base does to the flag can change the decision below.
  const bool placedOnGround = m_bGroundPlacementChanged;
  CRenderObject3D::ComposeWorld();
  for (auto& sub : m_SubObjects) sub->UpdateMatrix(m_mWorld);
  if (placedOnGround) {
    for (auto& sub : m_SubObjects) sub->PlaceOnGround(0);
  }
  TransformBox();
}

void CMeshObject3D::PlaceByMatrix(const D3DXMATRIX& matrix) {
  D3DXMatrixMultiply(&m_mWorld, &m_mWorld, &matrix);
  m_vPosition.x = m_mWorld._41;
  m_vPosition.z = m_mWorld._43;
  // The previous y serves as the height over the terrain, so it must be read before
  // m_vPreviousPosition is overwritten below.
  m_vPosition.y = iHeightMap::GetTerrainHeight(m_vPosition.x, m_vPosition.z) + m_vPreviousPosition.y;
  // Keeps the matrix's translation in step with the new height.
  m_mWorld._42 = m_vPosition.y;

  const D3DXVECTOR3 zAxis(0, 0, 1);
  D3DXVECTOR3 facing;
  D3DXVec3TransformNormal(&facing, &zAxis, &m_mWorld);
  float yaw = std::atan2(facing.x, facing.z);
  // atan2 gives -pi..pi, and this shifts the negative half up: a facing of (-1, 0, 0) gives -90
  // degrees, stored as 270.
  if (facing.x < 0) yaw += 2 * D3DX_PI;
  m_vRotation.y = yaw * RADIANS_TO_DEGREES;
  m_vPreviousPosition = m_vPosition;
  m_bPositionDirty = true;
  m_bRotationDirty = true;
  UpdateNow();

  for (auto& sub : m_SubObjects) {
    sub->UpdateMatrix(m_mWorld);
    sub->PlaceOnGround(m_vPreviousPosition.y);
  }
  // The sub-objects have just been placed with the object's height; a flag still set would let
  // ComposeWorld place them again with 0.
  m_bGroundPlacementChanged = false;
  TransformBox();
}
