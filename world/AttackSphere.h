#pragma once
// A circle of the ground shown as a ring of particles: the definition "AttackSphere.psp"
// (its origin must be a circle) emitting around (x, ground height, z) with the circle's
// radius, at a rate that grows with the circle (the definition's quantities are those of a
// radius of 100). The battle makes one for its radius; scripts make others through the Lua
// class "AttackSphere".
//
// The radius is held to [0, MAX_RADIUS]: a huge circle would emit so many particles that
// the shared particle buffers and the simulation would be swamped.
#include <string>

#include "core/Object.h"
#include "core/RefPtr.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"

namespace NParticleSystem {
class CParticleSystem;
}

class AttackSphere : public Object, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<AttackSphere>* LuaMethods();

  static constexpr const char* DEFINITION = "particles/AttackSphere.psp";
  static constexpr float MAX_RADIUS = 1000.0f;
  // The particles are simulated only this near the camera (400 units, squared).
  static constexpr float UPDATE_DISTANCE_SQ = 160000.0f;

  // AttackSphere:new(x, z, radius).
  explicit AttackSphere(nScript::TableGet& args);
  AttackSphere(float x, float z, float radius);
  ~AttackSphere() noexcept(false) override;

  void Push() override { CLuaClass<AttackSphere>::Push(this); }

  // Moves and resizes the ring; the quantities follow the radius.
  void SetPosRadius(float x, float z, float radius);
  NParticleSystem::CParticleSystem* GetParticleSystem() const { return m_pSystem.Get(); }
  float GetRadius() const { return m_fRadius; }
  int GetBaseMinQuantity() const { return m_nBaseMin; }
  int GetBaseMaxQuantity() const { return m_nBaseMax; }

  int LuaSetPosRadius(nScript::TableGet& args);
  int LuaSetColor(nScript::TableGet& args);
  int LuaShow(nScript::TableGet& args);
  int LuaHide(nScript::TableGet& args);

 private:
  void Construct(float x, float z, float radius);
  // The emission centre on the ground, the ring's size and the scaled quantities.
  void Place(float x, float z, float radius);

  CRefPtr<NParticleSystem::CParticleSystem> m_pSystem;
  int m_nBaseMin = 0;
  int m_nBaseMax = 0;
  float m_fRadius = 0.0f;
  float m_fX = 0.0f;
  float m_fZ = 0.0f;
};

// The Lua class "AttackSphere", registered with the other classes.
void RegisterAttackSphereClass();
