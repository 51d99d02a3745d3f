#pragma once
// The cross-fade when a level starts or comes back: a picture of what was on the screen is
// laid over the new scene and fades out in 51 fixed steps (about 1.7 s). The picture is
// the finished back buffer of the previous scene (captured), a render object drawn into the
// back-buffer texture, or the picture the texture already holds (saved when a scene was left). The overlay is the trigger's own; the current owner scene
// only lends it a place in its collector to be drawn.
#include <memory>

#include "world/Trigger.h"

class CBackBufferTexture;
class CMeshObject2DRes;
class CRenderObject;

class TrChangeScene : public CTrigger {
 public:
  enum class E_PICTURE { Capture, Saved };

  // Capture: takes the finished back buffer. Saved: fades from what the back-buffer texture
  // holds, as drawn when the level was left, without capturing again.
  explicit TrChangeScene(E_PICTURE picture = E_PICTURE::Capture);
  // Draws the object into the back-buffer texture.
  explicit TrChangeScene(CRenderObject* picture);
  ~TrChangeScene() noexcept(false) override;

  // The counter grows by 5; at 255 the trigger deletes itself (and the overlay), else the
  // overlay's alpha becomes 255 - counter.
  bool Step() override;

  CMeshObject2DRes* GetOverlay() const { return m_pOverlay.get(); }
  unsigned GetCounter() const { return m_nCounter; }

  CBackBufferTexture* m_pBackBuffer = nullptr;
  std::unique_ptr<CMeshObject2DRes> m_pOverlay;
  unsigned m_nCounter = 0;

 private:
  void CreateOverlay();
};
