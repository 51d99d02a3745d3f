/*
 * Builds the world map's ground from its effect's settings and draws it each frame. Refinement
 * works on the CPU arrays m_Vertices and m_Faces; Upload copies the vertices into one of two
 * vertex buffers and takes the matching faces per cell. Render first brings the shadow texture up
 * to date, then marks the visible leaves, fills the index buffer with their faces, near ones
 * first, and draws them by passes. That order matters, since the shadow pass borrows the camera
 * and the filling reads the marks. Device objects are released on a lost device and made again on
 * reset from the CPU arrays.
 */
#include "terrain/Continent.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/Config.h"
#include "core/FrameSections.h"
#include "core/GameErrors.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "render/Camera.h"
#include "render/CameraState.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/ShadowManager.h"
#include "render/ShadowObject.h"
#include "render/Texture.h"
#include "sound/AmbientSoundManager.h"
#include "terrain/ContinentGeometry.h"
#include "terrain/ContinentReflection.h"
#include "terrain/CulledContinent.h"
#include "terrain/FindFace.h"
#include "terrain/MapHeight.h"
#include "terrain/QuadTree.h"
#include "terrain/Tesselation.h"
#include "terrain/TerrainHost.h"

namespace {

constexpr float kShadowNear = 1.0f;
constexpr float kShadowFar = 10000.0f;
// D3DUSAGE_DYNAMIC is what permits the D3DLOCK_DISCARD locks in FillVertexBuffer and
// RefreshAndFill.
constexpr DWORD kDynamicUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

int EffectInt(CEffect* effect, const char* name) {
  // Starts at 0, so a parameter that the call does not write reads as 0. The constructor raises
  // the buffer and shadow texture sizes from there to usable ones.
  int value = 0;
  effect->GetInt(name, &value);
  return value;
}

}  // namespace

// The steps depend on each other: the name read from the effect selects the data to load, the
// culled continent builds the tree, the tree's arrays fill the CPU copies, and the refinement is
// given those copies. The buffers come last because their least size is the vertex count.
CContinent::CContinent(CScene* /*owner*/, CShadowManager* shadows, const std::string& effectFile)
    : m_pShadowManager(shadows) {
  LoadEffect(effectFile, true);
  if (m_pEffect == nullptr) THROW_GAME_EXCEPTION("Continent: no effect '" + effectFile + "'");
  const char* name = nullptr;
  m_pEffect->GetString("sName", &name);
  // A std::string must not be assigned a null pointer, so a missing name becomes an empty one.
  m_sName = name != nullptr ? name : "";
  m_nLevel = EffectInt(m_pEffect, "dwLevel");
  m_nShadowTexSize = EffectInt(m_pEffect, "dwShadowTexSize");
  m_nVertexBufferSize = EffectInt(m_pEffect, "dwVertexBufferSize");
  m_nIndexBufferSize = EffectInt(m_pEffect, "dwIndexBufferSize");
  m_pEffect->GetFloat("fCloudsSpeed", &m_fCloudsSpeed);
  // An effect that names its plain grass range draws those faces through passes of their own.
  m_bGrassRange = SUCCEEDED(m_pEffect->GetFloat("fGrassMinHeight", &m_GrassRange.m_fMinHeight)) &&
                  SUCCEEDED(m_pEffect->GetFloat("fGrassMaxHeight", &m_GrassRange.m_fMaxHeight)) &&
                  SUCCEEDED(m_pEffect->GetFloat("fGrassMinUp", &m_GrassRange.m_fMinUp));

  m_pCulled = new CCulledContinent(m_sName, m_nLevel);
  m_pCulled->Build();
  const CQuadTree* tree = m_pCulled->m_pQuadTree.get();
  // These are copies, so the refinement can change them while the tree keeps its own arrays. Three
  // indices make one face: 300 indices give 100 faces. The memcpy below relies on ST_INDEX being
  // exactly three packed indices.
  m_Vertices.assign(tree->m_pVertices, tree->m_pVertices + tree->m_nVertexCount);
  m_Faces.resize(static_cast<std::size_t>(tree->m_nIndexCount / 3));
  if (!m_Faces.empty()) std::memcpy(m_Faces.data(), tree->m_pIndices, m_Faces.size() * sizeof(ST_INDEX));

  // The refinement gets the addresses of both vectors and changes them in its later Update calls,
  // so they must outlive it and must not be replaced by other objects.
  m_pTesselation = new NTesselation::CTesselation(&m_Faces, &m_Vertices, m_pCulled->m_pQuadTree.get());
  m_pTesselation->Init(m_sName);

  D3DXMatrixIdentity(&m_mAnim);
  m_pEffect->SetMatrix("mAnim", &m_mAnim);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Holds until the first Update sets the mask around the eye.
  m_pEffect->SetMatrix("mMaskCircle", &identity);
  D3DXMatrixIdentity(&m_mShadow);

  CMapHeight* heights = CSingleton<CMapHeight>::Instance();
  heights->Load(m_sName + "_HeightMap");
  m_fWidth = heights->m_fMaxX - heights->m_fMinX;
  m_fDepth = heights->m_fMaxZ - heights->m_fMinZ;

  m_pReflection = new CContinentReflection(m_sName);
  m_pReflection->Build();

  // A refined mesh larger than the effect's sizes grows the buffers (Upload, RefreshAndFill);
  // the start mesh sets the least size.
  m_nVertexCount = static_cast<int>(m_Vertices.size());
  m_nVertexBufferSize = std::max(m_nVertexBufferSize, m_nVertexCount);
  // Room for at least one triangle, because Direct3D cannot create a buffer of zero bytes.
  m_nIndexBufferSize = std::max(m_nIndexBufferSize, 3);
  CreateVertexBuffers();
  CreateIndexBuffer();
  FillVertexBuffer(m_pVB1);
  FillVertexBuffer(m_pVB2);

  if (m_nShadowTexSize <= 0) m_nShadowTexSize = 1;
  m_pShadowTexture = new CTexture(static_cast<UINT>(m_nShadowTexSize), static_cast<UINT>(m_nShadowTexSize), 1,
                                  D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT);
  CreateRenderToSurface();

  m_pAmbientSound = NSound::AmbientSoundManager::Instance();
  if (m_pAmbientSound != nullptr) {
    m_pAmbientSound->Load(D3DXVECTOR2(m_fWidth, m_fDepth), m_sName + "AmbientSoundCfg");
    if (const CConfig* config = CSingleton<CConfig>::m_instance) m_pAmbientSound->SetMasterVolume(config->m_fAmbientVolume);
  }
  // No buffer is current until the first Upload picks one; until then Render returns before
  // drawing.
  m_pCurrentVB = nullptr;
}

CContinent::~CContinent() noexcept(false) {
  // Only the pointer values are compared, so a manager that has already been replaced or deleted
  // is not touched.
  if (m_pAmbientSound != nullptr && NSound::AmbientSoundManager::Instance() == m_pAmbientSound) {
    // The host deletes it (the engine keeps its volume and forgets it).
    CHostSlot<ITerrainHost>::Get().ReleaseAmbientSound(m_pAmbientSound);
  }
  m_pAmbientSound = nullptr;
  ReleaseEffect();
  // The refinement was given the quadtree that m_pCulled owns, so it is deleted before it.
  delete m_pTesselation;
  m_pTesselation = nullptr;
  delete m_pReflection;
  m_pReflection = nullptr;
  delete m_pCulled;
  m_pCulled = nullptr;
  delete m_pShadowTexture;
  m_pShadowTexture = nullptr;
  ReleaseDeviceObjects();
  // The face finder and the height map hold data of this continent, so neither may keep it for the
  // next one.
  KillSingleton<CFindFace>();
  if (CMapHeight* heights = CSingleton<CMapHeight>::m_instance) heights->Clear();
}

CQuadTree* CContinent::GetQuadTree() const { return m_pCulled != nullptr ? m_pCulled->m_pQuadTree.get() : nullptr; }

void CContinent::CreateVertexBuffers() {
  const UINT bytes = static_cast<UINT>(m_nVertexBufferSize) * sizeof(ST_TERRAIN_VERTEX);
  for (IDirect3DVertexBuffer9** vb : {&m_pVB1, &m_pVB2}) {
    // An existing buffer is kept even when m_nVertexBufferSize has changed. A caller that wants
    // the new size must release the buffer and null its pointer first, as Upload does.
    if (*vb != nullptr) continue;
    const HRESULT hr = g_pD3DDevice->CreateVertexBuffer(bytes, kDynamicUsage, TERRAIN_FVF, D3DPOOL_DEFAULT, vb, nullptr);
    CheckD3DResult(hr, __FILE__, __LINE__);
    if (FAILED(hr) || *vb == nullptr) throw CGameException("Continent: Ошибка создания вершинного буфера", "Continent", 109);
  }
}

void CContinent::CreateIndexBuffer() {
  if (m_pIB != nullptr) return;
  // The indices are 16 bits wide, so a face cannot refer to a vertex past number 65535.
  const HRESULT hr = g_pD3DDevice->CreateIndexBuffer(static_cast<UINT>(m_nIndexBufferSize) * sizeof(std::uint16_t),
                                                     kDynamicUsage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_pIB, nullptr);
  CheckD3DResult(hr, __FILE__, __LINE__);
  if (FAILED(hr) || m_pIB == nullptr) throw CGameException("Continent: Ошибка создания индексного буфера", "Continent", 130);
}

void CContinent::CreateRenderToSurface() {
  if (m_pRenderToSurface != nullptr) return;
  // Size and format match the shadow texture, whose top level is the target. No depth buffer is
  // requested, which is why ShadowPass clears the colour only.
  const HRESULT hr = D3DXCreateRenderToSurface(g_pD3DDevice, static_cast<UINT>(m_nShadowTexSize),
                                               static_cast<UINT>(m_nShadowTexSize), D3DFMT_R5G6B5, FALSE,
                                               D3DFMT_UNKNOWN, &m_pRenderToSurface);
  CheckD3DResult(hr, __FILE__, __LINE__);
  if (FAILED(hr) || m_pRenderToSurface == nullptr)
    throw CGameException("Continent: Ошибка создания RenderToSurface", "Continent", 164);
}

// Each pointer is nulled after its release, so a second call does nothing and the Create
// functions, which skip what exists, make the objects anew. m_pCurrentVB only aliases one of the
// two vertex buffers and is not released itself.
void CContinent::ReleaseDeviceObjects() {
  if (m_pRenderToSurface != nullptr) m_pRenderToSurface->Release();
  m_pRenderToSurface = nullptr;
  for (IDirect3DVertexBuffer9** vb : {&m_pVB1, &m_pVB2}) {
    if (*vb != nullptr) (*vb)->Release();
    *vb = nullptr;
  }
  if (m_pIB != nullptr) m_pIB->Release();
  m_pIB = nullptr;
  m_pCurrentVB = nullptr;
}

void CContinent::FillVertexBuffer(IDirect3DVertexBuffer9* vb) {
  if (vb == nullptr || m_Vertices.empty()) return;
  void* data = nullptr;
  // The vertices must fit the buffer: the constructor sizes it for the start mesh, and Upload
  // grows it before filling.
  const UINT bytes = static_cast<UINT>(m_Vertices.size() * sizeof(ST_TERRAIN_VERTEX));
  if (FAILED(vb->Lock(0, bytes, &data, D3DLOCK_DISCARD)) || data == nullptr) return;
  std::memcpy(data, m_Vertices.data(), bytes);
  vb->Unlock();
}

void CContinent::Upload() {
  // A refined mesh over the buffers' size: both grow to it.
  if (static_cast<int>(m_Vertices.size()) > m_nVertexBufferSize) {
    for (IDirect3DVertexBuffer9** vb : {&m_pVB1, &m_pVB2}) {
      if (*vb != nullptr) (*vb)->Release();
      *vb = nullptr;
    }
    m_nVertexBufferSize = static_cast<int>(m_Vertices.size());
    // The old address would point to a released buffer and could mislead the comparison below.
    m_pCurrentVB = nullptr;
    CreateVertexBuffers();
  }
  // The two buffers take turns: null leads to m_pVB1, then m_pVB2, then m_pVB1 again. New vertices
  // thus go into the buffer that the last frames did not draw from.
  m_pCurrentVB = m_pCurrentVB == m_pVB1 ? m_pVB2 : m_pVB1;
  FillVertexBuffer(m_pCurrentVB);
  // Taken together with the vertices, so that the indices drawn later belong to the mesh just
  // uploaded.
  m_LeafFaces = m_pTesselation->GetCellFaces();
  m_nVertexCount = static_cast<int>(m_Vertices.size());
}

int CContinent::Retesselate() {
  // Runs the refinement to its end within this call, whereas RefreshAndFill makes one Update call
  // per frame and uploads when it returns 1.
  while (m_pTesselation->Update() == 0) {
  }
  Upload();
  return m_nVertexCount;
}

void CContinent::CameraCell(int& cx, int& cz) const {
  const CQuadTree* tree = GetQuadTree();
  const D3DXVECTOR3& eye = CSingleton<CCamera>::Instance()->m_vPosition;
  // Far beyond the ground (or at a position that is not a number) the cell is held at a
  // distance no camera reaches, so that the cell arithmetic of the drawing cannot overflow.
  constexpr int kFarCells = 1 << 16;
  // The limits are -65536 and 65536, not the edges of the grid, so the result can lie outside it
  // and must be checked before it is used as an index.
  cx = std::clamp(tree->CellX(eye.x), -kFarCells, kFarCells);
  cz = std::clamp(tree->CellZ(eye.z), -kFarCells, kFarCells);
}

void CContinent::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  const D3DXVECTOR3& eye = CSingleton<CCamera>::Instance()->m_vPosition;
  const D3DXMATRIX mask = CContinentGeometry::MaskMatrix(eye, m_fWidth, m_fDepth);
  m_pEffect->SetMatrix("mMaskCircle", &mask);
  if (m_pAmbientSound != nullptr) m_pAmbientSound->UpdateInPoint(eye);
}

void CContinent::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  // Only the matrix changes here; Render passes it to the effect.
  m_mAnim._32 = CContinentGeometry::ScrollClouds(m_mAnim._32, m_fCloudsSpeed);
}

// Moves the shared camera to the light, lets it choose the casters, redraws the texture if needed
// and puts the camera back. A return in between would leave the frame with the light's view. k and
// azimuth are set even when the old picture is kept, because Render needs them for the shadow
// matrix.
void CContinent::ShadowPass(int cx, int cz, float& k, float& azimuth) {
  CCamera* camera = CSingleton<CCamera>::Instance();
  ST_CAMERA_STATE saved;
  camera->GetState(saved);

  const CQuadTree* tree = GetQuadTree();
  // The middle of the cell; x counts up from the minimum and z down from the maximum. With cells
  // of 100 by 100, a minimum x of 0 and a maximum z of 1000, cell (2, 2) has its centre at x 250,
  // z 750.
  const D3DXVECTOR3 centre(tree->m_fMinX + tree->m_fCellWidth * (static_cast<float>(cx) + 0.5f), 0.0f,
                           tree->m_fMaxZ - tree->m_fCellDepth * (static_cast<float>(cz) + 0.5f));
  D3DLIGHT9 light{};
  // Straight down remains the direction if GetLight fails because light 0 was never set.
  light.Direction = D3DVECTOR{0.0f, -1.0f, 0.0f};
  g_pD3DDevice->GetLight(0, &light);
  const D3DXVECTOR3 direction(light.Direction.x, light.Direction.y, light.Direction.z);
  D3DXVECTOR3 offset;
  CContinentGeometry::ShadowLight(direction, offset, k, azimuth);

  // The light's view over the camera's cell; the casters are chosen by what it sees.
  camera->m_vPosition = centre + offset;
  camera->m_vTgPosition = centre;
  camera->m_bOnGround = false;
  camera->m_fHeight = 0.0f;
  camera->m_bNeedTgHeight = false;
  camera->m_bLookAtChanged = true;
  D3DXMATRIX projection;
  // The view is three cell depths wide and high, 300 by 300 for a depth of 100, so it reaches
  // beyond the camera's cell on each side.
  D3DXMatrixOrthoLH(&projection, 3.0f * tree->m_fCellDepth, 3.0f * tree->m_fCellDepth, kShadowNear, kShadowFar);
  camera->SetProjectionMatrix(projection);
  camera->Recalculate(false);
  m_ShadowCasters.clear();
  // Collected even in frames that keep the texture, since the casters' stamp is part of the key.
  if (m_pShadowManager != nullptr) m_pShadowManager->CollectCasters(m_ShadowCasters);
  const ST_SHADOW_KEY key{cx, cz, direction,
                          m_pShadowManager != nullptr ? m_pShadowManager->CastersStamp(m_ShadowCasters) : 0};

  // The same light over the same cell with the same casters draws the same picture: the
  // texture keeps it (and the scene is not left).
  if (!m_bShadowKept || s_bRedrawShadowEachFrame || !(key == m_ShadowKey)) {
    // Becomes true again only after a completed draw, so a failed attempt is repeated in the next
    // frame whatever the key says.
    m_bShadowKept = false;
    // Direct3D 9 scenes cannot be nested, and the render-to-surface object opens its own. The
    // frame's scene is therefore closed here and reopened below, on failure too, so Render must be
    // called inside a scene.
    g_pD3DDevice->EndScene();
    IDirect3DSurface9* surface = nullptr;
    IDirect3DTexture9* texture = m_pShadowTexture->GetD3DTexture();
    if (texture != nullptr) texture->GetSurfaceLevel(0, &surface);
    if (surface != nullptr && m_pRenderToSurface != nullptr &&
        SUCCEEDED(m_pRenderToSurface->BeginScene(surface, nullptr))) {
      g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
      for (CShadowObject* caster : m_ShadowCasters) caster->UpdateShadow();
      ++s_nShadowTextureDraws;
      m_bShadowKept = SUCCEEDED(m_pRenderToSurface->EndScene(D3DX_FILTER_NONE));
      m_ShadowKey = key;
    }
    // GetSurfaceLevel added a reference; a default-pool surface still held would make a later
    // device reset fail.
    if (surface != nullptr) surface->Release();
    g_pD3DDevice->BeginScene();
  }
  // The eye's view must be back before Render marks the visible cells and draws the ground.
  camera->SetState(saved);
  camera->Recalculate(false);
  camera->ResetMode();
}

// Needs the marks of MarkVisible, which Render calls just before. An Upload comes first, so that
// the faces counted and copied below are those of the current vertices.
void CContinent::RefreshAndFill() {
  if (m_pTesselation->Update() == 1) Upload();
  int cx = 0, cz = 0;
  CameraCell(cx, cz);
  const CQuadTree* tree = GetQuadTree();
  // The bounds are tested before the tree is asked. A negative cell turned unsigned fails them as
  // well: -1 becomes 4294967295.
  const CContinentGeometry::CellVisible visible = [tree](unsigned x, unsigned z) {
    return x < static_cast<unsigned>(tree->m_nSide) && z < static_cast<unsigned>(tree->m_nSide) &&
           tree->IsLeafVisible(x, z);
  };
  const unsigned faces = CContinentGeometry::CountVisibleFaces(m_LeafFaces, visible);
  // More faces than the index buffer holds: it grows to them.
  if (static_cast<int>(faces * 3) > m_nIndexBufferSize) {
    // The buffer only grows: 5000 visible faces need 15000 indices, and a later frame with fewer
    // faces reuses that room.
    if (m_pIB != nullptr) m_pIB->Release();
    m_pIB = nullptr;
    m_nIndexBufferSize = static_cast<int>(faces * 3);
    CreateIndexBuffer();
  }
  // The counts stay 0 until the indices are copied, so a failed lock makes Render draw nothing
  // rather than ranges of stale indices.
  m_nDrawTriangles = 0;
  m_nNearTriangles = 0;
  m_nNearGrassTriangles = 0;
  m_nFarGrassTriangles = 0;
  m_FaceScratch.resize(faces);
  unsigned nearFaces = 0;
  const unsigned drawn =
      CContinentGeometry::FillVisibleFaces(m_LeafFaces, visible, cx, cz, m_FaceScratch.data(), nearFaces);
  // Near and far cells each: their plain grass faces first.
  unsigned nearGrass = 0, farGrass = 0;
  if (m_bGrassRange) {
    // Each group is partitioned by itself, which keeps the border between near and far faces at
    // nearFaces. Without a grass range both grass counts stay 0.
    nearGrass = CContinentGeometry::PartitionPlainGrass(m_FaceScratch.data(), nearFaces, m_Vertices, m_GrassRange);
    farGrass = CContinentGeometry::PartitionPlainGrass(m_FaceScratch.data() + nearFaces, drawn - nearFaces,
                                                       m_Vertices, m_GrassRange);
  }
  void* data = nullptr;
  // With no visible faces the size is 0, which Direct3D takes as the whole buffer, so the call is
  // still valid.
  if (FAILED(m_pIB->Lock(0, faces * sizeof(ST_INDEX), &data, D3DLOCK_DISCARD)) || data == nullptr) return;
  if (drawn > 0) std::memcpy(data, m_FaceScratch.data(), drawn * sizeof(ST_INDEX));
  m_pIB->Unlock();
  m_nDrawTriangles = static_cast<int>(drawn);
  m_nNearTriangles = static_cast<int>(nearFaces);
  m_nNearGrassTriangles = static_cast<int>(nearGrass);
  m_nFarGrassTriangles = static_cast<int>(farGrass);
}

void CContinent::Render() {
  if (g_pD3DDevice == nullptr || m_pEffect == nullptr || m_pIB == nullptr) return;
  const bool shadows = m_pShadowManager != nullptr && m_pShadowManager->AreStaticShadowsOn();
  m_pEffect->SetTechnique(m_pEffect->GetTechniqueByName(shadows ? "GF3" : "WithoutShadows"));

  int cx = 0, cz = 0;
  CameraCell(cx, cz);
  float k = 1.0f, azimuth = 0.0f;
  {
    const CFrameSections part("continent shadow pass");
    ShadowPass(cx, cz, k, azimuth);
  }

  SetWorldTransform();
  const CQuadTree* tree = GetQuadTree();
  // Uses the same cell, k and azimuth as the shadow pass, so that the ground looks up the texture
  // where the casters were drawn.
  m_mShadow = CContinentGeometry::ShadowMatrix(cx, cz, tree->m_nSide, tree->m_fCellWidth, tree->m_fCellDepth, k,
                                               azimuth);
  m_pEffect->SetMatrix("mShadow", &m_mShadow);
  m_pEffect->SetTexture("tShadow", m_pShadowTexture);

  m_pCulled->MarkVisible(false);
  RefreshAndFill();
  if (m_pCurrentVB == nullptr) return;

  g_pD3DDevice->SetFVF(TERRAIN_FVF);
  g_pD3DDevice->SetStreamSource(0, m_pCurrentVB, 0, sizeof(ST_TERRAIN_VERTEX));
  g_pD3DDevice->SetIndices(m_pIB);
  m_pEffect->SetMatrix("mAnim", &m_mAnim);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  // The near cells' faces come first in the index buffer, and in each group the plain
  // grass ones. Through the effect's single passes (where it has them) each pixel is shaded
  // once: the near cells through pass 2 (the ground and its detail at once; first, so that
  // the far ground behind them is not shaded), the far ones through pass 0, and the plain
  // grass of each, where the effect has passes 4 and 3 for it, through those (no sand or
  // rock to read). Otherwise pass 0 draws all cells and pass 1 lays the detail over the
  // near ones.
  struct ST_PASS_DRAW {
    UINT m_nPass;
    int m_nFirst;
    int m_nCount;
  };
  const int nearFaces = std::min(m_nNearTriangles, m_nDrawTriangles);
  // Pass 2 exists only from three passes on, and pass 4 only from five.
  const bool onePass = passes >= 3 && !s_bNearGroundInTwoPasses;
  const bool grassPasses = onePass && passes >= 5;
  // A count of 0 empties the grass draws and leaves those faces in the ranges of passes 2 and 0.
  const int nearGrass = grassPasses ? m_nNearGrassTriangles : 0;
  const int farGrass = grassPasses ? m_nFarGrassTriangles : 0;
  // A fixed array: a steady frame allocates nothing.
  std::array<ST_PASS_DRAW, 4> draws{};
  std::size_t drawCount = 0;
  if (onePass) {
    // The four ranges join without gap or overlap. With 100 near faces, 40 of them grass, and 300
    // far faces, 120 of them grass, pass 4 draws faces 0 to 39, pass 2 faces 40 to 99, pass 3
    // faces 100 to 219 and pass 0 faces 220 to 399.
    draws = {{{4, 0, nearGrass},
              {2, nearGrass, nearFaces - nearGrass},
              {3, nearFaces, farGrass},
              {0, nearFaces + farGrass, m_nDrawTriangles - nearFaces - farGrass}}};
    drawCount = 4;
  } else {
    draws[0] = {0, 0, m_nDrawTriangles};
    // Starts at face 0 again, so the near faces are drawn a second time, over the result of pass
    // 0.
    draws[1] = {1, 0, nearFaces};
    drawCount = 2;
  }
  for (std::size_t i = 0; i < drawCount; ++i) {
    const ST_PASS_DRAW& draw = draws[i];
    // Skips empty ranges and passes the effect lacks; with a single pass only the ground is drawn.
    if (draw.m_nPass >= passes || draw.m_nCount <= 0) continue;
    m_pEffect->BeginPass(draw.m_nPass);
    // The start is counted in indices, the length in triangles: a range from face 40 starts at
    // index 120.
    g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_nVertexCount),
                                       static_cast<UINT>(3 * draw.m_nFirst), static_cast<UINT>(draw.m_nCount));
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void CContinent::RenderReflection() {
  if (m_pReflection != nullptr) m_pReflection->Render();
}

bool CContinent::PickRay(float ox, float oy, float oz, float dx, float dy, float dz, float* outX, float* outZ) {
  // Works on the CPU arrays, so no device buffer has to be read back.
  return CContinentGeometry::PickRay(m_Vertices, m_Faces, CSingleton<CCamera>::Instance()->m_vPosition, D3DXVECTOR3(ox, oy, oz),
                                     D3DXVECTOR3(dx, dy, dz), outX, outZ);
}

void CContinent::OnLostDevice() {
  CRenderObject3D::OnLostDevice();
  // The texture's picture does not survive the loss, so the next shadow pass must draw it whatever
  // the key says.
  m_bShadowKept = false;
  // Default-pool resources must be gone before Direct3D lets the device be reset.
  ReleaseDeviceObjects();
}

void CContinent::OnResetDevice() {
  CRenderObject3D::OnResetDevice();
  m_bShadowKept = false;
  CreateRenderToSurface();
  CreateVertexBuffers();
  CreateIndexBuffer();
  FillVertexBuffer(m_pVB1);
  FillVertexBuffer(m_pVB2);
  // The release left no current vertex buffer. This uploads the finished mesh and picks one, so
  // the next Render can draw at once.
  Retesselate();
}
