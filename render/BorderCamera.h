#pragma once
// Turns the world-map camera while the mouse cursor touches a screen edge: the left and right
// edges turn the yaw, the top and bottom edges the pitch, and the cursor shows an arrow that
// points that way. Its tuning ("invX", "invY", "speed" of the table BorderCamera) comes from
// the script "BorderCamera"; the C key runs the script again.
#include <string>

#include "core/Singleton.h"
#include "core/UpdateObject.h"

class CCamera;

class BorderCamera : public CUpdateObject, public Singleton<BorderCamera> {
 public:
  // The mouse cursor as the border camera sees it; the interface layer implements it.
  class ICursor {
   public:
    virtual ~ICursor() = default;
    // Whether the cursor follows the mouse.
    virtual bool IsMouseDriven() const = 0;
    // The position in screen pixels.
    virtual void GetPosition(float& x, float& y) const = 0;
    // Shows the named picture ("ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown").
    virtual void SetState(const std::string& state) = 0;
  };

  // Cursor positions closer than this to an edge turn the camera (pixels).
  static constexpr float EDGE = 10.0f;
  // The pitch's range, degrees: the bottom edge lowers the look down to almost straight
  // down, the top edge raises it above level, so that the sky can be looked at.
  static constexpr float MIN_PITCH = -89.0f;
  static constexpr float MAX_PITCH = 55.0f;
  // DirectInput code of the C key, which reloads the tuning.
  static constexpr unsigned char RELOAD_KEY = 0x2E;

  // Borrows the cursor (it must outlive the border camera), takes the camera, runs the script
  // and reads the tuning; off while the world editor is on. Becomes the instance.
  explicit BorderCamera(ICursor* cursor);
  ~BorderCamera() noexcept(false) override;

  // The edge turns, the yaw wrapped into [0, 360), and a reload per press of C this frame.
  void Update(float elapsedMs) override;

  // Runs the script "BorderCamera" and reads its table.
  void LoadTuning();

  // The angle in [0, 360); values that are not finite become 0.
  static float WrapDegrees(float angle);

  ICursor* m_pCursor = nullptr;
  CCamera* m_pCamera = nullptr;
  float m_fPitchFactor = 1.0f;  // -1 when "invX"
  float m_fYawFactor = 1.0f;    // -1 when "invY"
  float m_fSpeed = 0.0f;        // degrees per second
  bool m_bEnabled = true;
};
