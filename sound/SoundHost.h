#pragma once
// What the sound system asks of the game around it: where the listener of the positional
// sounds stands and looks (the camera, which lives in a layer above). The engine implements
// it (engine/EngineSoundHost.h) and installs it at start-up in CHostSlot<ISoundHost>; tests
// install a stand-in (tests/support/FakeSoundHost.h).
#include "platform/D3DX9Math.h"

class ISoundHost {
 public:
  static constexpr const char* HOST_NAME = "sound host (ISoundHost)";

  virtual ~ISoundHost() = default;
  // The camera's eye and the point it looks at; false when there is no camera, and the
  // listener then stays where it is.
  virtual bool GetListener(D3DXVECTOR3& eye, D3DXVECTOR3& lookAt) const = 0;
};
