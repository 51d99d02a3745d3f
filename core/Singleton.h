#pragma once
// Single-instance bases.
//
// CSingleton<T>: the instance is created on the first call of Instance. Its owner deletes
// it through the virtual destructor and clears m_instance (KillSingleton below).
// Singleton<T>: the instance is created and deleted by explicit create and kill functions
// of its owner; Instance only returns it (null before creation).
#include "core/GameException.h"

template <class T>
class CSingleton {
 public:
  virtual ~CSingleton() noexcept(false) = default;

  static T* Instance() {
    if (m_instance != nullptr) return m_instance;
    m_instance = new T;
    if (m_instance == nullptr) throw CGameException("Ошибка при создании m_instance в CSingleton", "Singleton", 16);
    return m_instance;
  }

  static inline T* m_instance = nullptr;
};

template <class T>
class Singleton {
 public:
  virtual ~Singleton() noexcept(false) = default;
  static T* Instance() { return m_instance; }

  static inline T* m_instance = nullptr;
};

// The kill function of a CSingleton: deletes the instance when it exists and clears the pointer.
template <class T>
void KillSingleton() {
  T* instance = CSingleton<T>::m_instance;
  CSingleton<T>::m_instance = nullptr;
  delete instance;
}
