#pragma once
// A ring of resources with a current position: users take the current element and move on
// to the next, back to the first after the last, so that consecutive users get
// consecutive elements. Asking an empty pool is an error.
#include <cstddef>
#include <vector>

#include "core/GameException.h"

template <class T>
class ObjectPool {
 public:
  void Add(const T& item) { m_Items.push_back(item); }
  void Clear() {
    m_Items.clear();
    m_nCurrent = 0;
  }
  bool IsEmpty() const { return m_Items.empty(); }
  std::size_t GetCount() const { return m_Items.size(); }
  T& GetCurrent() {
    if (m_Items.empty()) THROW_GAME_EXCEPTION("Trying to operate on empty ObjectPool");
    return m_Items[m_nCurrent];
  }
  void Next() {
    if (m_Items.empty()) THROW_GAME_EXCEPTION("Trying to operate on empty ObjectPool");
    m_nCurrent = (m_nCurrent + 1) % m_Items.size();
  }
  std::vector<T>& Items() { return m_Items; }

 private:
  std::vector<T> m_Items;
  std::size_t m_nCurrent = 0;
};
