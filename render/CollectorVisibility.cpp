/*
 * Applies one visibility call to the render objects of a collector, through a shared walk that
 * takes the action as a callable.
 */
#include "render/CollectorVisibility.h"

#include "core/UsualCollector.h"
#include "render/RenderObject.h"

namespace {

template <class Visit>
void EachRenderObject(const CUsualCollector& collector, Visit visit) {
  for (CUpdateObject* object : collector.GetObjects()) {
    // The cast gives null for an object of another kind, which is then skipped.
    if (auto* renderObject = dynamic_cast<CRenderObject*>(object)) visit(*renderObject);
  }
}

}  // namespace

void CCollectorVisibility::HideAll(const CUsualCollector& collector) {
  EachRenderObject(collector, [](CRenderObject& object) { object.Hide(); });
}

void CCollectorVisibility::ShowAll(const CUsualCollector& collector) {
  EachRenderObject(collector, [](CRenderObject& object) { object.Show(); });
}
