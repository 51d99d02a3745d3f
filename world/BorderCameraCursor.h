#pragma once
// The game's mouse cursor as the border camera sees it: whether it follows the mouse, where
// it stands and which picture it shows. It asks for the cursor on every call, so a cursor the
// engine makes again is followed; without one it is not mouse driven.
#include <string>

#include "render/BorderCamera.h"

class CBorderCameraCursor : public BorderCamera::ICursor {
 public:
  bool IsMouseDriven() const override;
  void GetPosition(float& x, float& y) const override;
  void SetState(const std::string& state) override;
};
