#pragma once
// Moves the listener of the positional sounds to the camera every frame and ages the idle
// buffers of the buffer cache by each fixed step. The camera lives above the sound system:
// its place is asked of the sound host (sound/SoundHost.h); without a camera the listener
// stays where it is.
#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"

namespace NSound {

class ListenerUpdater : public CUpdateObject {
 public:
  ListenerUpdater();

  // The base update (whole fixed steps) first; then the listener goes to the camera's eye,
  // facing its look-at point with +y up, committed at once.
  void Update(float elapsedMs) override;
  // Ages the buffer cache by one step.
  void FixedUpdate() override;
};

}  // namespace NSound
