#pragma once
// The engine's answer to what the sound system asks (sound/SoundHost.h): the listener stands
// at the camera's eye and looks where the camera looks. CEngineHosts owns the one instance
// and installs it.
#include "sound/SoundHost.h"

class CEngineSoundHost final : public ISoundHost {
 public:
  // The camera's eye and look-at point; false while there is no camera.
  bool GetListener(D3DXVECTOR3& eye, D3DXVECTOR3& lookAt) const override;
};
