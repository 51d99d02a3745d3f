#include "terrain/Water.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/FrameSections.h"
#include "core/GameException.h"
#include "core/Input.h"
#include "core/Scene.h"
#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/ReflRenderObject.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "script/Table.h"
#include "script/VM.h"
#include "terrain/WaterCircleManager.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174533f;

}  // namespace

CWater::CWater(const std::string& modelName, int reflectionSize, CScene* owner,
               std::list<CReflRenderObject*>* reflectList)
    : m_pReflectList(reflectList) {
  D3DXMatrixIdentity(&m_mBump);
  LoadEffect("WaterRipple", true);
  m_pModel = s_pManager->Get(modelName, MODEL_LOAD_FLAGS);
  m_nFrameCount = m_pModel->GetFrameCount();
  m_nLodCount = m_pModel->GetLodCount();
  m_sName = m_pModel->GetName();
  if (s_nInstances == 0) CreateShared(reflectionSize);
  ++s_nInstances;
  try {
    // Without the queries the water and its whole reflection are drawn every frame.
    for (IDirect3DQuery9*& query : m_pShownQueries) {
      if (g_pD3DDevice == nullptr || FAILED(g_pD3DDevice->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query))) query = nullptr;
    }
    if (s_pReflection != nullptr && s_pReflection->GetD3DTexture() != nullptr)
      s_pReflection->GetD3DTexture()->GetLevelDesc(0, &m_ReflectionDesc);
    if (m_pEffect != nullptr) {
      int clear = 0;
      m_pEffect->GetInt("dwProjClearColor", &clear);
      m_dwClearColor = static_cast<DWORD>(clear);
      m_pEffect->SetMatrix("mProj", &s_mProj);
      m_nProjSet = s_nProjBuilds;
      m_pEffect->SetTexture("tProj", s_pReflection);
    }
    if (owner != nullptr) owner->AddObject(new CWaterCircleManager("WaterCircle", owner));
    ReadLua();
    // The ripples as they stand at time 0 until the first fixed step turns them.
    TurnBump();
  } catch (...) {
    // The destructor does not run for a constructor that throws: leave the count here.
    ReleaseQueries();
    if (--s_nInstances == 0) ReleaseShared();
    throw;
  }
}

CWater::~CWater() noexcept(false) {
  ReleaseQueries();
  if (--s_nInstances == 0) ReleaseShared();
}

void CWater::ReleaseQueries() {
  for (IDirect3DQuery9*& query : m_pShownQueries) {
    if (query != nullptr) query->Release();
    query = nullptr;
  }
}

void CWater::CreateShared(int reflectionSize) {
  if (g_pD3DDevice == nullptr) THROW_GAME_EXCEPTION("CWater: no device to draw the water with");
  if (reflectionSize <= 0) THROW_GAME_EXCEPTION("CWater: the reflection size must be positive");
  const auto size = static_cast<UINT>(reflectionSize);
  try {
    s_pReflection = new CTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    if (s_pReflection->GetD3DTexture() == nullptr) {
      // No render target of that kind: a plain texture keeps the effect's binding valid.
      delete s_pReflection;
      s_pReflection = nullptr;
      s_pReflection = new CTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    }
    IDirect3DTexture9* texture = s_pReflection->GetD3DTexture();
    if (texture == nullptr) THROW_GAME_EXCEPTION("CWater: the reflection texture could not be created");
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    const HRESULT hr =
        D3DXCreateRenderToSurface(g_pD3DDevice, desc.Width, desc.Height, desc.Format, TRUE, D3DFMT_D24S8,
                                  &s_pRenderToSurface);
    if (FAILED(hr)) s_pRenderToSurface = nullptr;
    s_bFovKnown = false;
    RebuildProjection(s_pCamera != nullptr ? s_pCamera->m_fFov : 0.0f);
  } catch (...) {
    ReleaseShared();
    throw;
  }
}

void CWater::ReleaseShared() {
  if (s_pRenderToSurface != nullptr) s_pRenderToSurface->Release();
  s_pRenderToSurface = nullptr;
  delete s_pReflection;
  s_pReflection = nullptr;
  s_nReflectionTurn = 0;
  s_bFovKnown = false;
}

D3DXMATRIX CWater::BuildProjection(float fovDegrees, float screenWidth, float screenHeight) {
  const float t = std::tan(fovDegrees * DEGREES_TO_RADIANS * 0.5f);
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._11 = 0.99f * screenHeight / screenWidth / t;
  m._22 = 0.99f / t;
  m._31 = 1.0f;
  m._32 = 1.0f;
  m._33 = 2.0f;
  m._44 = 1.0f;
  return m;
}

void CWater::RebuildProjection(float fov) {
  s_mProj = BuildProjection(fov, g_fScreenWidth, g_fScreenHeight);
  s_fFov = fov;
  s_bFovKnown = true;
  ++s_nProjBuilds;
}

void CWater::Update(float elapsedMs) {
  m_fTime += elapsedMs;
  CRenderObject3D::Update(elapsedMs);
  const float fov = s_pCamera->m_fFov;
  if (!s_bFovKnown) {
    s_fFov = fov;
    s_bFovKnown = true;
  } else if (fov != s_fFov) {
    RebuildProjection(fov);
  }
  // Another water may have rebuilt the shared matrix: every effect takes the newest.
  if (m_nProjSet != s_nProjBuilds && m_pEffect != nullptr) {
    m_pEffect->SetMatrix("mProj", &s_mProj);
    m_nProjSet = s_nProjBuilds;
  }
}

void CWater::FixedUpdate() {
  const int frames =
      m_pModel != nullptr && !m_pModel->m_Nodes.empty() ? static_cast<int>(m_pModel->m_Nodes[0]->m_nFrameCount) : 0;
  if (++m_nFrame >= frames) m_nFrame = 0;
  TurnBump();
  const CInput* input = CSingleton<CInput>::m_instance;
  if (input == nullptr) return;
  for (std::size_t i = 0; i < input->m_Keys.GetCount(); ++i) {
    if (input->m_Keys[i].isDown != 0) {
      ReadLua();
      return;
    }
  }
}

void CWater::TurnBump() {
  const float angle = m_fTime / 1000.0f * m_fCausticKoeff;
  const float r = m_fCausticRadius;
  m_mBump._11 = r * std::cos(angle);
  m_mBump._12 = -r * std::sin(angle);
  m_mBump._21 = r * std::sin(angle);
  m_mBump._22 = r * std::cos(angle);
}

void CWater::ReadLua() {
  nScript::VM* vm = nScript::VM::Instance();
  if (vm == nullptr) THROW_GAME_EXCEPTION("CWater: no Lua state to read the script Water with");
  vm->DoFile("Water");
  const nScript::Table water("Water");
  m_fCausticRadius = water.GetNumber("CausticRadius");
  m_fCausticKoeff = water.GetNumber("CausticKoeff");
}

void CWater::Render() {
  const bool drawable = IsVisible() && m_pEffect != nullptr && m_pModel != nullptr;
  // A lone water all behind what is drawn shows nothing: no reflection, no draw; partly
  // hidden, its reflection is drawn where its shown rows read it.
  RECT rows{};
  const bool limited = drawable && s_bSkipWhenHidden && s_nInstances == 1 && m_bReflection;
  D3DVIEWPORT9 viewport{};
  bool counted = false;
  if (limited) {
    g_pD3DDevice->GetViewport(&viewport);
    int top = 0, bottom = 0;
    counted = ReadShownRows(viewport, &top, &bottom);
    if (counted && top >= bottom) {
      // Nothing of it showed: only counted, so that the next frame knows whether it shows.
      const CFrameSections part("water counts");
      DrawBands(viewport, false);
      ++s_nHiddenFrames;
      return;
    }
    rows = ReflectionRows(std::max(top, HighestRow(viewport)), bottom);
  }
  if (s_nReflectionTurn == 0) {
    const CFrameSections part("water reflection");
    if (m_bReflection) {
      RenderReflection(true, limited ? &rows : nullptr);
      m_bReflectionCleared = false;
    } else if (!m_bReflectionCleared) {
      m_bReflectionCleared = RenderReflection(false);
    }
    s_nReflectionTurn = 1;
  }
  s_nReflectionTurn = s_nReflectionTurn == s_nInstances ? 0 : s_nReflectionTurn + 1;
  if (!drawable) return;
  const CFrameSections part("water surface");
  if (counted) {
    // Drawn band by band, each band's pixels counted as they are drawn.
    DrawBands(viewport, true);
    return;
  }
  SetWorldTransform();
  SetBump();
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    m_pModel->Render(m_nFrame, 0);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void CWater::SetBump() {
  m_pEffect->SetFloat("fBumpEnvMat00", m_mBump._11);
  m_pEffect->SetFloat("fBumpEnvMat01", m_mBump._12);
  m_pEffect->SetFloat("fBumpEnvMat10", m_mBump._21);
  m_pEffect->SetFloat("fBumpEnvMat11", m_mBump._22);
}

bool CWater::ReadShownRows(const D3DVIEWPORT9& viewport, int* top, int* bottom) {
  *top = static_cast<int>(viewport.Y);
  *bottom = static_cast<int>(viewport.Y + viewport.Height);
  for (IDirect3DQuery9* query : m_pShownQueries) {
    if (query == nullptr) return false;
  }
  // Last count's answers, taken without waiting for the device (nor pushing it: the present
  // of the last frame has sent the counted draws on).
  int first = -1, last = -1;
  for (int band = 0; band < SHOWN_BANDS; ++band) {
    if (m_bBandAsked[band]) {
      DWORD pixels = 0;
      const HRESULT hr = m_pShownQueries[band]->GetData(&pixels, sizeof pixels, 0);
      // Not counted yet (or failed): shown, so that its rows are drawn.
      m_bBandHidden[band] = hr == D3D_OK && pixels == 0;
      m_bBandAsked[band] = false;
    }
    if (m_bBandHidden[band]) continue;
    if (first < 0) first = band;
    last = band;
  }
  if (first < 0) {
    *bottom = *top;
  } else {
    *top = static_cast<int>(viewport.Y + viewport.Height * first / SHOWN_BANDS);
    *bottom = static_cast<int>(viewport.Y + viewport.Height * (last + 1) / SHOWN_BANDS);
  }
  return true;
}

void CWater::DrawBands(const D3DVIEWPORT9& viewport, bool colour) {
  SetWorldTransform();
  if (colour) SetBump();
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (int band = 0; band < SHOWN_BANDS; ++band) {
    const RECT rect{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y + viewport.Height * band / SHOWN_BANDS),
                    static_cast<LONG>(viewport.X + viewport.Width),
                    static_cast<LONG>(viewport.Y + viewport.Height * (band + 1) / SHOWN_BANDS)};
    const bool asked = SUCCEEDED(m_pShownQueries[band]->Issue(D3DISSUE_BEGIN));
    if (!asked && !colour) {
      m_bBandHidden[band] = false;  // not counted: shown
      continue;
    }
    for (UINT pass = 0; pass < passes; ++pass) {
      m_pEffect->BeginPass(pass);
      // The pass's own shaders and depth test within the band; only counted, nothing is
      // written.
      if (!colour) {
        g_pD3DDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
        g_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
      }
      g_pD3DDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
      g_pD3DDevice->SetScissorRect(&rect);
      m_pModel->Render(m_nFrame, 0);
      m_pEffect->EndPass();
    }
    m_bBandAsked[band] = asked && SUCCEEDED(m_pShownQueries[band]->Issue(D3DISSUE_END));
    // A band that cannot be counted counts as shown.
    if (!m_bBandAsked[band]) m_bBandHidden[band] = false;
  }
  m_pEffect->End();  // the writes and the scissor as they were
}

int CWater::HighestRow(const D3DVIEWPORT9& viewport) const {
  const int none = static_cast<int>(viewport.Y);
  if (s_pCamera == nullptr || m_pModel == nullptr || viewport.Height == 0) return none;
  // The water's highest point: its box over the world (a wave of a frame the box leaves out
  // stays well within a metre of it).
  float highest = -1e30f;
  for (const D3DXVECTOR3& corner : m_pModel->m_vBoxCorners) {
    D3DXVECTOR3 world;
    D3DXVec3TransformCoord(&world, &corner, &m_mWorld);
    highest = std::max(highest, world.y);
  }
  D3DXMATRIX toWorld;
  if (D3DXMatrixInverse(&toWorld, nullptr, &s_pCamera->GetView()) == nullptr) return none;
  if (!(toWorld._42 > highest + 1.0f)) return none;
  // Seen from above, the water lies where the rays through the pixels go down. The ray
  // through the point (x, y) of the viewport (-1 to 1, y up) goes along
  // right * (x - _31) / _11 + up * (y - _32) / _22 + ahead; it goes down where
  // y < _32 + _22 / up.y * (-ahead.y - right.y * (x - _31) / _11), highest at an edge.
  const D3DXMATRIX& p = s_pCamera->GetProjection();
  const float rightY = toWorld._12, upY = toWorld._22, aheadY = toWorld._32;
  if (!(upY > 1e-4f) || !(p._11 > 0.0f) || !(p._22 > 0.0f)) return none;
  float ndc = -1e30f;
  for (const float x : {-1.0f, 1.0f}) ndc = std::max(ndc, p._32 + p._22 / upY * (-aheadY - rightY * (x - p._31) / p._11));
  if (!std::isfinite(ndc) || ndc >= 1.0f) return none;
  const float row = static_cast<float>(viewport.Y) + 0.5f * (1.0f - ndc) * static_cast<float>(viewport.Height);
  // A row more for the rasteriser's rounding.
  return std::max(none, static_cast<int>(std::floor(row)) - 1);
}

RECT CWater::ReflectionRows(int top, int bottom) const {
  const auto width = static_cast<LONG>(m_ReflectionDesc.Width);
  const auto height = static_cast<LONG>(m_ReflectionDesc.Height);
  D3DVIEWPORT9 viewport{};
  g_pD3DDevice->GetViewport(&viewport);
  const float cameraScale = s_pCamera != nullptr ? s_pCamera->GetProjection()._22 : 0.0f;
  if (viewport.Height == 0 || height <= 0 || !(cameraScale > 0.0f)) return RECT{0, 0, width, height};
  // A pixel at the viewport's height ndc (1 at its top, -1 at its bottom) reads the texture
  // at v = (ndc * mProj._22 / the camera's _22 + 1) / 2, shifted by the ripples by at most
  // the caustic radius times the square root of 2.
  const auto ndc = [&viewport](int row) {
    return 1.0f - 2.0f * static_cast<float>(row - static_cast<int>(viewport.Y)) / static_cast<float>(viewport.Height);
  };
  const float k = s_mProj._22 / cameraScale;
  const float v0 = 0.5f * (k * ndc(bottom) + 1.0f), v1 = 0.5f * (k * ndc(top) + 1.0f);
  const float shift = 1.5f * std::fabs(m_fCausticRadius);
  // Two texels more on either side for the filter's reach and the rounding.
  const float first = std::floor((std::min(v0, v1) - shift) * static_cast<float>(height)) - 2.0f;
  const float end = std::ceil((std::max(v0, v1) + shift) * static_cast<float>(height)) + 2.0f;
  if (!std::isfinite(first) || !std::isfinite(end)) return RECT{0, 0, width, height};
  const auto clampRow = [height](float row) { return static_cast<LONG>(std::clamp(row, 0.0f, static_cast<float>(height))); };
  return RECT{0, clampRow(first), width, clampRow(end)};
}

void CWater::SetReflection(bool on) {
  if (on == m_bReflection) return;
  m_bReflection = on;
  m_bReflectionCleared = false;
}

bool CWater::RenderReflection(bool drawObjects, const RECT* rows) {
  if (s_pRenderToSurface == nullptr || s_pReflection == nullptr || g_pD3DDevice == nullptr) return false;
  IDirect3DTexture9* texture = s_pReflection->GetD3DTexture();
  IDirect3DSurface9* surface = nullptr;
  if (texture == nullptr || FAILED(texture->GetSurfaceLevel(0, &surface)) || surface == nullptr) return false;
  CCamera* camera = s_pCamera;
  ST_CAMERA_STATE saved;
  camera->GetState(saved);
  g_pD3DDevice->EndScene();
  if (FAILED(s_pRenderToSurface->BeginScene(surface, nullptr))) {
    surface->Release();
    g_pD3DDevice->BeginScene();
    return false;
  }
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, m_dwClearColor, 1.0f, 0);
  if (!drawObjects) {
    s_pRenderToSurface->EndScene(D3DX_FILTER_NONE);
    surface->Release();
    g_pD3DDevice->BeginScene();
    return true;
  }

  // The camera mirrored in the plane y = 0: the eye and the way it looks as the view drawn
  // this frame has them. Not the camera's target: one that follows the ground looks at its
  // target raised by the ground's height there, and one held above the ground looks past
  // it; mirrored as it stands, the reflection would tilt away from the water's line.
  D3DXMATRIX toWorld;
  if (D3DXMatrixInverse(&toWorld, nullptr, &camera->GetView()) != nullptr) {
    const D3DXVECTOR3 eye(toWorld._41, toWorld._42, toWorld._43);
    const D3DXVECTOR3 ahead(toWorld._31, toWorld._32, toWorld._33);
    camera->m_vPosition = D3DXVECTOR3(eye.x, -eye.y, eye.z);
    camera->m_vTgPosition = D3DXVECTOR3(eye.x + ahead.x, -(eye.y + ahead.y), eye.z + ahead.z);
  } else {
    camera->m_vPosition.y = -camera->m_vPosition.y;
    camera->m_vTgPosition.y = -camera->m_vTgPosition.y;
  }
  camera->m_bOnGround = false;
  camera->m_fHeight = 0.0f;
  camera->m_bNeedTgHeight = false;
  camera->m_bOrbitChanged = false;
  camera->m_bLookAtChanged = true;
  camera->UpdateNow();

  // The reflection keeps the texture's alpha: only red, green and blue are written.
  g_pD3DDevice->SetRenderState(D3DRS_COLORWRITEENABLE,
                               D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
  // Only the rows the water reads are drawn (the rest of the texture is not read).
  DWORD scissorWas = FALSE;
  RECT rectWas{};
  if (rows != nullptr) {
    g_pD3DDevice->GetRenderState(D3DRS_SCISSORTESTENABLE, &scissorWas);
    g_pD3DDevice->GetScissorRect(&rectWas);
    g_pD3DDevice->SetScissorRect(rows);
    g_pD3DDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  }
  if (m_pReflectList != nullptr) {
    for (CReflRenderObject* object : *m_pReflectList) object->RenderReflection();
  }
  if (rows != nullptr) {
    g_pD3DDevice->SetScissorRect(&rectWas);
    g_pD3DDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, scissorWas);
  }
  g_pD3DDevice->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                           D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);

  s_pRenderToSurface->EndScene(D3DX_FILTER_NONE);
  surface->Release();
  g_pD3DDevice->BeginScene();
  camera->SetState(saved);
  camera->UpdateNow();
  return true;
}

void CWater::OnLostDevice() {
  CBaseMeshObject3D::OnLostDevice();
  if (s_pRenderToSurface != nullptr) s_pRenderToSurface->OnLostDevice();
}

void CWater::OnResetDevice() {
  CBaseMeshObject3D::OnResetDevice();
  if (s_pRenderToSurface != nullptr) s_pRenderToSurface->OnResetDevice();
  m_bReflectionCleared = false;  // a new render target holds no defined picture
}
