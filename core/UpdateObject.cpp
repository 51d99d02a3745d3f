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
    m_fAccum -= m_fStep;  // the step is read again: a fixed step may change it
    ++steps;
  } while (m_fStep <= m_fAccum);
  AfterFixedUpdates(steps);
}
