/*
 * Builds a flat grid, places it by scale, yaw and translation, and draws it through an effect.
 * Build and CreateGrid both run BeginGrid, then set the effect, then run MakeGrid. The points are
 * kept in local space; UpdateVertices moves them to world space on the processor when the
 * placement has changed, and records the lowest and highest y. Render therefore draws with an
 * identity world matrix, and ScreenWindow uses those heights to bound a part of the plane on
 * screen.
 */
#include "render/GroundPlane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/iHeightMap.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174533f;
// How far above the terrain a plane on the ground lies.
constexpr float GROUND_LIFT = 0.05f;
// Indices are 16 bits wide and reach points 0 to 65535, so a 256 x 256 grid just fits.
constexpr int MAX_POINTS = 65536;

// A yaw in [0, 360); values without a finite angle give 0.
float WrapDegrees(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  float wrapped = std::fmod(degrees, 360.0f);
  // fmod keeps the sign, so -90 stays -90 and becomes 270 here.
  if (wrapped < 0.0f) wrapped += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which is outside the range.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

CGroundPlane::CGroundPlane() { ResetPlacement(); }

CGroundPlane::~CGroundPlane() noexcept(false) { ReleaseBuffers(); }

// The pointers are cleared, so a repeated call does nothing. The local points are kept.
void CGroundPlane::ReleaseBuffers() {
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
  m_pVertexBuffer = nullptr;
  if (m_pIndexBuffer != nullptr) m_pIndexBuffer->Release();
  m_pIndexBuffer = nullptr;
  m_nTriangles = 0;
}

// The changed flags can be cleared because the matrices already match the values set here.
void CGroundPlane::ResetPlacement() {
  D3DXMatrixIdentity(&m_mTranslation);
  D3DXMatrixIdentity(&m_mRotation);
  D3DXMatrixIdentity(&m_mScale);
  D3DXMatrixIdentity(&m_mWorld);
  m_vPosition = D3DXVECTOR3(0, 0, 0);
  m_fYaw = 0.0f;
  m_vScale = D3DXVECTOR3(1, 1, 1);
  m_bPositionChanged = m_bYawChanged = m_bScaleChanged = m_bMatricesChanged = false;
}

// The grid spans -0.5 to 0.5 in x and z: three columns give x = -0.5, 0 and 0.5. Fewer than two
// points on a side would divide by zero, so the result is then empty.
std::vector<D3DXVECTOR3> CGroundPlane::GridPoints(int columns, int rows) {
  std::vector<D3DXVECTOR3> points;
  if (columns < 2 || rows < 2) return points;
  points.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      points.emplace_back(static_cast<float>(j) / static_cast<float>(columns - 1) - 0.5f, 0.0f,
                          static_cast<float>(i) / static_cast<float>(rows - 1) - 0.5f);
    }
  }
  return points;
}

// Each cell becomes two triangles sharing the edge from b to a + 1. For 3 columns and 2 rows the
// first cell has a = 0 and b = 3, giving 0, 3, 1 and 3, 4, 1. The product is taken as long long so
// that large sides cannot overflow the check.
std::vector<std::uint16_t> CGroundPlane::GridIndices(int columns, int rows) {
  std::vector<std::uint16_t> indices;
  if (columns < 2 || rows < 2 || static_cast<long long>(columns) * rows > MAX_POINTS) return indices;
  indices.reserve(static_cast<std::size_t>(rows - 1) * static_cast<std::size_t>(columns - 1) * 6);
  for (int k = 0; k < rows - 1; ++k) {
    for (int w = 0; w < columns - 1; ++w) {
      const auto a = static_cast<std::uint16_t>(k * columns + w);
      const auto b = static_cast<std::uint16_t>((k + 1) * columns + w);
      indices.insert(indices.end(), {a, b, static_cast<std::uint16_t>(a + 1), b, static_cast<std::uint16_t>(b + 1),
                                     static_cast<std::uint16_t>(a + 1)});
    }
  }
  return indices;
}

// The size is checked before anything is released, so a refused size leaves the present grid
// intact.
void CGroundPlane::BeginGrid(int width, int depth) {
  if (width < 2 || depth < 2 || static_cast<long long>(width) * depth > MAX_POINTS)
    throw CGameException("CGroundPlane: a grid needs 2 to 65536 points, at least 2 per side", "GroundPlane", 0);
  ReleaseBuffers();
  ResetPlacement();
}

void CGroundPlane::Build(CEffect* effect, int width, int depth, bool onGround) {
  BeginGrid(width, depth);
  SetEffect(effect);
  MakeGrid(width, depth, onGround);
}

// The old buffers are already gone when the effect is loaded, so an exception from there leaves
// the plane without a grid.
void CGroundPlane::CreateGrid(const std::string& effectName, int columns, int rows, bool onGround) {
  BeginGrid(columns, rows);
  LoadEffect(effectName, false);
  MakeGrid(columns, rows, onGround);
}

// BeginGrid must have run first: the buffer pointers are overwritten here without a release, and
// the size is not checked again.
void CGroundPlane::MakeGrid(int width, int depth, bool onGround) {
  m_nWidth = width;
  m_nDepth = depth;
  m_bOnGround = onGround;

  const std::vector<D3DXVECTOR3> points = GridPoints(width, depth);
  m_pPoints = std::make_unique<CSimpleStack<D3DXVECTOR3>>(points.size());
  for (const D3DXVECTOR3& point : points) m_pPoints->Push(point);

  // Having no device is turned into a failed result, so it takes the same error path as a failed
  // creation.
  HRESULT hr = g_pD3DDevice != nullptr
                   ? g_pD3DDevice->CreateVertexBuffer(static_cast<UINT>(points.size()) * VERTEX_BYTES,
                                                      D3DUSAGE_WRITEONLY, VERTEX_FORMAT, D3DPOOL_MANAGED,
                                                      &m_pVertexBuffer, nullptr)
                   : D3DERR_INVALIDCALL;
  CheckD3DResult(hr, "GroundPlane", 212);
  // Tested here as well, so that a failure ends in an exception even if CheckD3DResult returns.
  if (FAILED(hr) || m_pVertexBuffer == nullptr) {
    m_pVertexBuffer = nullptr;
    throw CGameException("CGroundPlane: the vertex buffer could not be created", "GroundPlane", 212);
  }
  // The local points as they are until the first placement.
  m_bMatricesChanged = true;
  // ResetPlacement left every changed flag clear; without the one just set, this call would return
  // before filling the new buffer.
  UpdateVertices();

  const std::vector<std::uint16_t> indices = GridIndices(width, depth);
  hr = g_pD3DDevice->CreateIndexBuffer(static_cast<UINT>(indices.size() * sizeof(std::uint16_t)), D3DUSAGE_WRITEONLY,
                                       D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_pIndexBuffer, nullptr);
  CheckD3DResult(hr, "GroundPlane", 230);
  if (FAILED(hr) || m_pIndexBuffer == nullptr) {
    m_pIndexBuffer = nullptr;
    // The vertex buffer goes too, so that a failure never leaves half a grid.
    ReleaseBuffers();
    throw CGameException("CGroundPlane: the index buffer could not be created", "GroundPlane", 230);
  }
  void* data = nullptr;
  if (FAILED(m_pIndexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) {
    ReleaseBuffers();
    throw CGameException("CGroundPlane: the index buffer could not be filled", "GroundPlane", 230);
  }
  std::memcpy(data, indices.data(), indices.size() * sizeof(std::uint16_t));
  m_pIndexBuffer->Unlock();
  m_nTriangles = static_cast<UINT>(indices.size() / 3);
  m_bUpdateEffect = true;
}

// Rebuilds only the matrices whose source value changed, then rewrites the whole vertex buffer if
// anything did. When nothing changed it returns early, so it can be called every frame.
void CGroundPlane::UpdateVertices() {
  if (m_bScaleChanged) D3DXMatrixScaling(&m_mScale, m_vScale.x, m_vScale.y, m_vScale.z);
  if (m_bYawChanged) {
    m_fYaw = WrapDegrees(m_fYaw);
    D3DXMatrixRotationYawPitchRoll(&m_mRotation, m_fYaw * DEGREES_TO_RADIANS, 0.0f, 0.0f);
  }
  if (m_bPositionChanged) D3DXMatrixTranslation(&m_mTranslation, m_vPosition.x, m_vPosition.y, m_vPosition.z);
  if (m_bScaleChanged || m_bYawChanged || m_bPositionChanged) m_bMatricesChanged = true;
  m_bScaleChanged = m_bYawChanged = m_bPositionChanged = false;
  if (!m_bMatricesChanged || m_pVertexBuffer == nullptr || !m_pPoints) return;
  m_bMatricesChanged = false;
  // With row vectors the leftmost matrix acts first: scale, yaw, then translation. A scale of 2
  // and a position of 10 take local x = 0.5 to 11; translating first would scale and turn the
  // offset as well.
  m_mWorld = m_mScale * m_mRotation * m_mTranslation;

  void* data = nullptr;
  if (FAILED(m_pVertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) return;
  auto* out = static_cast<float*>(data);
  // Starting from the opposite infinities lets the first vertex set both limits.
  m_fLowest = INFINITY;
  m_fHighest = -INFINITY;
  for (const D3DXVECTOR3& local : *m_pPoints) {
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &local, &m_mWorld);
    // The transformed y is discarded, so the y of the position does not affect the height. The
    // terrain is sampled only in this pass, so a later change of the terrain shows only after the
    // next rewrite.
    p.y = m_bOnGround ? iHeightMap::GetTerrainHeight(p.x, p.z) + GROUND_LIFT : m_fFixedHeight;
    m_fLowest = std::min(m_fLowest, p.y);
    m_fHighest = std::max(m_fHighest, p.y);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    // Taken from the local point, so the texture moves, turns and stretches with the plane.
    const D3DXVECTOR2 uv = GridTexCoord(local);
    out[3] = uv.x;
    out[4] = uv.y;
    // One vertex is five floats, x, y, z, u, v; this step must agree with VERTEX_BYTES and
    // VERTEX_FORMAT.
    out += 5;
  }
  m_pVertexBuffer->Unlock();
}

void CGroundPlane::Update(float elapsedMs) {
  if (m_bUpdateEffect && m_pEffect != nullptr) m_pEffect->Update(elapsedMs);
  CUpdateObject::Update(elapsedMs);
  // Comes last, so that a placement changed during the base update reaches the buffer in the same
  // call.
  UpdateVertices();
}

// On false the window is left untouched, and the caller has no bounds to use. The heights and the
// world matrix are those of the last UpdateVertices.
bool CGroundPlane::ScreenWindow(const D3DXVECTOR2 (&texCoords)[4], const D3DXMATRIX& viewProjection,
                                const D3DVIEWPORT9& viewport, RECT& window) const {
  if (!std::isfinite(m_fLowest) || !std::isfinite(m_fHighest)) return false;
  // The part lies in the prism over the quad between the lowest and the highest vertex: the
  // window holds its eight corners as the camera sees them.
  float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const D3DXVECTOR2& uv : texCoords) {
    // Turns texture coordinates back into the local square, with v running against z: (0.25, 0)
    // becomes x = -0.25, z = 0.5.
    const D3DXVECTOR3 local(uv.x - 0.5f, 0.0f, 0.5f - uv.y);
    D3DXVECTOR3 ground;
    D3DXVec3TransformCoord(&ground, &local, &m_mWorld);
    for (const float height : {m_fLowest, m_fHighest}) {
      const D3DXVECTOR3 corner(ground.x, height, ground.z);
      D3DXVECTOR4 clip;
      D3DXVec3Transform(&clip, &corner, &viewProjection);
      // A corner at or behind the eye has no usable projection, so the whole window is given up.
      // The negated test also catches a w that is not a number.
      if (!(clip.w > 1e-4f)) return false;
      // Maps -1..1 to pixels: with X = 0 and Width = 800, a quotient of 0.5 gives 1.5 * 0.5 * 800
      // = 600. The y line is flipped because screen y grows downwards.
      const float x = static_cast<float>(viewport.X) + (clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(viewport.Width);
      const float y =
          static_cast<float>(viewport.Y) + (1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(viewport.Height);
      if (!std::isfinite(x) || !std::isfinite(y)) return false;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Two pixels more on each side for the pixel centres' rounding.
  constexpr float SLACK = 2.0f;
  const auto cut = [](float value, DWORD low, DWORD high) {
    // Clamping before the cast keeps huge coordinates within the range of LONG.
    return static_cast<LONG>(std::clamp(value, static_cast<float>(low), static_cast<float>(high)));
  };
  window.left = cut(std::floor(left - SLACK), viewport.X, viewport.X + viewport.Width);
  window.top = cut(std::floor(top - SLACK), viewport.Y, viewport.Y + viewport.Height);
  window.right = std::max(window.left, cut(std::ceil(right + SLACK), viewport.X, viewport.X + viewport.Width));
  window.bottom = std::max(window.top, cut(std::ceil(bottom + SLACK), viewport.Y, viewport.Y + viewport.Height));
  // A part wholly off screen still gives true, with an empty window on the viewport's edge.
  return true;
}

// Checks nothing itself: the device, both buffers and the points must exist, which Render and
// DrawGroundPlaneGeometry test through IsReady and the device pointer.
void CGroundPlane::DrawGeometry() {
  g_pD3DDevice->SetStreamSource(0, m_pVertexBuffer, 0, VERTEX_BYTES);
  g_pD3DDevice->SetIndices(m_pIndexBuffer);
  g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_pPoints->GetCount()), 0,
                                     m_nTriangles);
}

void CGroundPlane::Render() {
  if (!IsVisible() || !IsReady() || m_pEffect == nullptr || g_pD3DDevice == nullptr) return;
  s_pCamera->Apply3D();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The vertices are already in world space; a transform left over from another object would move
  // them again.
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
  // The buffer's layout must be the device's: set it rather than trust what is there.
  g_pD3DDevice->SetFVF(VERTEX_FORMAT);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    // Set after BeginPass, so that a stage 0 texture applied by the pass does not replace this
    // one.
    if (m_pTexture != nullptr) g_pD3DDevice->SetTexture(0, m_pTexture->GetD3DBaseTexture());
    DrawGeometry();
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

// Draws the bare triangles for a caller with its own pass. Camera, identity world matrix, vertex
// format, texture and effect must already be set, since none of them is set here.
void DrawGroundPlaneGeometry(CGroundPlane* plane) {
  if (plane == nullptr || !plane->IsVisible() || !plane->IsReady() || g_pD3DDevice == nullptr) return;
  plane->DrawGeometry();
}
