/*
 * Builds a scenery object from its Lua entry and decides, frame by frame, which of its two meshes
 * to draw. The constructor loads the gizmo, whose nodes supply the outline, then the model and the
 * placement, and works out both distances from the model's box and scale. Outside the editor it
 * goes on to turn the placement into world space, from which the collide objects are made. From
 * then on Update leaves m_bVisible and m_bBeyondView for Render, the shadow pass reads the second
 * of them, and m_mWorld is the placement the drawing methods share.
 */
#include "world/GizmoContourObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/Singleton.h"
#include "mesh/GdlModel.h"
#include "mesh/MeshObject3D.h"
#include "render/BackBufferTexture.h"
#include "render/CalcBoxCorners.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/EditorMode.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/ObjectShadowBox.h"
#include "render/ShadowManager.h"
#include "script/Table.h"

using NCollisionDetection::CollideObject;
using NCollisionDetection::CollisionManager;

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174533f;
// The view used for distances while no camera has a usable one.
constexpr float FALLBACK_FOV_DEGREES = 45.0f;
constexpr const char* SHADOW_EFFECT = "ObjectsToShadow";
constexpr const char* SCROLL_NAMES[8] = {"du0", "dv0", "su0", "sv0", "du1", "dv1", "su1", "sv1"};
constexpr std::size_t VERTEX_BYTES = 32;

// The gizmo entry [2] as a table (an empty one when it is not a table).
nScript::Table GizmoEntry(const nScript::Table& entry) {
  return entry.GetType(2) == LUA_TTABLE ? entry.GetTable(2) : nScript::Table(nScript::Table::ECreate::New);
}

// A mesh object of the model with the effect; without an effect name it has none (there is
// no file to look for).
CMeshObject3D* MakeMesh(const std::string& model, const std::string& effect, int loadFlags) {
  if (effect.empty()) return new CMeshObject3D(model, static_cast<CEffect*>(nullptr), loadFlags);
  return new CMeshObject3D(model, effect, loadFlags);
}

// The default stands in only for a slot that is not a table. A table that lacks components gets 0
// for them, so a scale of {2} becomes (2, 0, 0) and not (2, 1, 1).
D3DXVECTOR3 VectorOf(const nScript::Table& entry, int index, const D3DXVECTOR3& byDefault) {
  if (entry.GetType(index) != LUA_TTABLE) return byDefault;
  const nScript::Table v = entry.GetTable(index);
  return D3DXVECTOR3(v.GetNumber(1, 0.0f), v.GetNumber(2, 0.0f), v.GetNumber(3, 0.0f));
}

}  // namespace

bool GizmoContourObject::IsMovingTextureEffect(const std::string& effectName) {
  return effectName.rfind(MOVING_TEXTURE_PREFIX, 0) == 0;
}

void GizmoContourObject::NormaliseEntry(const nScript::Table& entry) {
  if (entry.GetType(2) == LUA_TTABLE) {
    const nScript::Table gizmo = entry.GetTable(2);
    if (gizmo.GetType(3) == LUA_TNUMBER) gizmo.SetString(3, DEFAULT_GIZMO_RANGE);
  }
  if (entry.GetType(6) != LUA_TSTRING) entry.SetString(6, DEFAULT_VIEW_RANGE);
}

// A single node is either the outline or the gizmo, never both. With two or more, the mesh is the
// gizmo and only the first two nodes are looked at: the first when it is named "Contour", else the
// second, whose name is not checked.
GizmoContourObject::ST_CONTOUR_CHOICE GizmoContourObject::ChooseContour(const NodeList& nodes) {
  ST_CONTOUR_CHOICE choice;
  if (nodes.empty()) return choice;
  if (nodes.size() == 1) {
    if (nodes.front()->m_sName == "Contour")
      choice.m_pContour = nodes.front().get();
    else
      choice.m_bKeepGizmo = true;
    return choice;
  }
  choice.m_bKeepGizmo = true;
  choice.m_pContour = nodes[0]->m_sName == "Contour" ? nodes[0].get() : nodes[1].get();
  return choice;
}

std::vector<D3DXVECTOR2> GizmoContourObject::ContourPoints(const ST_GDL_NODE& node, const D3DXMATRIX& world) {
  std::vector<D3DXVECTOR2> points;
  if (!node.m_pMesh) return points;
  const std::vector<std::uint8_t>& bytes = node.m_pMesh->m_Vertices;
  // The position is the first 12 bytes of each vertex. A tail shorter than a whole vertex is
  // skipped, so 70 bytes give two points.
  for (std::size_t at = 0; at + VERTEX_BYTES <= bytes.size(); at += VERTEX_BYTES) {
    D3DXVECTOR3 local;
    std::memcpy(&local, &bytes[at], sizeof local);
    D3DXVECTOR3 moved;
    D3DXVec3TransformCoord(&moved, &local, &world);
    points.emplace_back(moved.x, moved.z);
  }
  // The up vector's y below zero: the object stands upside down and its outline turns round.
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, &up, &world);
  if (turned.y < 0.0f) std::reverse(points.begin(), points.end());
  return points;
}

// With a scaled diagonal of 10 and a 90 degree view, the tangent of the half angle is 1 and the
// base distance 5; a range of 3 then gives 15. Twice the size gives twice the distance.
float GizmoContourObject::DistanceForRange(const D3DXVECTOR3& corner0, const D3DXVECTOR3& corner7,
                                           const D3DXVECTOR3& scale, float fovDegrees, float range) {
  const D3DXVECTOR3 d = corner7 - corner0;
  const D3DXVECTOR3 scaled(d.x * scale.x, d.y * scale.y, d.z * scale.z);
  const float length = std::sqrt(scaled.x * scaled.x + scaled.y * scaled.y + scaled.z * scaled.z);
  // RangeToDistance passes 0 when there is no camera. Angles outside the open interval from 0 to
  // 180 would give a zero, negative or meaningless tangent, so they take the fallback, and so does
  // NaN, which fails both comparisons.
  const float fov = fovDegrees > 0.0f && fovDegrees < 180.0f ? fovDegrees : FALLBACK_FOV_DEGREES;
  return 0.5f * length / std::tan(fov * DEGREES_TO_RADIANS * 0.5f) * range;
}

float GizmoContourObject::RangeValue(const std::string& rangeName) {
  const nScript::Table ranges("GizmoRanges");
  return ranges.GetType(rangeName.c_str()) == LUA_TNUMBER ? ranges.GetNumber(rangeName.c_str()) : 0.0f;
}

// Update, Render and UpdateShadow each pass a stamp of their own, so one does not use up the frame
// for another. Without a frame counter each call counts as the first and the stamp stays as it is.
bool GizmoContourObject::FirstInFrame(std::int64_t& stamp) {
  const std::uint32_t* frame = CBackBufferTexture::s_pFrameCounter;
  if (frame == nullptr) return true;
  if (static_cast<std::int64_t>(*frame) == stamp) return false;
  stamp = static_cast<std::int64_t>(*frame);
  return true;
}

GizmoContourObject::GizmoContourObject(const std::string& name, const nScript::Table& entry, std::string townName,
                                       ReflectionList* reflection, ScriptableRenderObject3D* parent)
    : ScriptableRenderObject3D(name, nullptr, parent),
      CShadowObject(false),
      m_sTownName(std::move(townName)),
      m_pReflection(reflection) {
  // The effect is shared by all live objects: the first one fetches it and the destructor of the
  // last one releases it. Each constructor must therefore be matched by one destructor, or the
  // count drifts.
  if (s_nLive++ == 0 && EffectManager::Instance() != nullptr)
    s_pShadowEffect = EffectManager::Instance()->GetShared(SHADOW_EFFECT);
  m_EditorTable = entry;

  // The gizmo mesh, its outline, and the defaults the entry lacks.
  NormaliseEntry(entry);
  const nScript::Table gizmo = GizmoEntry(entry);
  if (gizmo.GetType(1) == LUA_TSTRING) LoadGizmo(gizmo.GetString(1), gizmo.GetString(2, ""));

  // The model; a scrolling effect is made private so that its matrices are its own.
  const std::string effect = entry.GetString(8, "");
  m_pModel = MakeMesh(entry.GetString(1), effect, GDL_DEVICE_BUFFERS);
  if (IsMovingTextureEffect(effect)) {
    m_bMovingTexture = true;
    m_pModel->LoadEffect(effect, true);
    ReadScrollSpeeds();
  }

  m_vPreviousPosition = m_vPosition;
  m_vPosition = VectorOf(entry, 3, D3DXVECTOR3(0, 0, 0));
  m_vRotation = VectorOf(entry, 4, D3DXVECTOR3(0, 0, 0));
  m_vScale = VectorOf(entry, 5, D3DXVECTOR3(1, 1, 1));
  m_bPositionDirty = m_bRotationDirty = m_bScaleDirty = true;
  m_PositionTable = entry.GetTable(3);
  m_RotationTable = entry.GetTable(4);
  m_ScaleTable = entry.GetTable(5);

  // The distances depend on the model's box and on m_vScale, so the ranges can only be set after
  // both are in place.
  SetViewRange(entry.GetString(6));
  if (entry.GetBool(7, false)) SetReflected(true);
  if (m_pGizmo) SetLodRange(gizmo.GetString(3, DEFAULT_GIZMO_RANGE));

  m_pEditorBox = new DrawableBBox(this, m_pModel->GetBoxCorners(), DrawableBBox::EOT_OBJECT);

  // The entry is let go only after everything has been read from it. From then on ApplyScale works
  // from the range names stored in the object.
  if (!IsWorldEditorEnabled()) {
    PlaceInWorld();
    ReleaseTables();
    MakeShadowBox();
  }
}

GizmoContourObject::~GizmoContourObject() noexcept(false) {
  // The list holds plain pointers, so the object has to leave it before it dies.
  if (m_bReflected && m_pReflection != nullptr) m_pReflection->remove(this);
  // A dying collide object leaves the collision manager itself.
  for (CollideObject* object : m_Collision) delete object;
  m_Collision.clear();
  if (--s_nLive == 0 && s_pShadowEffect != nullptr) {
    s_pShadowEffect->Release();
    s_pShadowEffect = nullptr;
  }
}

void GizmoContourObject::LoadGizmo(const std::string& model, const std::string& effect) {
  m_pGizmo = nullptr;
  m_pContourMesh = nullptr;
  m_pContour = nullptr;
  // The geometry is kept for the gizmo mesh, unlike for the model, because ContourPoints reads its
  // vertices on the CPU.
  CRefPtr<CMeshObject3D> mesh = MakeMesh(model, effect, GDL_DEVICE_BUFFERS | GDL_KEEP_GEOMETRY);
  CGdlModel* gdl = mesh->GetModel();
  if (gdl == nullptr) return;
  const ST_CONTOUR_CHOICE choice = ChooseContour(gdl->m_Nodes);
  m_pContour = choice.m_pContour;
  // m_pContour is a plain pointer into this mesh's nodes, so one of the two references must hold
  // the mesh for as long as the outline is used. A mesh without nodes is held by neither.
  if (choice.m_bKeepGizmo)
    m_pGizmo = mesh;
  else if (m_pContour != nullptr)
    m_pContourMesh = mesh;
}

void GizmoContourObject::ReadScrollSpeeds() {
  CEffect* effect = m_pModel->GetEffect();
  if (effect == nullptr) return;
  for (int i = 0; i < 8; ++i) {
    float value = 0.0f;
    // A parameter that the effect lacks, or that is not finite, leaves its speed or scale at the 0
    // it started with.
    if (SUCCEEDED(effect->GetFloat(SCROLL_NAMES[i], &value)) && std::isfinite(value)) m_Scroll[i] = value;
  }
}

void GizmoContourObject::SetScrollMatrices() {
  CEffect* effect = m_pModel->GetEffect();
  if (!m_bMovingTexture || effect == nullptr) return;
  const float t = m_fClockMs / 1000.0f;
  for (int stage = 0; stage < 2; ++stage) {
    // Stage 0 takes the values 0 to 3 and stage 1 the values 4 to 7, each in the order du, dv, su,
    // sv.
    const float* s = m_Scroll + stage * 4;
    D3DXMATRIX m;
    // A row vector (u, v, 1) times this matrix gives u * su + du * t, and the same for v. With su
    // 2, du 0.1 and a clock of 5000 ms, u 0.5 becomes 1 + 0.5 = 1.5.
    std::memset(&m, 0, sizeof m);
    m._11 = s[2];
    m._22 = s[3];
    m._31 = s[0] * t;
    m._32 = s[1] * t;
    effect->SetMatrix(stage == 0 ? "mStage0TCMove" : "mStage1TCMove", &m);
  }
}

void GizmoContourObject::PlaceInWorld() {
  UpdateTransform();
  D3DXMATRIX world;
  GetWorldMatrixOnGround(world);
  m_mWorld = world;
  const D3DXVECTOR3 at(world._41, world._42, world._43);
  if (m_pContour != nullptr) {
    // The model stands where the outline is, turned like the object, its house and its town.
    float yaw = m_vRotation.y;
    // Only the angles about y are added, so pitch and roll of the owners do not reach the model
    // here. An object at 30 degrees in a house at 90 and a town at 45 ends at 165.
    for (CRenderObject3D* up = GetParent(); up != nullptr; up = up->GetParent()) yaw += up->m_vRotation.y;
    m_pModel->m_vPreviousPosition = m_pModel->m_vPosition;
    m_pModel->m_vPosition = at;
    m_pModel->m_bPositionDirty = true;
    m_pModel->m_vRotation.y = yaw;
    m_pModel->m_bRotationDirty = true;
  }
  m_vPreviousPosition = m_vPosition;
  m_vPosition = at;
  // The collision step takes the turn and scale from m_mWorld and the place from m_vPosition, so
  // both must already be in world space.
  if (m_pContour != nullptr) MakeCollision();
}

void GizmoContourObject::MakeCollision() {
  const bool cameraStop =
      GetName().find("Collision") != std::string::npos || m_sTownName.find("Collision") != std::string::npos;
  // The outline relative to the object: its points without the translation.
  D3DXMATRIX local = m_mWorld;
  local._41 = local._42 = local._43 = 0.0f;
  std::vector<const ST_GDL_NODE*> nodes{m_pContour};
  // Direct children of the outline node become obstacles of their own; deeper levels are not
  // visited.
  for (const auto& child : m_pContour->m_Children) nodes.push_back(child.get());
  // Without a ready manager the collide objects are still made and kept for the destructor, but
  // not registered.
  CollisionManager* manager = CollisionManager::m_instance;
  if (manager != nullptr && !manager->IsInitialised()) manager = nullptr;
  for (const ST_GDL_NODE* node : nodes) {
    const std::vector<D3DXVECTOR2> points = ContourPoints(*node, local);
    // Fewer than three points make no outline: no obstacle for them.
    if (points.size() < 3) continue;
    auto object = std::make_unique<CollideObject>(m_pModel.Get(), true, CONTOUR_COLLIDE_TYPE, false, cameraStop);
    object->SyncPosition();
    // This puts back the translation taken out of the points. For an unturned, unscaled object at
    // x 100, a vertex at x 2 gives the point 2 and the position 100; leaving the translation in
    // would count it twice.
    object->SetPosition(m_vPosition);
    // Until release() the unique_ptr owns the object, so a refused polygon deletes it here and the
    // manager never sees it.
    if (!object->SetPolygon(points.data(), static_cast<unsigned>(points.size()))) continue;
    object->ClearCircle();
    m_Collision.push_back(object.release());
    if (manager != nullptr) manager->AddObject(m_Collision.back());
  }
}

void GizmoContourObject::MakeShadowBox() {
  m_pEditorBox->TransformCorners();
  const D3DXVECTOR3* corners = m_pEditorBox->GetWorldCorners();
  const D3DXVECTOR3 d = corners[7] - corners[0];
  const float diagonalSq = d.x * d.x + d.y * d.y + d.z * d.z;
  // The limit is squared: a diagonal must be longer than 10. Written as a negation, the test also
  // turns away NaN.
  if (!(diagonalSq > SHADOW_BOX_MIN_DIAGONAL_SQ)) return;
  const D3DXVECTOR3 middle = (corners[0] + corners[3]) * 0.5f;
  SetBox(new ObjectShadowBox(middle.x, middle.y, middle.z, std::sqrt(diagonalSq)));
  if (g_pShadowManager != nullptr) g_pShadowManager->Register(this);
}

float GizmoContourObject::RangeToDistance(float range) {
  const D3DXVECTOR3* box = m_pModel->GetBoxCorners();
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  return DistanceForRange(box[0], box[7], m_vScale, camera != nullptr ? camera->m_fFov : 0.0f, range);
}

void GizmoContourObject::SetViewRange(const std::string& rangeName) {
  m_sViewRange = rangeName;
  const float distance = RangeToDistance(RangeValue(rangeName));
  // Stored squared to match CameraDistanceSq, so a distance of 15 is kept as 225.
  m_fViewDistanceSq = distance * distance;
  if (IsBound(m_EditorTable)) m_EditorTable.SetString(6, rangeName.c_str());
}

void GizmoContourObject::SetLodRange(const std::string& rangeName) {
  m_sGizmoRange = rangeName;
  const float distance = RangeToDistance(RangeValue(rangeName));
  m_fGizmoDistanceSq = distance * distance;
  if (IsBound(m_EditorTable) && m_EditorTable.GetType(2) == LUA_TTABLE)
    m_EditorTable.GetTable(2).SetString(3, rangeName.c_str());
}

void GizmoContourObject::SetReflected(bool reflected) {
  // The list changes only when the flag does, which keeps the object in it at most once. The flag
  // itself is set even when there is no list.
  if (m_pReflection != nullptr && reflected != m_bReflected) {
    if (reflected)
      m_pReflection->push_back(this);
    else
      m_pReflection->remove(this);
  }
  m_bReflected = reflected;
  if (IsBound(m_EditorTable)) m_EditorTable.SetBool(7, reflected);
}

void GizmoContourObject::ApplyScale() {
  ScriptableRenderObject3D::ApplyScale();
  if (!m_pGizmo) return;
  // Both distances grow with the scale, so they are worked out again from the range names: those
  // in the entry while it is bound, else the stored ones.
  if (IsBound(m_EditorTable)) {
    SetViewRange(m_EditorTable.GetString(6, DEFAULT_VIEW_RANGE));
    SetLodRange(GizmoEntry(m_EditorTable).GetString(3, DEFAULT_GIZMO_RANGE));
  } else {
    SetViewRange(m_sViewRange);
    SetLodRange(m_sGizmoRange);
  }
}

float GizmoContourObject::CameraDistanceSq() const { return m_pEditorBox->DistanceSqToCameraXZ(); }

void GizmoContourObject::Update(float elapsedMs) {
  if (!FirstInFrame(m_nUpdateStamp)) return;
  m_pEditorBox->TransformCorners();
  m_bVisible = m_pEditorBox->IsInFrustum();
  // Off screen, m_bBeyondView keeps its last value. Render tests m_bVisible first, but the shadow
  // pass reads only m_bBeyondView and so goes by that older answer.
  if (!m_bVisible) return;
  CRenderObject3D::Update(elapsedMs);
  m_pEditorBox->Update(elapsedMs);
  m_bBeyondView = CameraDistanceSq() > m_fViewDistanceSq;
  // The clock stands still while the object is off screen, so scrolling resumes where it stopped
  // instead of jumping.
  m_fClockMs += elapsedMs;
}

void GizmoContourObject::Render() {
  if (!FirstInFrame(m_nRenderStamp)) return;
  if (!m_bVisible || m_bBeyondView) return;
  SetWorldTransform();
  // With a gizmo distance of 15 and a view distance of 60, the model is drawn at 10, the gizmo at
  // 40 and nothing at 70. Without a gizmo the model is drawn all the way to the view distance.
  if (m_pGizmo && CameraDistanceSq() > m_fGizmoDistanceSq) {
    m_pGizmo->m_mWorld = m_mWorld;
    m_pGizmo->RenderWithEffect(nullptr);
    return;
  }
  SetScrollMatrices();
  m_pModel->m_mWorld = m_mWorld;
  m_pModel->RenderWithEffect(nullptr);
}

void GizmoContourObject::FixedUpdate() {
  if (m_pGizmo) m_pGizmo->FixedUpdate();
  m_pModel->FixedUpdate();
}

CUpdateObject* GizmoContourObject::Detach() {
  // Scrolling objects are drawn in the battle too; the others stay on the world map.
  return m_bMovingTexture ? CRenderObject3D::Detach() : nullptr;
}

bool GizmoContourObject::IsPickable() { return m_pGizmo && m_bVisible; }

bool GizmoContourObject::HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  return m_pGizmo && m_pGizmo->IntersectRay(origin, direction, m_pGizmo->m_mWorld, 0);
}

void GizmoContourObject::RenderHierarchy(bool onGround, int pass) {
  PushTransform(onGround);
  m_pEditorBox->RenderForOwner();
  // Off the ground the view distance does not count and only a gizmo is drawn. On the ground the
  // choice between gizmo and model is the one Render makes.
  if ((!onGround || CameraDistanceSq() < m_fViewDistanceSq) && m_pEditorBox->IsInFrustum()) {
    if (!onGround) {
      if (m_pGizmo) m_pGizmo->RenderHierarchy(onGround, pass);
    } else if (m_pGizmo && CameraDistanceSq() > m_fGizmoDistanceSq) {
      m_pGizmo->RenderHierarchy(onGround, pass);
    } else {
      SetScrollMatrices();
      m_pModel->RenderHierarchy(onGround, pass);
    }
  }
  PopTransform();
}

void GizmoContourObject::RenderReflection() {
  if (!m_pGizmo) return;
  if (CCamera* camera = CSingleton<CCamera>::m_instance) camera->Apply3D();
  SetWorldTransform();
  m_pGizmo->RenderHierarchy(true, 0);
}

std::uint64_t GizmoContourObject::GetShadowStamp() const {
  // This must pick the mesh the way UpdateShadow does, or the stamp would describe a different
  // shadow from the one drawn.
  const CMeshObject3D* mesh = m_pGizmo ? m_pGizmo.Get() : m_pModel.Get();
  const int frame = mesh != nullptr ? mesh->m_nCurrentFrame : -1;
  // The shadow is drawn at height 0: the placement's height does not count.
  D3DXMATRIX world = m_mWorld;
  world._42 = 0.0f;
  // The bytes of the pointer go in, not the mesh's contents: another mesh changes the stamp, an
  // edit inside the same mesh does not.
  std::uint64_t stamp = MixStamp(STAMP_SEED, &mesh, sizeof mesh);
  stamp = MixStamp(stamp, &frame, sizeof frame);
  stamp = MixStamp(stamp, &world, sizeof world);
  stamp = MixStamp(stamp, &m_bBeyondView, sizeof m_bBeyondView);
  return MixStamp(stamp, &s_pShadowEffect, sizeof s_pShadowEffect);
}

void GizmoContourObject::UpdateShadow() {
  if (!FirstInFrame(m_nShadowStamp) || m_bBeyondView || s_pShadowEffect == nullptr) return;
  CMeshObject3D* mesh = m_pGizmo ? m_pGizmo.Get() : m_pModel.Get();
  // The height is flattened in the shared matrix itself, so it has to be put back before Render
  // uses that matrix.
  m_mWorld._42 = 0.0f;
  SetWorldTransform();
  mesh->m_mWorld = m_mWorld;
  mesh->RenderWithEffect(s_pShadowEffect);
  // PlaceInWorld set m_vPosition from this same matrix, so its y is the height that was
  // overwritten.
  m_mWorld._42 = m_vPosition.y;
}
