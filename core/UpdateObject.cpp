#include "core/UpdateObject.h"

#include "core/Collector.h"

CUpdateObject::CUpdateObject(const std::string& name, CCollector* collector)
    : m_sName(name), m_pCollector(collector) {
  if (collector != nullptr) collector->AttachObject(this);
}

CUpdateObject::~CUpdateObject() noexcept(false) {
  if (m_pCollector != nullptr) m_pCollector->DetachObject(this);
}

void CUpdateObject::Update(float elapsedMs) {
  m_fAccum += elapsedMs;
  if (m_fAccum < m_fStep) return;
  int steps = 0;
  do {
    FixedUpdate();
    const float before = m_fAccum;
    m_fAccum -= m_fStep;  // the step is read again: a fixed step may change it
    ++steps;
    // A step that does not shrink the accumulator (zero, negative, NaN, or too small to
    // change a float of this size) would repeat forever: the time left is dropped instead.
    if (!(m_fAccum < before)) {
      m_fAccum = 0.0f;
      break;
    }
  } while (m_fStep <= m_fAccum);
  AfterFixedUpdates(steps);
}
