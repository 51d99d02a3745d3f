#include "world/AttackSphere.h"

#include <algorithm>
#include <cmath>

#include "core/GameException.h"
#include "mesh/Origin.h"
#include "mesh/ParticleSystem.h"
#include "render/UpdateRenderList.h"
#include "render/iHeightMap.h"
#include "script/Table.h"
#include "world/FiniteArgument.h"
#include "world/iTrigger.h"

namespace {

constexpr int ATTACK_SPHERE_CIRCLE_ORIGIN = 1;

// base x radius / 100, truncated.
int AttackSphereScaled(int base, float radius) {
  return static_cast<int>(std::trunc(static_cast<double>(base) * radius / 100.0));
}

}  // namespace

const ST_LUA_METHOD<AttackSphere>* AttackSphere::LuaMethods() {
  static const ST_LUA_METHOD<AttackSphere> methods[] = {
      {"SetPosRadius", &AttackSphere::LuaSetPosRadius},
      {"SetColor", &AttackSphere::LuaSetColor},
      {"Show", &AttackSphere::LuaShow},
      {"Hide", &AttackSphere::LuaHide},
      {nullptr, nullptr},
  };
  return methods;
}

AttackSphere::AttackSphere(nScript::TableGet& args) {
  const float x = FiniteArgument(args, 1, "AttackSphere:new");
  const float z = FiniteArgument(args, 2, "AttackSphere:new");
  const float radius = FiniteArgument(args, 3, "AttackSphere:new");
  Construct(x, z, radius);
}

AttackSphere::AttackSphere(float x, float z, float radius) { Construct(x, z, radius); }

void AttackSphere::Construct(float x, float z, float radius) {
  m_pSystem = new NParticleSystem::CParticleSystem(std::string(), nullptr, false);
  m_pSystem->LoadFromFile(DEFINITION);
  NParticleSystem::COrigin* origin = m_pSystem->m_Origin.Get();
  if (origin == nullptr || origin->GetType() != ATTACK_SPHERE_CIRCLE_ORIGIN)
    throw CGameException("Система частиц для AttackSphere долна иметь источник типа \"COriginCircle\"",
                         "AttackSphere", 60);
  // The particles are placed by the emission centre alone.
  m_pSystem->m_vPreviousPosition = m_pSystem->m_vPosition;
  m_pSystem->m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  m_pSystem->m_bPositionDirty = true;
  m_nBaseMin = m_pSystem->m_MinQuantity.Get();
  m_nBaseMax = m_pSystem->m_MaxQuantity.Get();
  Place(x, z, radius);
  m_pSystem->Start(0, 0.0f);
  m_pSystem->SetUpdateDistanceSq(UPDATE_DISTANCE_SQ);
  // The list draws the ring; the sphere keeps it alive.
  if (UpdateRenderList* list = iTrigger::GetCurrentList()) list->AddObjectNotOwned(m_pSystem.Get());
}

AttackSphere::~AttackSphere() noexcept(false) { m_pSystem.Release(); }

void AttackSphere::Place(float x, float z, float radius) {
  m_fX = x;
  m_fZ = z;
  m_fRadius = std::clamp(radius, 0.0f, MAX_RADIUS);
  m_pSystem->m_OriginPos.Set(D3DXVECTOR3(x, iHeightMap::GetTerrainHeight(x, z), z));
  m_pSystem->m_OriginSize.Set(m_fRadius);
  m_pSystem->m_MinQuantity.Set(AttackSphereScaled(m_nBaseMin, m_fRadius));
  m_pSystem->m_MaxQuantity.Set(AttackSphereScaled(m_nBaseMax, m_fRadius));
}

void AttackSphere::SetPosRadius(float x, float z, float radius) { Place(x, z, radius); }

int AttackSphere::LuaSetPosRadius(nScript::TableGet& args) {
  const float x = FiniteArgument(args, 1, "AttackSphere:SetPosRadius");
  const float z = FiniteArgument(args, 2, "AttackSphere:SetPosRadius");
  const float radius = FiniteArgument(args, 3, "AttackSphere:SetPosRadius");
  SetPosRadius(x, z, radius);
  return 0;
}

int AttackSphere::LuaSetColor(nScript::TableGet& args) {
  const nScript::Table color = args.GetTable(1);
  m_pSystem->m_Color0.Set(D3DXCOLOR(color.GetNumber("r"), color.GetNumber("g"), color.GetNumber("b"),
                                    color.GetNumber("a")));
  return 0;
}

int AttackSphere::LuaShow(nScript::TableGet& /*args*/) {
  m_pSystem->Show();
  return 0;
}

int AttackSphere::LuaHide(nScript::TableGet& /*args*/) {
  m_pSystem->Hide();
  return 0;
}

void RegisterAttackSphereClass() { CLuaClass<AttackSphere>::Register("AttackSphere"); }
