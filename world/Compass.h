#pragma once
// The compass of the heads-up display: a dial that turns with the camera and a needle that
// trembles. (Being built: the compass fills this class in.)
#include "render/RenderObject.h"

class CCompass : public CRenderObject {
 public:
  CCompass();
  ~CCompass() noexcept(false) override;
  void Render() override {}
};
