#pragma once
// A small vector of fixed capacity over malloc'd storage, for records that collision
// objects keep across steps (contact edges, corner contacts). Elements must be trivially
// copyable. Appends to a full vector are dropped; reading past the count and erasing an
// index that holds no element raise a CGameException.
#include <cstdlib>
#include <new>
#include <type_traits>

#include "core/GameException.h"

template <class T>
class CFixedVector {
  static_assert(std::is_trivially_copyable_v<T>, "CFixedVector stores plain records");

 public:
  CFixedVector() = default;
  CFixedVector(const CFixedVector&) = delete;
  CFixedVector& operator=(const CFixedVector&) = delete;
  ~CFixedVector() { std::free(m_pItems); }

  // Sets the capacity (the elements kept are the first ones that fit) and keeps the count
  // within it.
  void Reserve(unsigned capacity) {
    if (capacity == m_nCapacity) return;
    if (capacity == 0) {
      std::free(m_pItems);
      m_pItems = nullptr;
    } else {
      void* grown = std::realloc(m_pItems, sizeof(T) * capacity);
      if (grown == nullptr) throw std::bad_alloc();
      m_pItems = static_cast<T*>(grown);
    }
    m_nCapacity = capacity;
    if (m_nCount > capacity) m_nCount = capacity;
  }

  // Appends when there is room; false (and nothing stored) when the vector is full.
  bool PushBack(const T& item) {
    if (m_nCount >= m_nCapacity) return false;
    m_pItems[m_nCount++] = item;
    return true;
  }

  T& At(unsigned i) {
    if (i >= m_nCount) throw CGameException("Bound error", nullptr, 0);
    return m_pItems[i];
  }
  const T& At(unsigned i) const {
    if (i >= m_nCount) throw CGameException("Bound error", nullptr, 0);
    return m_pItems[i];
  }

  // Removes element i by moving the last element into its place (order is not kept).
  // Only a live element can be erased: an index at or past the count is refused, so a stale
  // slot between count and capacity can never replace a live element.
  void Erase(unsigned i) {
    if (i >= m_nCount) throw CGameException("fixed vector overflow erase", nullptr, 0);
    m_pItems[i] = m_pItems[m_nCount - 1];
    --m_nCount;
  }

  void Clear() { m_nCount = 0; }
  unsigned Count() const { return m_nCount; }
  unsigned Capacity() const { return m_nCapacity; }
  bool Empty() const { return m_nCount == 0; }

 private:
  T* m_pItems = nullptr;
  unsigned m_nCount = 0;
  unsigned m_nCapacity = 0;
};
