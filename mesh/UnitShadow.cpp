/*
 * Draws a unit's shadow in two steps: the posed model is drawn as seen from the light into a tile
 * of a shared atlas texture, then a plane at the unit's position shows that tile. The first Render
 * of a frame fills tiles for the shadows drawn in the frame before, so the render target is
 * switched once for the group. A shadow whose tile is absent or out of date uses the last tile,
 * the spare one, just before its plane is drawn. The atlas, its target and the plane effect are
 * static and live as long as some instance does.
 */
#include "mesh/UnitShadow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Config.h"
#include "core/GameException.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/SimpleAnimation.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/RenderObject3D.h"
#include "render/ShadowManager.h"
#include "render/Texture.h"

namespace {

// The level of detail the model is drawn at into the shadow texture.
constexpr int SHADOW_LOD = 100;
// How far the light's eye stands from the unit.
constexpr float LIGHT_DISTANCE = 50.0f;
// Below this height the light is raised to the minimum.
constexpr double LOWEST_LIGHT = 35.35533668417615;
// Applied to the model's height: a height of 2 gives a shadow size of 7, so the light's view and
// the plane are both 14 wide.
constexpr float SHADOW_SIZE_FACTOR = 3.5f;
// Texels around the posed points that may still be lit: the pixels the figure's edges cover
// and the plane's linear filtering reaching one texel further, with some to spare.
constexpr float PICTURE_SLACK = 3.0f;
constexpr float PI = 3.1415927f;
constexpr float TWO_PI = 6.2831854820251465f;

}  // namespace

CUnitShadow::CUnitShadow(CBaseMeshObject3D* model, CRenderObject3D* animated, bool onGround,
                         const std::string& effectName)
    : m_pModel(model), m_pAnimated(animated) {
  Init(onGround, effectName);
}

CUnitShadow::CUnitShadow(CSimpleAnimation* const* clipSlot, CRenderObject3D* animated, bool onGround,
                         const std::string& effectName)
    : m_ppClip(clipSlot), m_pAnimated(animated) {
  Init(onGround, effectName);
}

std::unique_ptr<CUnitShadow> CUnitShadow::ForFigure(CSimpleAnimation* const* clipSlot, CRenderObject3D* figure) {
  // Creating the first shadow without a device would throw in CreateShared; callers of ForFigure
  // get null instead.
  if (g_pD3DDevice == nullptr) return nullptr;
  return std::make_unique<CUnitShadow>(clipSlot, figure, true, FIGURE_EFFECT);
}

std::unique_ptr<CUnitShadow> CUnitShadow::ForFigure(CBaseMeshObject3D* model, CRenderObject3D* figure) {
  if (g_pD3DDevice == nullptr) return nullptr;
  return std::make_unique<CUnitShadow>(model, figure, true, FIGURE_EFFECT);
}

void CUnitShadow::Init(bool onGround, const std::string& effectName) {
  D3DXMatrixIdentity(&m_mLightProjection);
  D3DXMatrixIdentity(&m_mShadow);
  // The shared objects must exist before the plane is built from them. If this throws, the
  // instance is neither counted nor listed, so nothing has to be undone.
  if (s_nInstances == 0) CreateShared();
  ++s_nInstances;
  s_Live.push_back(this);
  try {
    Resize();
    m_Plane.Build(s_pPlaneEffect, 4, 4, onGround);
    m_Plane.SetTexture(s_pRenderTexture);
    m_Plane.SetScale(D3DXVECTOR3(2.0f * m_fShadowSize, 1.0f, 2.0f * m_fShadowSize));
    if (!onGround) m_Plane.SetFixedHeight(0.0f);
    LoadEffect(effectName, false);
  } catch (...) {
    // The destructor does not run for a constructor that throws: leave the count here.
    std::erase(s_Live, this);
    if (--s_nInstances == 0) ReleaseShared();
    throw;
  }
  m_nLastUpdateFrame = -1;
}

CUnitShadow::~CUnitShadow() noexcept(false) {
  // Leaves the list first, since DrawFrameTiles walks it and calls into its members.
  std::erase(s_Live, this);
  if (--s_nInstances == 0) ReleaseShared();
}

void CUnitShadow::CreateShared() {
  if (g_pD3DDevice == nullptr) THROW_GAME_EXCEPTION("CUnitShadow: no device to draw shadows with");
  try {
    CreateAtlas(1);
    if (EffectManager::Instance() == nullptr) THROW_GAME_EXCEPTION("CUnitShadow before the effect manager exists");
    s_pPlaneEffect = EffectManager::Instance()->CreateChangable("unitsShadow");
  } catch (...) {
    // ReleaseShared checks each pointer for null, so it can clear up after a failure at either
    // step.
    ReleaseShared();
    throw;
  }
}

void CUnitShadow::CreateAtlas(int rows) {
  // The surface belongs to the old texture and is let go before that texture is deleted. The row
  // count stays 0 until a new texture exists, and must be set before CreateTarget, which takes its
  // sizes from it.
  ReleaseTarget();
  delete s_pRenderTexture;
  s_pRenderTexture = nullptr;
  s_nAtlasRows = 0;
  const auto format = static_cast<D3DFORMAT>(CSingleton<CConfig>::Instance()->m_dwBackBufferFormat);
  s_pRenderTexture = new CTexture(ATLAS_COLUMNS * TILE_PITCH, static_cast<UINT>(rows) * TILE_PITCH, 1,
                                  D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT);
  s_nAtlasRows = rows;
  CreateTarget();
}

void CUnitShadow::CreateTarget() {
  IDirect3DTexture9* texture = s_pRenderTexture != nullptr ? s_pRenderTexture->GetD3DTexture() : nullptr;
  if (texture == nullptr || g_pD3DDevice == nullptr) THROW_GAME_EXCEPTION("CUnitShadow: no shadow texture to draw into");
  // GetSurfaceLevel adds a reference to the surface, which ReleaseTarget gives back.
  const HRESULT surfaceResult = texture->GetSurfaceLevel(0, &s_pSurface);
  if (FAILED(surfaceResult) || s_pSurface == nullptr) {
    s_pSurface = nullptr;
    THROW_GAME_EXCEPTION(std::string("CUnitShadow: no surface of the shadow texture: ") +
                         DXGetErrorString9(surfaceResult));
  }
  const auto format = static_cast<D3DFORMAT>(CSingleton<CConfig>::Instance()->m_dwBackBufferFormat);
  const HRESULT hr =
      D3DXCreateRenderToSurface(g_pD3DDevice, ATLAS_COLUMNS * TILE_PITCH, static_cast<UINT>(s_nAtlasRows) * TILE_PITCH,
                                format, FALSE, D3DFMT_UNKNOWN, &s_pRenderToSurface);
  if (FAILED(hr) || s_pRenderToSurface == nullptr) {
    s_pRenderToSurface = nullptr;
    ReleaseTarget();
    THROW_GAME_EXCEPTION(std::string("CUnitShadow: cannot draw into the shadow texture: ") + DXGetErrorString9(hr));
  }
  s_pRenderToSurface->OnResetDevice();
  // A new target holds no picture yet: every tile is drawn again, on whatever it holds.
  ++s_nAtlas;
  // The ink rectangle tells what the next clear of a tile must cover. It starts as the full pitch,
  // ring included, so the first clear blackens the ring too; later rectangles stay inside the
  // ring.
  s_TileInk.clear();
  for (int tile = 0; tile < s_nAtlasRows * ATLAS_COLUMNS; ++tile) {
    const LONG x = (tile % ATLAS_COLUMNS) * static_cast<LONG>(TILE_PITCH);
    const LONG y = (tile / ATLAS_COLUMNS) * static_cast<LONG>(TILE_PITCH);
    s_TileInk.push_back(D3DRECT{x, y, x + static_cast<LONG>(TILE_PITCH), y + static_cast<LONG>(TILE_PITCH)});
  }
}

// May be called again or on a half-made target, because both pointers are checked and then set to
// null. The texture itself is kept.
void CUnitShadow::ReleaseTarget() {
  if (s_pRenderToSurface != nullptr) {
    s_pRenderToSurface->OnLostDevice();
    s_pRenderToSurface->Release();
  }
  s_pRenderToSurface = nullptr;
  if (s_pSurface != nullptr) s_pSurface->Release();
  s_pSurface = nullptr;
}

void CUnitShadow::ReleaseShared() {
  ReleaseTarget();
  delete s_pRenderTexture;
  s_pRenderTexture = nullptr;
  s_nAtlasRows = 0;
  // Forgets the last batch, so a new atlas can be filled even within the same frame.
  s_nBatchFrame = -1;
  if (s_pPlaneEffect != nullptr) s_pPlaneEffect->Release();
  s_pPlaneEffect = nullptr;
}

// With a clip slot the mesh is looked up on each call, so the shadow follows whichever animation
// the owner has put there. An empty slot gives null, which CanDraw refuses.
CBaseMeshObject3D* CUnitShadow::GetModel() const {
  if (m_ppClip == nullptr) return m_pModel;
  return *m_ppClip != nullptr ? (*m_ppClip)->GetMesh() : nullptr;
}

CRenderObject3D* CUnitShadow::GetAnimated() const {
  // An object given explicitly wins; otherwise the current animation itself supplies the position
  // and turn.
  if (m_pAnimated != nullptr || m_ppClip == nullptr) return m_pAnimated;
  return *m_ppClip;
}

void CUnitShadow::Resize() {
  float size = 0.0f;
  if (CBaseMeshObject3D* model = GetModel()) {
    const D3DXVECTOR3* box = model->GetBoxCorners();
    // Corners 0 and 4 of the box differ by the model's height.
    if (box != nullptr) size = (box[4].y - box[0].y) * SHADOW_SIZE_FACTOR;
  }
  // A model without height (or without a box) would make an empty light view.
  m_fShadowSize = std::isfinite(size) && size > 0.0f ? size : 1.0f;
}

void CUnitShadow::SetModel(CSimpleAnimation* const* clipSlot, CRenderObject3D* animated) {
  m_pModel = nullptr;
  // GetModel decides by this pointer alone, so the other overload has to set it to null for its
  // fixed model to be used.
  m_ppClip = clipSlot;
  m_pAnimated = animated;
  Resize();
  // The plane is as wide as the light's view in DrawIntoTile, so the two must change together or
  // the shadow would have the wrong scale.
  m_Plane.SetScale(D3DXVECTOR3(2.0f * m_fShadowSize, 1.0f, 2.0f * m_fShadowSize));
}

void CUnitShadow::SetModel(CBaseMeshObject3D* model, CRenderObject3D* animated) {
  m_pModel = model;
  m_ppClip = nullptr;
  m_pAnimated = animated;
  Resize();
  m_Plane.SetScale(D3DXVECTOR3(2.0f * m_fShadowSize, 1.0f, 2.0f * m_fShadowSize));
}

D3DXVECTOR3 CUnitShadow::LightEye(const D3DXVECTOR3& lightDirection) {
  D3DXVECTOR3 eye = -lightDirection * LIGHT_DISTANCE;
  if (!std::isfinite(eye.x) || !std::isfinite(eye.y) || !std::isfinite(eye.z)) eye = D3DXVECTOR3(0, 0, 0);
  // Only the height changes: direction (0.8, -0.6, 0) gives the eye (-40, 30, 0), and 30 is raised
  // to the minimum while x stays -40. A zero or non-finite direction also ends up here with height
  // 0.
  if (static_cast<double>(eye.y) < LOWEST_LIGHT) eye.y = MIN_LIGHT_HEIGHT;
  // Straight above the unit the view has no "up": lean it a little towards -z.
  if (eye.x * eye.x + eye.z * eye.z < 1e-6f) eye.z = -0.05f;
  return eye;
}

D3DXMATRIX CUnitShadow::ShadowMatrix(const D3DXVECTOR3& e) {
  const float c = std::fabs(e.y) / D3DXVec3Length(&e);
  float theta = std::atan2(e.x, e.z);
  if (e.x < 0.0f) theta += TWO_PI;
  D3DXMATRIX t1, s, rz, t2;
  D3DXMatrixTranslation(&t1, -0.5f, -0.5f, 0.0f);
  D3DXMatrixScaling(&s, 1.0f, 1.0f, 1.0f);
  D3DXMatrixRotationZ(&rz, PI - theta);
  D3DXMatrixTranslation(&t2, 0.5f, 0.5f, 0.0f);
  // Placed in the last matrix, the factor acts after the turn and before the shift back to the
  // middle.
  t2._22 = c;
  return t1 * s * rz * t2;
}

// The comparison is exact: a small change of turn, light or size counts as a new picture. The
// atlas number makes pictures from a replaced target differ as well.
bool CUnitShadow::ST_TILE_KEY::operator==(const ST_TILE_KEY& other) const {
  return m_pModel == other.m_pModel && m_nModelFrame == other.m_nModelFrame && m_pEffect == other.m_pEffect &&
         m_mTurn == other.m_mTurn && m_vEye == other.m_vEye && m_fSize == other.m_fSize && m_nAtlas == other.m_nAtlas;
}

// Between a lost and a reset device the target pointers are null, so shadows are skipped then.
bool CUnitShadow::CanDraw() {
  return IsVisible() && UnitShadowsOn() && GetModel() != nullptr && GetAnimated() != nullptr &&
         s_pRenderToSurface != nullptr && s_pSurface != nullptr && g_pD3DDevice != nullptr;
}

std::int64_t CUnitShadow::CurrentFrame() {
  const std::uint32_t* frame = CBackBufferTexture::s_pFrameCounter;
  // The result -1 stands for an unknown frame; Render then shares no tiles and draws each shadow
  // through the spare one.
  if (frame == nullptr || *frame == static_cast<std::uint32_t>(-1)) return -1;
  return static_cast<std::int64_t>(*frame);
}

D3DXVECTOR3 CUnitShadow::CurrentLightEye() {
  D3DLIGHT9 light{};
  g_pD3DDevice->GetLight(0, &light);
  return LightEye(D3DXVECTOR3(light.Direction.x, light.Direction.y, light.Direction.z));
}

CUnitShadow::ST_TILE_KEY CUnitShadow::TileKey(const D3DXVECTOR3& eye) const {
  ST_TILE_KEY key;
  key.m_pModel = GetModel();
  key.m_nModelFrame = key.m_pModel != nullptr ? key.m_pModel->m_nCurrentFrame : 0;
  key.m_pEffect = m_pEffect;
  GetAnimated()->GetWorldMatrix(key.m_mTurn);
  // The position is removed, so the model is drawn at the origin where the light's camera looks,
  // and a unit that merely moves keeps its picture. Render places the plane at the real position.
  key.m_mTurn._41 = key.m_mTurn._42 = key.m_mTurn._43 = 0.0f;
  key.m_vEye = eye;
  key.m_fSize = m_fShadowSize;
  key.m_nAtlas = s_nAtlas;
  return key;
}

void CUnitShadow::DrawIntoTile(int tile, const ST_TILE_KEY& key) {
  CCamera* camera = s_pCamera;
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &key.m_mTurn);
  D3DXMatrixOrthoLH(&m_mLightProjection, 2.0f * m_fShadowSize, 2.0f * m_fShadowSize, 1.0f, 10000.0f);
  camera->SetProjectionMatrix(m_mLightProjection);
  camera->m_bNeedTgHeight = false;
  camera->UpdateNow();
  camera->Apply3D();
  // The picture inside the tile's black ring.
  const D3DVIEWPORT9 viewport{static_cast<DWORD>(tile % ATLAS_COLUMNS) * TILE_PITCH + 1,
                              static_cast<DWORD>(tile / ATLAS_COLUMNS) * TILE_PITCH + 1, TEXTURE_SIZE, TEXTURE_SIZE,
                              0.0f, 1.0f};
  g_pD3DDevice->SetViewport(&viewport);
  // Nothing drawn leaves the picture black: bounded by nothing.
  D3DXVECTOR2 low(INFINITY, INFINITY), high(-INFINITY, -INFINITY);
  // Without an effect nothing is drawn, and the infinite bounds then stand for an empty picture.
  m_bTileBounded = true;
  if (m_pEffect != nullptr) {
    UINT passes = 0;
    m_pEffect->Begin(&passes, 0);
    for (UINT pass = 0; pass < passes; ++pass) {
      m_pEffect->BeginPass(pass);
      key.m_pModel->DrawGeometry(SHADOW_LOD);
      m_pEffect->EndPass();
    }
    m_pEffect->End();
    // Where the posed points went: from the light's clip space to the picture's 0..1.
    D3DXMATRIX view, projection;
    g_pD3DDevice->GetTransform(D3DTS_VIEW, &view);
    g_pD3DDevice->GetTransform(D3DTS_PROJECTION, &projection);
    // The bounds are in clip units; if the model cannot give them, the whole tile counts as inked
    // and PlaneWindow does not narrow the plane.
    m_bTileBounded = key.m_pModel->BoundDrawnPoints(SHADOW_LOD, key.m_mTurn * view * projection, low, high);
  }
  const float slack = PICTURE_SLACK / static_cast<float>(TEXTURE_SIZE);
  // Clip x from -1 to 1 becomes 0 to 1. Clip y points up while the picture's v points down, so the
  // top edge comes from high.y: 0.5 gives (1 - 0.5) x 0.5 = 0.25, less the slack.
  m_vTileLow = D3DXVECTOR2((low.x + 1.0f) * 0.5f - slack, (1.0f - high.y) * 0.5f - slack);
  m_vTileHigh = D3DXVECTOR2((high.x + 1.0f) * 0.5f + slack, (1.0f - low.y) * 0.5f + slack);
  m_nTile = tile;
  // Kept so that Render can tell whether the picture still fits the pose and light.
  m_TileKey = key;
  s_TileInk[static_cast<std::size_t>(tile)] =
      m_bTileBounded ? TileRect(tile, m_vTileLow, m_vTileHigh) : TileRect(tile, {0.0f, 0.0f}, {1.0f, 1.0f});
}

// Converts picture coordinates to atlas texels, rounding outwards and clamping to the tile's
// inside, so a clear reaches neither the ring nor a neighbour. Empty bounds give left = side and a
// right edge of 0, which is lifted to left: a rectangle without area.
D3DRECT CUnitShadow::TileRect(int tile, const D3DXVECTOR2& low, const D3DXVECTOR2& high) {
  const float side = static_cast<float>(TEXTURE_SIZE);
  const auto texel = [side](float at, bool up) {
    const float t = std::clamp(at * side, 0.0f, side);
    return static_cast<LONG>(up ? std::ceil(t) : std::floor(t));
  };
  const LONG x = (tile % ATLAS_COLUMNS) * static_cast<LONG>(TILE_PITCH) + 1;
  const LONG y = (tile / ATLAS_COLUMNS) * static_cast<LONG>(TILE_PITCH) + 1;
  const LONG left = texel(low.x, false), top = texel(low.y, false);
  return D3DRECT{x + left, y + top, x + std::max(left, texel(high.x, true)), y + std::max(top, texel(high.y, true))};
}

void CUnitShadow::DrawTiles(const std::vector<CUnitShadow*>& shadows, bool spare, std::int64_t frame) {
  CCamera* camera = s_pCamera;
  ST_CAMERA_STATE saved;
  camera->GetState(saved);
  // Cleared first, so that a target that cannot be opened leaves these shadows without a tile and
  // Render stops before the plane.
  for (CUnitShadow* shadow : shadows) shadow->m_nTile = -1;

  // Direct3D scenes cannot nest and the target begins its own, so the frame's scene is closed here
  // and opened again on both ways out.
  g_pD3DDevice->EndScene();
  if (FAILED(s_pRenderToSurface->BeginScene(s_pSurface, nullptr))) {
    g_pD3DDevice->BeginScene();
    return;
  }
  ++s_nTargetVisits;
  const int spareTile = s_nAtlasRows * ATLAS_COLUMNS - 1;
  // Black again where the tiles to be drawn may have drawn before: the spare tile alone, or
  // the frame's tiles (the others may still be waiting for their planes).
  s_ClearRects.clear();
  const int tiles = spare ? 1 : static_cast<int>(shadows.size());
  for (int i = 0; i < tiles; ++i) {
    const D3DRECT& ink = s_TileInk[static_cast<std::size_t>(spare ? spareTile : i)];
    if (ink.x2 > ink.x1 && ink.y2 > ink.y1) s_ClearRects.push_back(ink);
  }
  // Clear is clipped to the viewport, which therefore has to span the whole atlas before the tile
  // rectangles are cleared.
  const D3DVIEWPORT9 whole{0, 0, ATLAS_COLUMNS * TILE_PITCH, static_cast<DWORD>(s_nAtlasRows) * TILE_PITCH, 0.0f, 1.0f};
  g_pD3DDevice->SetViewport(&whole);
  // A clear with no rectangles would take the whole viewport, wiping pictures that other shadows
  // still need.
  if (!s_ClearRects.empty())
    g_pD3DDevice->Clear(static_cast<DWORD>(s_ClearRects.size()), s_ClearRects.data(), D3DCLEAR_TARGET, 0xff000000u, 1.0f,
                        0);

  const D3DXVECTOR3 eye = CurrentLightEye();
  camera->m_vTgPosition = D3DXVECTOR3(0, 0, 0);
  camera->m_vPosition = eye;
  camera->m_bLookAtChanged = true;
  // The remembered state is put back below: nothing of the player's view may be rebuilt
  // over the light's now.
  camera->m_bOrbitChanged = false;
  camera->m_bProjectionChanged = false;
  for (std::size_t i = 0; i < shadows.size(); ++i) {
    CUnitShadow* shadow = shadows[i];
    // Shadow i goes into tile i, the same index whose ink was cleared above.
    shadow->DrawIntoTile(spare ? spareTile : static_cast<int>(i), shadow->TileKey(eye));
    shadow->m_nTileFrame = frame;
  }

  // Ending the target's scene puts back the previous render target, so this must come before the
  // frame's scene is reopened.
  s_pRenderToSurface->EndScene(D3DX_FILTER_NONE);
  g_pD3DDevice->BeginScene();
  camera->SetState(saved);
  camera->UpdateNow();
}

void CUnitShadow::DrawFrameTiles(CUnitShadow* first, std::int64_t frame) {
  // Set before the early returns, so a frame with a lone shadow or a refused atlas is not tried
  // again by the next Render.
  s_nBatchFrame = frame;
  std::vector<CUnitShadow*> shadows{first};
  // Having been drawn in the previous frame is the sign that a shadow will probably be drawn in
  // this one. A wrong guess costs an unused tile or a visit to the spare one.
  for (CUnitShadow* shadow : s_Live)
    if (shadow != first && shadow->m_nDrawnFrame == frame - 1 && shadow->CanDraw()) shadows.push_back(shadow);
  // A lone shadow draws into the spare tile as any other would.
  if (shadows.size() < 2) return;
  // Room for them all and the spare tile, as far as the atlas grows.
  const int rows = std::min(MAX_ATLAS_ROWS, static_cast<int>(shadows.size()) / ATLAS_COLUMNS + 1);
  // The extra row in the formula leaves space for the spare tile: as many shadows as columns
  // already need two rows, one fewer still fits in one. The atlas grows here but does not shrink.
  if (rows > s_nAtlasRows) {
    const int before = s_nAtlasRows;
    try {
      CreateAtlas(rows);
    } catch (const CGameException&) {
      // The device refuses a larger one: the old size again (no shadows if not even that).
      try {
        CreateAtlas(before);
      } catch (const CGameException&) {
        // No target is left now, so the second CanDraw in Render ends the drawing.
        return;
      }
    }
    // CreateAtlas deleted the texture the planes were using, so all live planes are given the new
    // one.
    for (CUnitShadow* shadow : s_Live) shadow->m_Plane.SetTexture(s_pRenderTexture);
  }
  const std::size_t tiles = static_cast<std::size_t>(s_nAtlasRows * ATLAS_COLUMNS - 1);
  // Shadows beyond the tiles are cut from the end and use the spare tile in their own Render; the
  // calling shadow stands first and keeps its place.
  if (shadows.size() > tiles) shadows.resize(tiles);
  DrawTiles(shadows, false, frame);
}

void CUnitShadow::Render() {
  if (!CanDraw()) return;
  const std::int64_t frame = s_bOneAtATime ? -1 : CurrentFrame();
  if (frame >= 0 && s_nBatchFrame != frame) {
    DrawFrameTiles(this, frame);
    // Growing the atlas may have failed and left no target.
    if (!CanDraw()) return;
  }
  const D3DXVECTOR3 eye = CurrentLightEye();
  // The batch may have drawn this shadow before its owner moved it to a new pose, so the key is
  // compared again with the present state. A mismatch redraws it into the spare tile.
  if (frame < 0 || m_nTile < 0 || m_nTileFrame != frame || !(m_TileKey == TileKey(eye)))
    DrawTiles({this}, true, frame);
  if (m_nTile < 0) return;
  // This is what brings the shadow into the next frame's batch.
  m_nDrawnFrame = frame;

  const std::uint32_t* counter = CBackBufferTexture::s_pFrameCounter;
  // The matrix is computed once per frame for each shadow, or on each call when there is no
  // counter.
  if (counter == nullptr || static_cast<std::int64_t>(*counter) != m_nLastUpdateFrame) {
    m_nLastUpdateFrame = counter != nullptr ? static_cast<std::int64_t>(*counter) : -1;
    m_mShadow = ShadowMatrix(eye);
    if (s_pPlaneEffect != nullptr) s_pPlaneEffect->SetMatrix("mShadow", &m_mShadow);
  }
  // The plane reads the tile's picture: its corner and size in the atlas.
  const float width = static_cast<float>(ATLAS_COLUMNS * TILE_PITCH);
  const float height = static_cast<float>(s_nAtlasRows) * static_cast<float>(TILE_PITCH);
  // The added 1 steps over the black ring: tile 0 starts at texel (1, 1), not (0, 0).
  const D3DXVECTOR4 tile(static_cast<float>((m_nTile % ATLAS_COLUMNS) * static_cast<int>(TILE_PITCH) + 1) / width,
                         static_cast<float>((m_nTile / ATLAS_COLUMNS) * static_cast<int>(TILE_PITCH) + 1) / height,
                         static_cast<float>(TEXTURE_SIZE) / width, static_cast<float>(TEXTURE_SIZE) / height);
  if (s_pPlaneEffect != nullptr) s_pPlaneEffect->SetVector("vTile", &tile);
  m_Plane.SetTexture(s_pRenderTexture);

  const D3DXVECTOR3* position = GetAnimated()->GetPosition();
  m_Plane.SetPositionXZ(position->x, position->z);
  m_Plane.UpdateNow();
  RECT window{};
  const bool windowed = !s_bWholePlanes && PlaneWindow(window);
  // An empty window: nothing of the figure's part of the plane shows.
  if (!windowed || (window.right > window.left && window.bottom > window.top)) DrawPlane(windowed, window);
  m_bPlaneWindowed = windowed;
  m_PlaneWindow = window;
  // The spare tile is drawn over by the next shadow that needs it: never taken as kept.
  if (m_nTile == s_nAtlasRows * ATLAS_COLUMNS - 1) m_nTileFrame = -2;
}

// Finds the screen rectangle of the plane that can show the figure, so that the rest need not be
// filled. False means that no window is known and the plane is drawn whole; true with an empty
// rectangle means there is nothing to draw.
bool CUnitShadow::PlaneWindow(RECT& window) const {
  if (!m_bTileBounded) return false;
  // The picture's part, cut to what the plane's effect reads of it (one texel beyond).
  const float edge = 1.0f / static_cast<float>(TEXTURE_SIZE);
  const D3DXVECTOR2 low(std::max(m_vTileLow.x, -edge), std::max(m_vTileLow.y, -edge));
  const D3DXVECTOR2 high(std::min(m_vTileHigh.x, 1.0f + edge), std::min(m_vTileHigh.y, 1.0f + edge));
  // Written as a negation so that a NaN bound also counts as empty.
  if (!(low.x < high.x && low.y < high.y)) {
    window = RECT{0, 0, 0, 0};
    return true;
  }
  // Back through the plane's texture matrix (picture = (u, v) x M + t) to the plane's own
  // texture coordinates.
  const D3DXMATRIX& m = m_mShadow;
  // For a matrix from ShadowMatrix this equals c, because the turn has determinant 1. Near zero
  // the inverse below would blow up.
  const float determinant = m._11 * m._22 - m._12 * m._21;
  if (!(std::fabs(determinant) > 1e-8f)) return false;
  D3DXVECTOR2 texCoords[4];
  const D3DXVECTOR2 corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
  for (int i = 0; i < 4; ++i) {
    const float x = corners[i].x - m._41, y = corners[i].y - m._42;
    // Inverse of the 2 x 2 part for row vectors. With no turn and c = 0.8 the shift _42 is 0.1, so
    // picture v 0.9 goes back to (0.9 - 0.1) / 0.8 = 1.
    texCoords[i] = D3DXVECTOR2((x * m._22 - y * m._21) / determinant, (y * m._11 - x * m._12) / determinant);
  }
  // Applied first so that the transforms read back from the device are the camera's.
  s_pCamera->Apply3D();
  D3DXMATRIX view, projection;
  g_pD3DDevice->GetTransform(D3DTS_VIEW, &view);
  g_pD3DDevice->GetTransform(D3DTS_PROJECTION, &projection);
  D3DVIEWPORT9 viewport{};
  if (FAILED(g_pD3DDevice->GetViewport(&viewport))) return false;
  return m_Plane.ScreenWindow(texCoords, view * projection, viewport, window);
}

void CUnitShadow::DrawPlane(bool windowed, const RECT& window) {
  if (!windowed) {
    m_Plane.Render();
    return;
  }
  DWORD scissorWas = FALSE;
  RECT rectWas{};
  g_pD3DDevice->GetRenderState(D3DRS_SCISSORTESTENABLE, &scissorWas);
  g_pD3DDevice->GetScissorRect(&rectWas);
  RECT held = window;
  if (scissorWas != FALSE) {
    // Inside the window already set too.
    held.left = std::max(held.left, rectWas.left);
    held.top = std::max(held.top, rectWas.top);
    // Holding right at or beyond left keeps the size from going negative: a window of 10 to 50
    // inside a set one of 60 to 90 becomes 60 to 60, which is empty.
    held.right = std::max(held.left, std::min(held.right, rectWas.right));
    held.bottom = std::max(held.top, std::min(held.bottom, rectWas.bottom));
  }
  g_pD3DDevice->SetScissorRect(&held);
  g_pD3DDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  m_Plane.Render();
  // Both the switch and the rectangle are put back, so later drawing keeps the scissor state set
  // by the caller.
  g_pD3DDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, scissorWas);
  g_pD3DDevice->SetScissorRect(&rectWas);
}

// Direct3D 9 cannot reset a device while references to default-pool surfaces are held, so the
// shared target is dropped here.
void CUnitShadow::OnLostDevice() { ReleaseTarget(); }

void CUnitShadow::OnResetDevice() {
  // The target is shared, so the null check turns repeated calls into no-ops. CreateTarget raises
  // the atlas number, which makes the old tile keys fail.
  if (s_pRenderToSurface == nullptr && s_pRenderTexture != nullptr) CreateTarget();
}
