#pragma once
// The hero figure of the world map, one per running game. For now it is the 3D render
// object that the hero's sub-scenes place themselves on (position, rotation, name, shown
// or hidden); its figure, movement, army and Lua face come with the world map.
#include <string>

#include "render/RenderObject3D.h"
#include "world/HeroType.h"

class CContinent;

class CHero : public CRenderObject3D {
 public:
  // The hero of the running game; throws "CHero еще не создан" while none exists.
  static CHero* Instance();

  // The new hero becomes the instance (the name is the key of its class entry in the Lua
  // table Hero, e.g. "Warrior").
  explicit CHero(const std::string& name, CCollector* collector = nullptr);
  ~CHero() noexcept(false) override;

  // The hero has no figure of its own yet: nothing to draw.
  void Render() override {}

  // --- What the world level and the figures around the hero use (being built with the hero).
  // The whole set-up of a new or loaded game's hero (the world level calls it once).
  void Init(int level, E_HERO_TYPE type, bool loading, CContinent* continent);
  // The walk (resp. idle) clips, unless an animation of its own plays; sets (clears) walking.
  void PlayMove();
  void PlayWait();
  bool IsWalking() const { return m_bWalking; }
  int GetMotionState() const { return m_nMotionState; }
  bool IsInTown() const { return m_bInTown; }
  E_HERO_TYPE GetType() const { return m_eType; }
  // One unit along the hero's local -x (left) and -z (back), in the world.
  const D3DXVECTOR3& GetLeftPoint() const { return m_vLeftPoint; }
  const D3DXVECTOR3& GetBackPoint() const { return m_vBackPoint; }
  float GetLastRootShiftZ() const { return m_fLastRootShiftZ; }

  // Kept by the camera's follow step: the camera's target stays on the hero while set.
  bool m_bCameraFollow = false;

 private:
  static inline CHero* s_pInstance = nullptr;
  E_HERO_TYPE m_eType = Warrior;
  int m_nMotionState = 0;
  bool m_bWalking = false;
  bool m_bInTown = false;
  D3DXVECTOR3 m_vLeftPoint{0, 0, 0};
  D3DXVECTOR3 m_vBackPoint{0, 0, 0};
  float m_fLastRootShiftZ = 0.0f;
};
