#pragma once
// An intrusive reference-counting pointer over objects that carry m_nRefCount
// (CGameObject and its kin). The last release deletes the object.
#include <utility>

template <class T>
class CRefPtr {
 public:
  CRefPtr() = default;
  CRefPtr(T* object) : m_p(object) { AddRef(); }  // NOLINT: implicit by design, like a raw pointer
  CRefPtr(const CRefPtr& other) : m_p(other.m_p) { AddRef(); }
  CRefPtr(CRefPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  // The object's destructor may throw (a counted object deleted, a failing scene): let it
  // reach the program's handler instead of ending the process.
  ~CRefPtr() noexcept(false) { Release(); }

  CRefPtr& operator=(T* object) {
    if (object != m_p) {
      T* old = m_p;
      m_p = object;
      AddRef();
      if (old != nullptr && --old->m_nRefCount == 0) delete old;
    }
    return *this;
  }
  CRefPtr& operator=(const CRefPtr& other) { return *this = other.m_p; }
  CRefPtr& operator=(CRefPtr&& other) noexcept {
    if (this != &other) {
      Release();
      m_p = std::exchange(other.m_p, nullptr);
    }
    return *this;
  }

  // Drops this holder's reference; the object is deleted when it was the last one.
  void Release() {
    T* old = std::exchange(m_p, nullptr);
    if (old != nullptr && --old->m_nRefCount == 0) delete old;
  }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  void AddRef() {
    if (m_p != nullptr) ++m_p->m_nRefCount;
  }

  T* m_p = nullptr;
};
