/*
 * Keeps one shared instance whose arrays grow to the largest registered count.
 */
#include "mesh/FrameMeshCalc.h"

#include <stdexcept>

FrameMeshCalc* FrameMeshCalc::Create() {
  if (m_instance == nullptr) m_instance = new FrameMeshCalc;
  return m_instance;
}

void FrameMeshCalc::Destroy() {
  FrameMeshCalc* instance = m_instance;
  // Cleared first, so the destructor already sees no instance.
  m_instance = nullptr;
  delete instance;
}

FrameMeshCalc::~FrameMeshCalc() noexcept(false) {
  if (m_instance == this) m_instance = nullptr;
}

void FrameMeshCalc::Register(std::size_t count) {
  if (count > m_nMaxCount) m_nMaxCount = count;
}

// After counts of 100 and 40 it grows to 100. Growing can invalidate earlier pointers.
D3DXVECTOR3* FrameMeshCalc::Grown(std::vector<D3DXVECTOR3>& array) {
  if (array.size() < m_nMaxCount) array.resize(m_nMaxCount);
  if (array.empty()) throw std::out_of_range("invalid vector<T> subscript");
  return array.data();
}
