#pragma once
// What the unit sound manager needs to know of an animated object: where it stands and
// which animation it runs, how far in. The operations carry the names and forms of the
// render objects' own queries, so a 3D render object that derives from this interface
// answers them with the operations it already has. Creatures add the two materials their
// blows are made of; every other object has none (its blows are silent).
#include <string>

#include "platform/D3DX9Math.h"

namespace NSound {

class iSoundUnit {
 public:
  // World position; y is the height (below 0 the object stands in water).
  virtual D3DXVECTOR3* GetPosition() = 0;
  // The running animation's name ("" when none).
  virtual const std::string& GetAnimName() = 0;
  // Progress of the running animation, 0..1, now and at the object's previous step.
  virtual float GetAnimProgress() = 0;
  virtual float GetLastAnimProgress() = 0;
  // The running animation's length in milliseconds.
  virtual float GetAnimDuration() = 0;
  // The material the object strikes with and the one it is struck on.
  virtual const std::string& GetAttackMaterial() { return NoMaterial(); }
  virtual const std::string& GetDefenseMaterial() { return NoMaterial(); }

 protected:
  // Objects are never deleted through this interface.
  ~iSoundUnit() = default;

  static const std::string& NoMaterial() {
    static const std::string none;
    return none;
  }
};

}  // namespace NSound
