/*
 * Times the rings around the hero and builds the quad and effect they share. The constructor loads
 * the effect first, because the interval is computed from its numbers, then fills the quad. Update
 * follows the hero's position, spawns at most one ring per call and then picks the interval for
 * the next call.
 */
#include "terrain/WaterCircleManager.h"

#include <algorithm>
#include <cstring>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/Scene.h"
#include "core/TruncateToInt.h"
#include "core/UtilityFunctions.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "terrain/TerrainHost.h"
#include "terrain/WaterCircle.h"

namespace {

struct ST_RING_VERTEX {
  float m_Position[3];
  float m_Normal[3];
  float m_Uv[2];
};
// The ring's Render passes a stride of 32 bytes for this quad, so the layout must stay 12 + 12 +
// 8.
static_assert(sizeof(ST_RING_VERTEX) == 32);

constexpr DWORD RING_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112

// A unit quad in x/z as a strip of two triangles.
constexpr ST_RING_VERTEX RING_QUAD[4] = {
    {{-0.5f, 0.0f, 0.5f}, {0, 1, 0}, {0, 0}},
    {{0.5f, 0.0f, 0.5f}, {0, 1, 0}, {1, 0}},
    {{-0.5f, 0.0f, -0.5f}, {0, 1, 0}, {0, 1}},
    {{0.5f, 0.0f, -0.5f}, {0, 1, 0}, {1, 1}},
};

// How far from the hero a ring may appear, in x and z.
constexpr float RING_SCATTER = 0.7f;

}  // namespace

CWaterCircleManager::CWaterCircleManager(const std::string& effectName, CScene* owner) : m_pOwner(owner) {
  EffectManager* effects = EffectManager::Instance();
  if (effects == nullptr) THROW_GAME_EXCEPTION("CWaterCircleManager before the effect manager exists");
  // The effect is given back through Release instead of delete; the null test matters because a
  // shared_ptr runs its custom deleter even on a null pointer.
  m_pEffect = std::shared_ptr<CEffect>(effects->CreateChangable(effectName), [](CEffect* e) {
    if (e != nullptr) e->Release();
  });
  m_nInterval = Interval("dwStopAnimTime", "dwStopNumCircles");
  CreateQuad();
}

CWaterCircleManager::~CWaterCircleManager() noexcept(false) {
  if (m_pVB != nullptr) m_pVB->Release();
  m_pVB = nullptr;
}

void CWaterCircleManager::CreateQuad() {
  const HRESULT hr = g_pD3DDevice != nullptr
                         ? g_pD3DDevice->CreateVertexBuffer(sizeof(RING_QUAD), D3DUSAGE_WRITEONLY, RING_FVF,
                                                            D3DPOOL_MANAGED, &m_pVB, nullptr)
                         : D3DERR_INVALIDCALL;
  CheckD3DResult(hr, "WaterCircleManager", 26);
  if (FAILED(hr) || m_pVB == nullptr) {
    m_pVB = nullptr;
    throw CGameException("CWaterCircleManager: the ring quad could not be created", "WaterCircleManager", 26);
  }
  void* data = nullptr;
  if (FAILED(m_pVB->Lock(0, 0, &data, 0)) || data == nullptr) {
    // Released by hand: this runs within the constructor, and a constructor that throws never
    // reaches the destructor.
    m_pVB->Release();
    m_pVB = nullptr;
    throw CGameException("CWaterCircleManager: the ring quad could not be filled", "WaterCircleManager", 26);
  }
  std::memcpy(data, RING_QUAD, sizeof(RING_QUAD));
  m_pVB->Unlock();
}

std::int64_t CWaterCircleManager::Interval(const char* timeName, const char* countName) const {
  int time = 0;
  int count = 0;
  m_pEffect->GetInt(timeName, &time);
  m_pEffect->GetInt(countName, &count);
  // For example 1000 ms and 4 rings give 250; 3 ms and 5 rings give 0, raised to 1 so that the
  // remainder in Update never divides by zero.
  return std::max<std::int64_t>(std::int64_t{time} / std::max(count, 1), 1);
}

void CWaterCircleManager::Update(float elapsedMs) {
  CUpdateObject::Update(elapsedMs);
  // Without a hero the accumulator, the interval and the previous position stay as they were.
  if (!CHostSlot<ITerrainHost>::Get().GetHeroPosition(m_vPos)) return;
  m_nAccum += TruncateToInt(elapsedMs);
  const bool moving = m_vPos != m_vPrevPos;
  if (m_nAccum >= m_nInterval && m_vPos.y > -10.0f && m_vPos.y <= 0.0f) {
    // Time also gathers while the hero is outside the height range; the remainder prevents a burst
    // afterwards: 770 ms at an interval of 250 makes one ring and leaves 20.
    m_nAccum %= m_nInterval;
    Spawn(moving);
  }
  m_nInterval = moving ? Interval("dwRunAnimTime", "dwRunNumCircles") : Interval("dwStopAnimTime", "dwStopNumCircles");
  // Stored last, since the comparison above needs the position of the previous call.
  m_vPrevPos = m_vPos;
}

void CWaterCircleManager::Spawn(bool moving) {
  if (m_pOwner == nullptr) return;
  const D3DXVECTOR3 at(RandomFloat(m_vPos.x - RING_SCATTER, m_vPos.x + RING_SCATTER, 100.0f), m_vPos.y,
                       RandomFloat(m_vPos.z - RING_SCATTER, m_vPos.z + RING_SCATTER, 100.0f));
  // The ring takes its own share of the effect and its own reference on the quad, so the manager
  // may go first.
  m_pOwner->AddObject(new CWaterCircle(at, m_pEffect, m_pVB, moving));
}
