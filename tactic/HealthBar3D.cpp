#include "tactic/HealthBar3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "platform/D3D9Device.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tactic/TacticCreature.h"

namespace {

constexpr UINT BAR_VERTEX_BYTES = 32;
constexpr DWORD BAR_VERTEX_FORMAT = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr UINT SKULL_VERTEX_BYTES = 20;
constexpr DWORD SKULL_VERTEX_FORMAT = D3DFVF_XYZ | D3DFVF_TEX1;
// The skull's side and its gap to the bar, in world units.
constexpr float SKULL_SIDE = 2.0f;
constexpr float SKULL_GAP = 0.3f;

// A managed, write-only vertex buffer holding the given floats.
IDirect3DVertexBuffer9* MakeQuad(const float* data, UINT bytes, DWORD format, int line) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  const HRESULT hr = g_pD3DDevice != nullptr ? g_pD3DDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, format,
                                                                                  D3DPOOL_MANAGED, &buffer, nullptr)
                                             : D3DERR_INVALIDCALL;
  CheckD3DResult(hr, "HealthBar", line);
  if (FAILED(hr) || buffer == nullptr) throw CGameException("CHealthBar3D: a vertex buffer could not be created", "HealthBar", line);
  void* out = nullptr;
  if (FAILED(buffer->Lock(0, 0, &out, 0)) || out == nullptr) {
    buffer->Release();
    throw CGameException("CHealthBar3D: a vertex buffer could not be filled", "HealthBar", line);
  }
  std::memcpy(out, data, bytes);
  buffer->Unlock();
  return buffer;
}

void ReadFloat(CEffect* effect, const char* name, float* value) {
  float read = *value;
  if (SUCCEEDED(effect->GetFloat(name, &read)) && std::isfinite(read)) *value = read;
}

void ReadColour(CEffect* effect, const char* name, DWORD* value) {
  int read = 0;
  if (SUCCEEDED(effect->GetInt(name, &read))) *value = static_cast<DWORD>(read);
}

}  // namespace

CHealthBar3D::ST_SETTINGS CHealthBar3D::s_Settings;

CHealthBar3D::CHealthBar3D(CTacticCreature* creature) : m_pCreature(creature) {
  LoadEffect("HealthBar3D", true);
  LoadTexture("iskull", 0);
  D3DXMatrixIdentity(&m_mHealth);
  D3DXMatrixIdentity(&m_mFrame);
  D3DXMatrixIdentity(&m_mTex);
  if (s_nBars == 0) MakeShared();
  ++s_nBars;
  m_fShownRatio = 1.0f;
  m_fBarLength = s_Settings.fWidth;
  D3DXMatrixScaling(&m_mFrameScale, s_Settings.fWidth, s_Settings.fHeight, 0.0f);
}

CHealthBar3D::~CHealthBar3D() noexcept(false) {
  if (s_nBars > 0 && --s_nBars == 0) ReleaseShared();
}

void CHealthBar3D::MakeShared() {
  s_Settings = ReadSettings(m_pEffect);
  const float bar[] = {0, 0.5f, 0, 0, 0, -1, 0, 0,  1, 0.5f, 0, 0, 0, -1, 1, 0,
                       0, -0.5f, 0, 0, 0, -1, 0, 1, 1, -0.5f, 0, 0, 0, -1, 1, 1};
  const float x0 = -s_Settings.fWidth / 2.0f - SKULL_SIDE - SKULL_GAP;
  const float x1 = x0 + SKULL_SIDE;
  const float skull[] = {x0, -1, 0, 0, 1, x0, 1, 0, 0, 0, x1, -1, 0, 1, 1, x1, 1, 0, 1, 0};
  try {
    s_pBarQuad = MakeQuad(bar, 4 * BAR_VERTEX_BYTES, BAR_VERTEX_FORMAT, 61);
    s_pSkullQuad = MakeQuad(skull, 4 * SKULL_VERTEX_BYTES, SKULL_VERTEX_FORMAT, 76);
    s_pSkullEffect = EffectManager::Instance()->GetShared("ObjectsNoDiffuse");
  } catch (...) {
    ReleaseShared();
    throw;
  }
}

void CHealthBar3D::ReleaseShared() {
  if (s_pBarQuad != nullptr) s_pBarQuad->Release();
  s_pBarQuad = nullptr;
  if (s_pSkullEffect != nullptr) s_pSkullEffect->Release();
  s_pSkullEffect = nullptr;
  if (s_pSkullQuad != nullptr) s_pSkullQuad->Release();
  s_pSkullQuad = nullptr;
}

CHealthBar3D::ST_SETTINGS CHealthBar3D::ReadSettings(CEffect* effect) {
  ST_SETTINGS settings;
  if (effect == nullptr) return settings;
  ReadFloat(effect, "fWidth", &settings.fWidth);
  ReadFloat(effect, "fHeight", &settings.fHeight);
  ReadFloat(effect, "fHeightOffset", &settings.fHeightOffset);
  ReadColour(effect, "dwGreen", &settings.dwGreen);
  ReadColour(effect, "dwYellow", &settings.dwYellow);
  ReadColour(effect, "dwRed", &settings.dwRed);
  ReadColour(effect, "dwDamage", &settings.dwDamage);
  ReadColour(effect, "dwDead", &settings.dwDead);
  ReadFloat(effect, "fYellowThresold", &settings.fYellowThresold);
  ReadFloat(effect, "fRedThresold", &settings.fRedThresold);
  return settings;
}

float CHealthBar3D::RoundRatio(float ratio) {
  if (!std::isfinite(ratio)) return 0.0f;
  // Hundredths counted in double: 0.29f x 100 must stay 29, not become 30.
  const double hundredths = std::ceil(static_cast<double>(ratio) * 100.0 - 1e-4);
  return static_cast<float>(hundredths / 100.0);
}

DWORD CHealthBar3D::ColourFor(float shownRatio, const ST_SETTINGS& settings) {
  if (shownRatio > settings.fYellowThresold) return settings.dwGreen;
  if (shownRatio > settings.fRedThresold) return settings.dwYellow;
  return settings.dwRed;
}

float CHealthBar3D::HealthRatio(float health, float maxHealth) {
  if (!(maxHealth > 0.0f) || !std::isfinite(maxHealth) || !std::isfinite(health)) return 0.0f;
  return health / maxHealth;
}

CHealthBar3D::ST_CUT CHealthBar3D::DamageCut(float barX, float barLength, float liveHealth, float preview,
                                             float maxHealth, float pulse, const ST_SETTINGS& settings) {
  ST_CUT cut;
  preview = std::min(preview, liveHealth);
  const float t = HealthRatio(preview, maxHealth);
  const float b = std::min(t * pulse, 1.0f);
  // A pulse past the preview leaves no width rather than a negative one.
  cut.width = settings.fWidth * std::max(t - b, 0.0f);
  cut.x = barX + barLength - cut.width;
  cut.kills = !(preview < liveHealth);
  cut.colour = cut.kills ? settings.dwDead : settings.dwDamage;
  return cut;
}

void CHealthBar3D::SetRatio(float ratio) {
  m_fShownRatio = RoundRatio(ratio);
  m_fBarLength = m_fShownRatio * s_Settings.fWidth;
}

void CHealthBar3D::UpdateColour() { m_dwColour = ColourFor(m_fShownRatio, s_Settings); }

void CHealthBar3D::Render() {
  if (m_pCreature == nullptr) return;
  CTacticCreature& creature = *m_pCreature;
  const int live = creature.GetLiveHealth();
  // A preview beyond what the creature has left is held to it.
  if (live < creature.GetDamagePreview()) creature.SetDamagePreview(live);
  ST_STATE state;
  state.position = *creature.GetPosition();
  state.boxHeight = creature.GetBoxHeight();
  state.healthRatio = creature.GetMaxHealth() > 0 ? creature.GetHealthRatio() : 0.0f;
  state.liveHealth = static_cast<float>(live);
  state.preview = static_cast<float>(creature.GetDamagePreview());
  state.maxHealth = static_cast<float>(creature.GetMaxHealth());
  RenderState(state);
}

void CHealthBar3D::RenderState(const ST_STATE& state) {
  if (!IsVisible() || m_pEffect == nullptr || s_pBarQuad == nullptr || g_pD3DDevice == nullptr) return;
  const ST_SETTINGS& s = s_Settings;
  s_pCamera->Apply3D();
  m_vPreviousPosition = m_vPosition;
  m_vPosition = state.position;
  m_vPosition.y += state.boxHeight * s.fHeightOffset * 2.0f;
  m_bTransformChanged = true;

  SetRatio(state.healthRatio);
  m_mTex._11 = s.fWidth != 0.0f ? m_fBarLength / s.fWidth : 0.0f;

  // The bar is laid in view space, so it always faces the camera.
  D3DXVECTOR3 v;
  D3DXVec3TransformCoord(&v, &m_vPosition, &s_pCamera->GetView());
  const float barX = v.x - s.fWidth / 2.0f;
  D3DXMATRIX scale, translation;
  D3DXMatrixScaling(&scale, m_fBarLength, s.fHeight, 0.0f);
  D3DXMatrixTranslation(&translation, barX, v.y, v.z);
  m_mHealth = scale * translation;
  m_mFrame = m_mFrameScale * translation;
  UpdateColour();

  g_pD3DDevice->SetFVF(BAR_VERTEX_FORMAT);
  g_pD3DDevice->SetStreamSource(0, s_pBarQuad, 0, BAR_VERTEX_BYTES);
  m_pEffect->SetMatrix("mTex", &m_mTex);
  m_pEffect->SetMatrix("mWorldHealth", &m_mHealth);
  m_pEffect->SetMatrix("mWorldFrame", &m_mFrame);
  m_pEffect->SetInt("dwTFactor", static_cast<int>(m_dwColour));

  const ST_CUT cut = DamageCut(barX, m_fBarLength, state.liveHealth, state.preview, state.maxHealth, s_fPulse, s);
  D3DXMATRIX cutMatrix;
  D3DXMatrixScaling(&scale, cut.width, s.fHeight, 0.0f);
  D3DXMatrixTranslation(&translation, cut.x, v.y, v.z);
  cutMatrix = scale * translation;
  m_pEffect->SetMatrix("mHealthCutMatrix", &cutMatrix);
  m_pEffect->SetInt("dwDamage", static_cast<int>(cut.colour));

  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
  if (!cut.kills || s_pSkullEffect == nullptr || s_pSkullQuad == nullptr) return;

  // The skull: the view's rotation undone, so it faces the camera, at the bar's place.
  D3DXMATRIX rotation = s_pCamera->GetView();
  rotation._41 = rotation._42 = rotation._43 = 0.0f;
  D3DXMATRIX world;
  D3DXMatrixInverse(&world, nullptr, &rotation);
  D3DXMatrixTranslation(&translation, m_vPosition.x, m_vPosition.y, m_vPosition.z);
  world = world * translation;
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
  g_pD3DDevice->SetFVF(SKULL_VERTEX_FORMAT);
  g_pD3DDevice->SetStreamSource(0, s_pSkullQuad, 0, SKULL_VERTEX_BYTES);
  s_pSkullEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    s_pSkullEffect->BeginPass(pass);
    if (m_pTexture != nullptr) g_pD3DDevice->SetTexture(0, m_pTexture->GetD3DBaseTexture());
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    s_pSkullEffect->EndPass();
  }
  s_pSkullEffect->End();
}
