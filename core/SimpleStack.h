#pragma once
// The engine's array of fixed capacity with a count, and its sorts over sort records.
#include <cstddef>
#include <memory>
#include <utility>

#include "core/GameException.h"

// A sort record: an item and its key.
template <class T, class K = float>
struct ST_INFO_SORT {
  T item;
  K key;
};

template <class T>
class CSimpleStack {
 public:
  explicit CSimpleStack(std::size_t capacity) : m_pData(new T[capacity]()), m_nCapacity(capacity) {}

  std::size_t GetCapacity() const { return m_nCapacity; }
  std::size_t GetCount() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  void Clear() { m_nCount = 0; }

  // Appends a copy; a full stack throws (the capacity is fixed).
  T& Push(const T& value) {
    if (m_nCount >= m_nCapacity) THROW_GAME_EXCEPTION("Переполнение CSimpleStack");
    m_pData[m_nCount] = value;
    return m_pData[m_nCount++];
  }
  T Pop() {
    if (m_nCount == 0) THROW_GAME_EXCEPTION("Пустой CSimpleStack");
    return m_pData[--m_nCount];
  }

  T& operator[](std::size_t i) { return m_pData[i]; }
  const T& operator[](std::size_t i) const { return m_pData[i]; }
  T* begin() { return m_pData.get(); }
  T* end() { return m_pData.get() + m_nCount; }

  // Ascending by key over the records first..last (both inclusive); equal keys may swap.
  void QuickSort(int first, int last) {
    while (first < last) {
      const auto pivot = m_pData[(first + last) / 2].key;
      int i = first;
      int j = last;
      do {
        while (m_pData[i].key < pivot) ++i;
        while (m_pData[j].key > pivot) --j;
        if (i <= j) {
          std::swap(m_pData[i], m_pData[j]);
          ++i;
          --j;
        }
      } while (i <= j);
      if (first < j) QuickSort(first, j);
      first = i;  // continue with (i, last)
    }
  }

  // Insertion sorts with the gaps 9, 5, 3, 2, 1 (each only when smaller than the count);
  // ascending by key, equal keys keep their order within a pass. Returns the count.
  int ShellSort() {
    const int n = static_cast<int>(m_nCount);
    static constexpr int kGaps[] = {9, 5, 3, 2, 1};
    for (int gap : kGaps) {
      if (gap >= n) continue;
      for (int k = gap; k < n; ++k) {
        T record = m_pData[k];
        int j = k - gap;
        while (j >= 0 && m_pData[j].key > record.key) {
          m_pData[j + gap] = m_pData[j];
          j -= gap;
        }
        m_pData[j + gap] = record;
      }
    }
    return n;
  }

 private:
  std::unique_ptr<T[]> m_pData;
  std::size_t m_nCapacity;
  std::size_t m_nCount = 0;
};
