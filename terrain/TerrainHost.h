#pragma once
// What the terrain and its vegetation (grass, tufts, butterflies, water rings) need to know
// of the layers above them: where the hero stands, whether he walks, whether a battle is
// under way. The engine implements it (engine/EngineHosts.h) and installs it at start-up
// in CHostSlot<ITerrainHost>; tests install a stand-in (tests/support/FakeTerrainHost.h).
// A continent that goes hands its ambient sounds to the host.
#include "platform/D3DX9Math.h"

namespace NSound {
class AmbientSoundManager;
}  // namespace NSound

class ITerrainHost {
 public:
  static constexpr const char* HOST_NAME = "terrain host (ITerrainHost)";

  virtual ~ITerrainHost() = default;
  // The hero's position; false when there is no hero (no world level, the main menu).
  virtual bool GetHeroPosition(D3DXVECTOR3& out) const = 0;
  // Whether the hero walks; false when there is no hero.
  virtual bool IsHeroMoving() const = 0;
  // Whether a battle is under way (the world map is not shown).
  virtual bool IsInBattle() const = 0;
  // Takes the ambient sound manager of a continent that goes (the current instance, which
  // the continent took when it was made) and deletes it.
  virtual void ReleaseAmbientSound(NSound::AmbientSoundManager* manager) = 0;
};
