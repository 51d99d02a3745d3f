#pragma once
// Glowing circles with particles under the creatures of the active troop: 16 ground planes
// (effect "glow", twice the hex apothem across) and 16 particle systems from
// "UnitsActive.psp", one pair per creature, that follow the creatures while shown. The
// circles take the troop's side colour. The object draws nothing itself: its planes and
// particle systems do.
#include <array>
#include <memory>

#include "core/SimpleStack.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"

class CGexField;
class CGroundPlane;
class CTacticTroop;
namespace NParticleSystem {
class CParticleSystem;
}

class CCircleSelection : public CRenderObject {
 public:
  static constexpr int CIRCLES = 16;
  static constexpr float UPDATE_MS = 33.0f;  // the first particle update after a show

  // Makes the planes and the particle systems, all hidden (needs the effect, the particle
  // file and a device). The field is kept for the owner; the circles do not read it.
  explicit CCircleSelection(CGexField* field = nullptr);
  ~CCircleSelection() noexcept(false) override;
  CCircleSelection(const CCircleSelection&) = delete;
  CCircleSelection& operator=(const CCircleSelection&) = delete;

  // Puts a circle under each creature of the troop (at most 16) in its side's colour and
  // restarts their particles; the troop already shown changes nothing.
  void ShowForTroop(CTacticTroop* troop);
  // No troop, inactive, every particle system stops emitting.
  void Hide() override;

  // Alternately the base update and the particle systems' update.
  void Update(float elapsedMs) override;
  void Render() override {}
  // While active, circle i follows creature i of the troop.
  void FixedUpdate() override;

  bool IsActive() const { return m_bActive; }
  CTacticTroop* GetTroop() const { return m_pTroop; }
  CGexField* GetField() const { return m_pField; }
  CGroundPlane* GetPlane(int i) const;
  NParticleSystem::CParticleSystem* GetParticles(int i) const;
  // (0.32, 0.16, 0, 1) for side 1, (0.17, 0.39, 0.39, 1) for the other side.
  static D3DXCOLOR SideColour(int side);

 private:
  // The creatures the circles follow: the troop's live ones, at most 16.
  int CircleCount() const;

  CSimpleStack<CGroundPlane> m_Planes{CIRCLES};
  std::array<std::unique_ptr<NParticleSystem::CParticleSystem>, CIRCLES> m_Particles;
  bool m_bUpdateBase = true;
  CGexField* m_pField = nullptr;
  CTacticTroop* m_pTroop = nullptr;
  bool m_bActive = false;
};
