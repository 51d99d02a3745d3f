#pragma once
// Moves the listener of the positional sounds to the camera every frame and ages the idle
// buffers of the buffer cache by each fixed step. The camera is asked for through a query
// that the engine installs once (the camera lives above the sound system):
//   NSound::ListenerUpdater::SetCameraQuery([](D3DXVECTOR3& eye, D3DXVECTOR3& lookAt) {...});
// Without a query the listener stays where it is.
#include <functional>

#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"

namespace NSound {

class ListenerUpdater : public CUpdateObject {
 public:
  using CameraQuery = std::function<void(D3DXVECTOR3& eye, D3DXVECTOR3& lookAt)>;

  ListenerUpdater();

  // The base update (whole fixed steps) first; then the listener goes to the camera's eye,
  // facing its look-at point with +y up, committed at once.
  void Update(float elapsedMs) override;
  // Ages the buffer cache by one step.
  void FixedUpdate() override;

  static void SetCameraQuery(CameraQuery query);
};

}  // namespace NSound
