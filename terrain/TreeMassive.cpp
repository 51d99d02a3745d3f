/*
 * Collects tree instances into groups, bakes their planes into static device buffers, and then
 * sorts and draws them frame by frame. The trees are set up first through the group calls and
 * AddTree; FinishAdding closes that phase, and updating and drawing are refused before it. Update
 * classifies the instances around the camera, moves the collision circles to the nearest trees and
 * refills four dynamic index buffers. Render and RenderShadow then draw from those buffers, using
 * the counts and offsets of the same classification. The baked vertices stay in memory, so the
 * device buffers can be rebuilt after a device loss.
 */
#include "terrain/TreeMassive.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <cstring>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/GameErrors.h"
#include "core/GameException.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace NForest {

namespace {

constexpr int kCollideType = 110;
constexpr float kCollideHeight = 100.0f;
// 16-bit indices reach 0 to 65535, so exactly 65,536 vertices still fit; only one more calls for
// 32-bit indices.
constexpr UINT kWideVertexLimit = 65536;
constexpr const char* kTextureNameParameter = "sTreesTexName";

// An effect may leave a parameter out: the fallback then stands, and GetFloat is not called for a
// parameter that does not exist.
float EffectFloat(CEffect* effect, const char* name, float fallback) {
  float value = fallback;
  if (effect->GetParameterByName(nullptr, name) != nullptr) effect->GetFloat(name, &value);
  return value;
}

int EffectInt(CEffect* effect, const char* name, int fallback) {
  int value = fallback;
  if (effect->GetParameterByName(nullptr, name) != nullptr) effect->GetInt(name, &value);
  return value;
}

// Takes the pointer by reference and nulls it, so a second release does nothing and the null tests
// elsewhere see that the buffer is gone.
template <class T>
void ReleaseBuffer(T*& buffer) {
  if (buffer != nullptr) buffer->Release();
  buffer = nullptr;
}

// The camera's eye and its horizontal heading, from the view matrix the camera applies.
void CameraFrame(D3DXVECTOR3& eye, D3DXVECTOR2& heading) {
  D3DXMATRIX inverse;
  const D3DXMATRIX& view = CSingleton<CCamera>::Instance()->GetView();
  // The inverse of the view matrix is the camera's own frame in the world: its fourth row is the
  // eye, its third the direction it looks in. A view that cannot be inverted gives the eye at the
  // origin, looking along +z.
  if (D3DXMatrixInverse(&inverse, nullptr, &view) == nullptr) D3DXMatrixIdentity(&inverse);
  eye = D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
  heading = D3DXVECTOR2(inverse._31, inverse._33);
  const float length = std::sqrt(heading.x * heading.x + heading.y * heading.y);
  // A camera looking straight up or down has no horizontal heading: it stays (0, 0) instead of
  // being divided by zero.
  heading = length > 0.0f ? heading / length : D3DXVECTOR2(0, 0);
}

}  // namespace

TreeMassive::TreeMassive() {
  LoadEffect("PlaneTree", true);
  if (m_pEffect == nullptr) THROW_GAME_EXCEPTION("TreeMassive: no effect 'PlaneTree'");
  const char* texture = nullptr;
  if (m_pEffect->GetParameterByName(nullptr, kTextureNameParameter) != nullptr)
    m_pEffect->GetString(kTextureNameParameter, &texture);
  if (texture != nullptr && *texture != '\0') LoadTexture(texture, 0);
  // The handles are looked up once here. A parameter the effect lacks leaves a null handle, which
  // SetFade and SetLightsAndFog test before setting it.
  m_hTFactor = m_pEffect->GetParameterByName(nullptr, "dwTFactor");
  m_hAlphaRef = m_pEffect->GetParameterByName(nullptr, "dwAlphaRef");
  m_hLights = m_pEffect->GetParameterByName(nullptr, "lights");
  m_hFogStart = m_pEffect->GetParameterByName(nullptr, "fFogStart");
  m_hFogEnd = m_pEffect->GetParameterByName(nullptr, "fFogEnd");
  m_hFogColor = m_pEffect->GetParameterByName(nullptr, "vFogColor");
  m_hFarShadow = m_pEffect->GetTechniqueByName("RenderFarTreesShadow");
  m_hFar = m_pEffect->GetTechniqueByName("RenderFarTrees");
  m_hTransition = m_pEffect->GetTechniqueByName("RenderTransitionTrees");
  // The effect's own alpha reference is kept because SetFade later overwrites that parameter with
  // faded values and needs the original to scale from.
  m_nAlphaRef = EffectInt(m_pEffect, "dwAlphaRef", 0);

  m_Settings.m_fCrossFadeStart = EffectFloat(m_pEffect, "crossFadeDistanceStart", 0.0f);
  m_Settings.m_fCrossFadeEnd = EffectFloat(m_pEffect, "crossFadeDistanceEnd", 0.0f);
  m_Settings.m_fVisible = EffectFloat(m_pEffect, "visibleTreeDistance", 0.0f);
  m_Settings.m_fVisibleFade = EffectFloat(m_pEffect, "visibleTreeFadeDistance", 0.0f);
  m_Settings.m_fBiggestRadius = EffectFloat(m_pEffect, "biggestTreeRadius", 70.0f);
  m_Settings.m_fShadowCullRadius = EffectFloat(m_pEffect, "shadowCullRadius", 0.0f);
  m_fMinFadeDist = EffectFloat(m_pEffect, "MinFadeDist", 0.0f);
  m_fMaxFadeDist = EffectFloat(m_pEffect, "MaxFadeDist", 0.0f);
  m_fMinVisibleDist = EffectFloat(m_pEffect, "MinVisibleDist", 0.0f);
  m_fMaxVisibleDist = EffectFloat(m_pEffect, "MaxVisibleDist", 0.0f);
  const int collisionTrees = EffectInt(m_pEffect, "maxCollisionTrees", 0);
  if (collisionTrees < 0) {
    // The destructor does not run for a constructor that throws, so the effect is released by
    // hand.
    ReleaseEffect();
    throw CGameException("Value of parameter '_maxCollisionTrees'  must be >= 0", "TreeMassive", 223);
  }

  // Collision circles join the manager only once it knows its area.
  const NCollisionDetection::CollisionManager* manager = NCollisionDetection::CollisionManager::m_instance;
  const bool registerThem = manager != nullptr && manager->IsInitialised();
  for (int i = 0; i < collisionTrees; ++i) {
    auto owner = std::make_unique<PositionObject>();
    auto* collider = new NCollisionDetection::CollideObject(owner.get(), false, kCollideType, registerThem, false);
    collider->SetHeight(kCollideHeight);
    collider->SetPosition(*owner->GetPosition());
    // The owner is held by a unique_ptr but the circle by a plain pointer, because the collision
    // manager may delete the circle first.
    m_Collision.emplace_back(std::move(owner), collider);
  }
  // Counted last, so a constructor that throws leaves the count as it was; the destructor's
  // decrement matches only completed objects.
  ++s_nLive;
}

TreeMassive::~TreeMassive() noexcept(false) {
  ReleaseBuffers();
  NCollisionDetection::CollisionManager* manager = NCollisionDetection::CollisionManager::m_instance;
  // The collision manager owns every collide object and deletes them all when it clears:
  // only circles still alive are removed here.
  const std::list<NCollisionDetection::CollideObject*>& alive = NCollisionDetection::CollideObject::AllObjects();
  // The circles go before m_Collision is cleared, since they were built with pointers to the
  // owners that the clearing destroys. Each one leaves the manager before it is deleted, so the
  // manager is not left with a dangling pointer.
  for (auto& pair : m_Collision) {
    if (std::find(alive.begin(), alive.end(), pair.second) == alive.end()) continue;
    if (manager != nullptr && manager->IsInitialised()) manager->RemoveObject(pair.second);
    delete pair.second;
  }
  m_Collision.clear();
  // The vertex declaration is shared by all live massives; the last one to go releases it.
  if (--s_nLive == 0) ReleaseBuffer(s_pDeclaration);
  ReleaseEffect();
}

// Guards the calls that need the baked instances and the band lists.
void TreeMassive::RequireFinished() const {
  if (!m_bFinished) throw CGameException("You must call 'FinishAdding()' before call this method", "TreeMassive", 0);
}

// Guards the calls that change the groups. After FinishAdding, m_Instances points into the groups'
// vectors, and resizing one of them would leave those pointers dangling.
void TreeMassive::RequireOpen() const {
  if (m_bFinished) throw CGameException("You can not call this method after calling 'FinishAdding()'", "TreeMassive", 0);
}

void TreeMassive::SetGroupCount(int groups) {
  RequireOpen();
  if (groups < 0 || groups > MAX_GROUPS)
    THROW_GAME_EXCEPTION("TreeMassive: " + std::to_string(groups) + " tree groups (at most " +
                         std::to_string(MAX_GROUPS) + ")");
  m_Groups.resize(static_cast<std::size_t>(groups));
}

// Makes the places that AddTree fills. The limit here is for one group; the total over all groups
// is checked as trees are added. Places never filled are skipped by FinishAdding.
void TreeMassive::SetGroupSize(int group, int count) {
  RequireOpen();
  if (group < 0 || group >= static_cast<int>(m_Groups.size()))
    THROW_GAME_EXCEPTION("TreeMassive: no tree group " + std::to_string(group));
  if (count < 0 || count > MAX_INSTANCES)
    THROW_GAME_EXCEPTION("TreeMassive: " + std::to_string(count) + " trees in a group (at most " +
                         std::to_string(MAX_INSTANCES) + ")");
  m_Groups[static_cast<std::size_t>(group)].m_Instances.resize(static_cast<std::size_t>(count));
}

void TreeMassive::AddTree(int group, int indexInGroup, const D3DXMATRIX* world, Tree* tree) {
  RequireOpen();
  if (group < 0 || group >= static_cast<int>(m_Groups.size()))
    THROW_GAME_EXCEPTION("TreeMassive: no tree group " + std::to_string(group));
  ST_GROUP& g = m_Groups[static_cast<std::size_t>(group)];
  if (indexInGroup < 0 || indexInGroup >= static_cast<int>(g.m_Instances.size()))
    THROW_GAME_EXCEPTION("TreeMassive: no place " + std::to_string(indexInGroup) + " in tree group " +
                         std::to_string(group));
  if (world == nullptr || tree == nullptr) THROW_GAME_EXCEPTION("TreeMassive: a tree without matrix or type");
  ST_INSTANCE& instance = g.m_Instances[static_cast<std::size_t>(indexInGroup)];
  // Only a place filled for the first time counts towards the limit; setting the same place again
  // replaces its tree, even when the massive is full.
  if (!instance.m_bSet && m_nAdded >= MAX_INSTANCES)
    THROW_GAME_EXCEPTION("TreeMassive: more than " + std::to_string(MAX_INSTANCES) + " trees");
  const D3DXMATRIX& m = *world;
  // The translation is divided by the matrix's w: with _41 = 10 and _44 = 2 the tree stands at x =
  // 5. A zero w is taken as 1 to avoid the division by zero.
  const float w = m._44 != 0.0f ? m._44 : 1.0f;
  instance.m_mWorld = m;
  instance.m_vPosition = D3DXVECTOR3(m._41 / w, m._42 / w, m._43 / w);
  const float aw = std::fabs(w);
  // The scale on each axis is the length of that row of the matrix, which rotation does not
  // change: a row (0, 0, 2) with w = 1 gives 2. Lengths are positive, so a mirrored axis loses its
  // sign here, and w is taken without its sign as well.
  instance.m_vScale = D3DXVECTOR3(std::sqrt(m._11 * m._11 + m._12 * m._12 + m._13 * m._13) / aw,
                                  std::sqrt(m._21 * m._21 + m._22 * m._22 + m._23 * m._23) / aw,
                                  std::sqrt(m._31 * m._31 + m._32 * m._32 + m._33 * m._33) / aw);
  // The collision circle follows the x scale alone, whatever the other two axes are.
  instance.m_fCollisionRadius = tree->GetRadius() * instance.m_vScale.x;
  instance.m_nGroup = group;
  if (!instance.m_bSet) ++m_nAdded;
  instance.m_bSet = true;
  // A group has one tree type: the last tree passed in serves all the group's instances when they
  // are baked and drawn. The pointer is not owned and must stay valid as long as the massive
  // draws.
  g.m_pTree = tree;
}

void TreeMassive::FinishAdding() {
  RequireOpen();
  if (m_nAdded == 0)
    throw CGameException("TreeMassive::FinishAdding() cannot be called because no trees was added", "TreeMassive",
                         634);
  std::vector<D3DXVECTOR3> positions;
  std::vector<unsigned> firstIndex, indexCount;
  std::vector<std::uint32_t> indices;
  for (ST_GROUP& g : m_Groups) {
    for (ST_INSTANCE& instance : g.m_Instances) {
      // Unfilled places take no instance number. Positions, index ranges and m_Instances grow
      // together, so number i means the same tree in the bands and in m_Instances.
      if (!instance.m_bSet) continue;
      const std::vector<ST_TREE_PLANE_VERTEX>& plane = g.m_pTree->GetPlaneVertices();
      const std::vector<std::uint16_t>& planeIndices = g.m_pTree->GetPlaneIndices();
      // The planes of all instances share one vertex buffer, so the tree type's indices are
      // shifted by the vertices already there: if 8 vertices precede this instance, its index 3
      // becomes 11.
      const auto firstVertex = static_cast<std::uint32_t>(m_Vertices.size());
      for (ST_TREE_PLANE_VERTEX v : plane) {
        // Only the scale is baked into the plane. The position goes into the second stream, and
        // the matrix's rotation is left out: the planes take one common rotation from
        // SetPlaneParameters.
        v.m_Position[0] *= instance.m_vScale.x;
        v.m_Position[1] *= instance.m_vScale.y;
        v.m_Position[2] *= instance.m_vScale.z;
        m_Vertices.push_back(v);
        // The second stream is read per vertex like the first, so the instance's position is
        // repeated for each vertex of its plane.
        m_InstancePositions.push_back(instance.m_vPosition);
      }
      firstIndex.push_back(static_cast<unsigned>(indices.size()));
      indexCount.push_back(static_cast<unsigned>(planeIndices.size()));
      for (std::uint16_t index : planeIndices) indices.push_back(firstVertex + index);
      positions.push_back(instance.m_vPosition);
      m_Instances.push_back(&instance);
    }
  }
  m_bWideIndices = m_Vertices.size() > kWideVertexLimit;
  m_Bands.SetInstances(std::move(positions), std::move(firstIndex), std::move(indexCount), std::move(indices));
  CreateBuffers();
  FillBuffers();
  // Set last: if creating a buffer throws, the massive does not count as finished.
  m_bFinished = true;
}

void TreeMassive::CreateBuffers() {
  // Without a device or vertices the buffer pointers stay null, which Render and RenderShadow
  // test. The pointers are overwritten below, so older buffers must have been released before this
  // call, as OnLostDevice does.
  if (g_pD3DDevice == nullptr || m_Vertices.empty()) return;
  if (s_pDeclaration == nullptr) {
    // Stream 0 holds position, normal and texture coordinates at offsets 0, 12 and 24, which must
    // match ST_TREE_PLANE_VERTEX; stream 1 holds the instance position as a second position usage.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
        D3DDECL_END()};
    CheckD3DResult(g_pD3DDevice->CreateVertexDeclaration(elements, &s_pDeclaration), "TreeMassive", 1362);
  }
  DWORD usage = D3DUSAGE_WRITEONLY;
  // A device running vertex processing in software needs buffers created with the matching flag.
  if (g_pD3DDevice->GetSoftwareVertexProcessing()) usage |= D3DUSAGE_SOFTWAREPROCESSING;
  const auto vertices = static_cast<UINT>(m_Vertices.size());
  if (FAILED(g_pD3DDevice->CreateVertexBuffer(vertices * sizeof(ST_TREE_PLANE_VERTEX), usage, 0, D3DPOOL_DEFAULT,
                                              &m_pVB0, nullptr)))
    throw CGameException("Error creating vertex buffer", "TreeMassive", 1404);
  if (FAILED(g_pD3DDevice->CreateVertexBuffer(vertices * sizeof(D3DXVECTOR3), usage, 0, D3DPOOL_DEFAULT, &m_pVB1,
                                              nullptr)))
    throw CGameException("Error creating vertex buffer", "TreeMassive", 1413);
  // Each of the four index buffers has room for all instances, since one band may hold the whole
  // forest: 6,000 indices take 12,000 bytes at 16 bits, 24,000 at 32.
  const UINT bytes = static_cast<UINT>(m_Bands.GetTotalIndexCount() * (m_bWideIndices ? 4 : 2));
  const D3DFORMAT format = m_bWideIndices ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
  // The index buffers are rewritten at each update with a discarding lock, which Direct3D allows
  // only on dynamic buffers.
  const DWORD dynamic = usage | D3DUSAGE_DYNAMIC;
  // Runs parallel to the buffers below: the number goes into that buffer's exception, and 0 marks
  // the one whose result goes through CheckD3DResult instead.
  const int lines[] = {1421, 0, 1434, 1442};
  IDirect3DIndexBuffer9** buffers[] = {&m_pFarIB, &m_pTransitionIB, &m_pFadingIB, &m_pShadowIB};
  for (int i = 0; i < 4; ++i) {
    const HRESULT hr = g_pD3DDevice->CreateIndexBuffer(bytes, dynamic, format, D3DPOOL_DEFAULT, buffers[i], nullptr);
    if (lines[i] == 0) {
      CheckD3DResult(hr, "TreeMassive", 1428);
    } else if (FAILED(hr)) {
      throw CGameException("Error creating index buffer", "TreeMassive", lines[i]);
    }
  }
}

void TreeMassive::FillBuffers() {
  void* data = nullptr;
  if (m_pVB0 != nullptr && SUCCEEDED(m_pVB0->Lock(0, 0, &data, 0)) && data != nullptr) {
    std::memcpy(data, m_Vertices.data(), m_Vertices.size() * sizeof(ST_TREE_PLANE_VERTEX));
    m_pVB0->Unlock();
  }
  // Cleared so that the test below cannot pass on the pointer left by the first lock.
  data = nullptr;
  if (m_pVB1 != nullptr && SUCCEEDED(m_pVB1->Lock(0, 0, &data, 0)) && data != nullptr) {
    std::memcpy(data, m_InstancePositions.data(), m_InstancePositions.size() * sizeof(D3DXVECTOR3));
    m_pVB1->Unlock();
  }
}

void TreeMassive::ReleaseBuffers() {
  ReleaseBuffer(m_pVB0);
  ReleaseBuffer(m_pVB1);
  ReleaseBuffer(m_pFarIB);
  ReleaseBuffer(m_pTransitionIB);
  ReleaseBuffer(m_pFadingIB);
  ReleaseBuffer(m_pShadowIB);
}

// Returns false when nothing was written. For an empty list the buffer keeps its old indices, but
// they are not drawn, because the draws take their counts from the same lists.
bool TreeMassive::FillIndexBuffer(IDirect3DIndexBuffer9* buffer, const std::vector<std::uint32_t>& list) {
  if (buffer == nullptr || list.empty()) return false;
  void* data = nullptr;
  const UINT bytes = static_cast<UINT>(list.size() * (m_bWideIndices ? 4 : 2));
  // Discarding hands out fresh memory, so the device can still read last frame's indices without a
  // wait.
  if (FAILED(buffer->Lock(0, bytes, &data, D3DLOCK_DISCARD)) || data == nullptr) return false;
  CTreeBands::CopyIndices(list, data, m_bWideIndices);
  buffer->Unlock();
  return true;
}

// Only stored here: the next Update applies the circle when it classifies the instances.
void TreeMassive::SetHiddenCircle(float x, float y, float z, float radius) {
  m_Settings.m_bHidden = true;
  m_Settings.m_vHiddenCentre = D3DXVECTOR3(x, y, z);
  m_Settings.m_fHiddenRadius = radius;
}

void TreeMassive::ClearHiddenCircle() { m_Settings.m_bHidden = false; }

void TreeMassive::SetDistances(const float distances[4]) {
  // Replaces the distances the constructor read from the effect, from the next Update on.
  m_Settings.m_fCrossFadeStart = distances[0];
  m_Settings.m_fCrossFadeEnd = distances[1];
  m_Settings.m_fVisible = distances[2];
  m_Settings.m_fVisibleFade = distances[3];
}

void TreeMassive::Update(float elapsedMs) {
  RequireFinished();
  CRenderObject::Update(elapsedMs);
  D3DXVECTOR3 eye;
  D3DXVECTOR2 heading;
  CameraFrame(eye, heading);
  // Must come before the rest: the circles and all four index buffers are filled from its results.
  m_Bands.Classify(eye, heading, m_Settings);
  UpdateCollision();
  FillIndexBuffer(m_pShadowIB, m_Bands.GetShadowIndices());
  FillIndexBuffer(m_pFarIB, m_Bands.GetFarIndices());
  FillIndexBuffer(m_pTransitionIB, m_Bands.GetTransitionIndices());
  FillIndexBuffer(m_pFadingIB, m_Bands.GetFadingIndices());
}

void TreeMassive::UpdateCollision() {
  // The visible list is sorted nearest first, so the transition band's start is also the number of
  // near trees. With 10 circles and 4 near trees, the first 4 circles move and the other 6 stay as
  // they were.
  const std::size_t near = m_Bands.GetTransitionStart();
  for (std::size_t i = 0; i < m_Collision.size() && i < near; ++i) {
    const ST_INSTANCE* instance = m_Instances[static_cast<std::size_t>(m_Bands.GetVisible()[i].m_nInstance)];
    m_Collision[i].second->SetRadius(instance->m_fCollisionRadius);
    m_Collision[i].first->SetPosition(instance->m_vPosition);
    m_Collision[i].second->SyncPosition();
  }
}

void TreeMassive::SetLightsAndFog() {
  DWORD fogColor = 0, fogStart = 0, fogEnd = 0;
  g_pD3DDevice->GetRenderState(D3DRS_FOGCOLOR, &fogColor);
  g_pD3DDevice->GetRenderState(D3DRS_FOGSTART, &fogStart);
  g_pD3DDevice->GetRenderState(D3DRS_FOGEND, &fogEnd);
  // The fog colour is packed as alpha, red, green, blue from the top byte down: 0x80FF4000 gives
  // red 1.0, green 0.251, blue 0 and alpha 0.502.
  const D3DXVECTOR4 colour(static_cast<float>((fogColor >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((fogColor >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(fogColor & 0xFF) / 255.0f,
                           static_cast<float>((fogColor >> 24) & 0xFF) / 255.0f);
  float start = 0.0f, end = 0.0f;
  // Direct3D passes these two states as the bits of a float inside a DWORD, so the bits are
  // copied; a cast would convert the integer instead (0x42C80000 is 100.0).
  std::memcpy(&start, &fogStart, sizeof(float));
  std::memcpy(&end, &fogEnd, sizeof(float));
  // The planes' shader fogs by itself: without device fog it gets an empty range (no fog).
  DWORD fogOn = FALSE;
  g_pD3DDevice->GetRenderState(D3DRS_FOGENABLE, &fogOn);
  if (fogOn == FALSE) start = end = 0.0f;
  if (m_hFogColor != nullptr) m_pEffect->SetVector(m_hFogColor, &colour);
  if (m_hFogStart != nullptr) m_pEffect->SetFloat(m_hFogStart, start);
  if (m_hFogEnd != nullptr) m_pEffect->SetFloat(m_hFogEnd, end);
  D3DLIGHT9 light{};
  g_pD3DDevice->GetLight(0, &light);
  // Packed without gaps for a single SetValue; the order has to agree with the layout of the
  // effect's "lights".
  const float values[11] = {light.Direction.x, light.Direction.y, light.Direction.z,
                            light.Ambient.r,   light.Ambient.g,   light.Ambient.b,
                            light.Ambient.a,   light.Diffuse.r,   light.Diffuse.g,
                            light.Diffuse.b,   light.Diffuse.a};
  if (m_hLights != nullptr) m_pEffect->SetValue(m_hLights, values, sizeof(values));
}

void TreeMassive::SetPlaneParameters(bool shadow) {
  CCamera* camera = CSingleton<CCamera>::Instance();
  D3DXVECTOR3 eye;
  D3DXVECTOR2 heading;
  CameraFrame(eye, heading);
  // The heading's angle from +z: (0, 1) gives 0 degrees, (1, 0) gives 90, and (-1, 0) gives -90,
  // which wraps to 270. The half turn added below makes the planes' +z side point back against the
  // view, the same for all trees.
  float degrees = std::atan2(heading.x, heading.y) * 57.29578f;
  if (degrees < 0.0f) degrees += 360.0f;
  D3DXMATRIX rotation;
  D3DXMatrixRotationY(&rotation, (degrees + 180.0f) * 0.0174533f);
  m_pEffect->SetMatrix("mRotation", &rotation);
  if (shadow) {
    const D3DXMATRIX viewProj = camera->GetView() * camera->GetProjection();
    m_pEffect->SetMatrix("mViewProj", &viewProj);
  } else {
    // Vectors are rows here, so the left factor applies first: the plane is turned, then taken
    // into view space.
    const D3DXMATRIX rotView = rotation * camera->GetView();
    m_pEffect->SetMatrix("mView", &camera->GetView());
    m_pEffect->SetMatrix("mProj", &camera->GetProjection());
    m_pEffect->SetMatrix("mRotView", &rotView);
    SetLightsAndFog();
  }
  if (m_pTexture != nullptr) m_pEffect->SetTexture("treesTex", m_pTexture);
  g_pD3DDevice->SetVertexDeclaration(s_pDeclaration);
  g_pD3DDevice->SetStreamSource(0, m_pVB0, 0, sizeof(ST_TREE_PLANE_VERTEX));
  // The second stream stays bound after this; Render and RenderShadow unbind it when the planes
  // are done.
  g_pD3DDevice->SetStreamSource(1, m_pVB1, 0, sizeof(D3DXVECTOR3));
}

void TreeMassive::SetFade(float fade) {
  // The fade goes into the top byte, the alpha of a packed colour.
  if (m_hTFactor != nullptr) m_pEffect->SetInt(m_hTFactor, Tree::FadeByte(fade) << 24);
  if (m_hAlphaRef != nullptr)
    m_pEffect->SetInt(m_hAlphaRef, Tree::FadeByte(static_cast<float>(m_nAlphaRef) / 255.0f * fade));
}

void TreeMassive::DrawPlanes(D3DXHANDLE technique, IDirect3DIndexBuffer9* buffer, unsigned start, unsigned count) {
  // Fewer than three indices make no triangle; this also covers empty lists.
  if (buffer == nullptr || count < 3) return;
  g_pD3DDevice->SetIndices(buffer);
  m_pEffect->SetTechnique(technique);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT p = 0; p < passes; ++p) {
    m_pEffect->BeginPass(p);
    // The base vertex is 0 because the indices already carry their instance's vertex offset;
    // `start` counts indices, not triangles.
    g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_Vertices.size()), start,
                                       count / 3);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void TreeMassive::Render() {
  RequireFinished();
  if (g_pD3DDevice == nullptr || m_pVB0 == nullptr || !IsVisible()) return;
  SetPlaneParameters(false);
  const std::vector<ST_BAND_ENTRY>& visible = m_Bands.GetVisible();
  // Walks the band backwards, farthest tree first, so that nearer planes blend over farther ones.
  // With 10 visible trees and the band starting at 7 it draws 9, 8, 7; an empty band draws
  // nothing. Each tree needs its own draw because its fade is an effect parameter.
  for (std::size_t j = visible.size(); j-- > m_Bands.GetFadingStart();) {
    // In this band the stored fade tells how much is gone: 0.25 leaves the plane at 0.75.
    SetFade(1.0f - visible[j].m_fFade);
    DrawPlanes(m_hTransition, m_pFadingIB, visible[j].m_nListStart, m_Bands.GetIndexCount(visible[j].m_nInstance));
  }
  // The effect still holds the last tree's fade; the far planes need it full.
  SetFade(1.0f);
  DrawPlanes(m_hFar, m_pFarIB, 0, static_cast<unsigned>(m_Bands.GetFarIndices().size()));
  for (std::size_t j = m_Bands.GetFarStart(); j-- > m_Bands.GetTransitionStart();) {
    SetFade(visible[j].m_fFade);
    DrawPlanes(m_hTransition, m_pTransitionIB, visible[j].m_nListStart,
               m_Bands.GetIndexCount(visible[j].m_nInstance));
  }
  // The tree models are drawn next and do not use the instance positions, so the second stream is
  // taken off first.
  g_pD3DDevice->SetStreamSource(1, nullptr, 0, 0);
  for (std::size_t j = m_Bands.GetFarStart(); j-- > 0;) {
    const ST_INSTANCE* instance = m_Instances[static_cast<std::size_t>(visible[j].m_nInstance)];
    // A transition tree is drawn a second time here, with the complement of its plane's fade:
    // plane at 0.3, model at 0.7. Near trees are drawn whole.
    const float fade = j >= m_Bands.GetTransitionStart() ? 1.0f - visible[j].m_fFade : 1.0f;
    m_Groups[static_cast<std::size_t>(instance->m_nGroup)].m_pTree->Render(&instance->m_mWorld, fade, false, false);
  }
}

void TreeMassive::RenderShadow() {
  RequireFinished();
  // The shadow list is separate from the visible one, so this depends neither on the bands nor on
  // IsVisible.
  if (g_pD3DDevice == nullptr || m_pVB0 == nullptr || m_Bands.GetShadowIndices().empty()) return;
  SetPlaneParameters(true);
  DrawPlanes(m_hFarShadow, m_pShadowIB, 0, static_cast<unsigned>(m_Bands.GetShadowIndices().size()));
  g_pD3DDevice->SetStreamSource(1, nullptr, 0, 0);
}

void TreeMassive::OnLostDevice() {
  // Direct3D cannot reset a device while buffers of the default pool exist. The shared declaration
  // is nulled as well, so a further massive's call finds nothing left to release, and the first
  // one to create its buffers again makes a new declaration.
  ReleaseBuffers();
  ReleaseBuffer(s_pDeclaration);
}

void TreeMassive::OnResetDevice() {
  // Before FinishAdding there are no buffers to bring back.
  if (!m_bFinished) return;
  CreateBuffers();
  FillBuffers();
  // The new index buffers are empty; refilling them from the last classification lets a Render
  // that comes before the next Update draw the right trees.
  FillIndexBuffer(m_pShadowIB, m_Bands.GetShadowIndices());
  FillIndexBuffer(m_pFarIB, m_Bands.GetFarIndices());
  FillIndexBuffer(m_pTransitionIB, m_Bands.GetTransitionIndices());
  FillIndexBuffer(m_pFadingIB, m_Bands.GetFadingIndices());
}

}  // namespace NForest
