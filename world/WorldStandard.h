#pragma once
// The base of standards carried on the world map: a nameless 3D object whose drawing each
// kind of standard brings, with one operation of its own that does nothing here.
#include "render/RenderObject3D.h"

class WorldStandard : public CRenderObject3D {
 public:
  WorldStandard();
  ~WorldStandard() noexcept(false) override;

  void Render() override = 0;
  // A kind of standard may take its bearer here; the base ignores it.
  virtual void SetBearer(CRenderObject3D* /*bearer*/) {}
};
