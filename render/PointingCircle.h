#pragma once
// The ring of ground planes that marks where the player points: sixteen planes updated and
// drawn together while the circle is shown. The planes live inside the circle from its
// construction, for the owner to build and place; one not built yet draws nothing. Hiding
// the circle stops its planes without touching the object's own visibility.
#include <cstddef>

#include "core/SimpleStack.h"
#include "render/GroundPlane.h"
#include "render/RenderObject.h"

class CPointingCircle : public CRenderObject {
 public:
  static constexpr std::size_t PLANE_COUNT = 16;

  CPointingCircle();
  ~CPointingCircle() noexcept(false) override;

  // Plane i (0 to 15); any other index throws.
  CGroundPlane& GetPlane(std::size_t i);

  // While shown: each plane's update, then the circle's own.
  void Update(float elapsedMs) override;
  // While shown: each plane drawn.
  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;
  // Stops updating and drawing the planes; the object's visibility stays as it is.
  void Hide() override { m_bShown = false; }

  bool m_bShown = true;

 private:
  CSimpleStack<CGroundPlane> m_Planes{PLANE_COUNT};
};
