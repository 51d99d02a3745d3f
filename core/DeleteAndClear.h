#pragma once
// Deletes what a raw owning pointer holds, clearing the pointer first: a destructor that
// looks back through the owner finds it already empty.
template <class T>
void DeleteAndClear(T*& object) {
  T* doomed = object;
  object = nullptr;
  delete doomed;
}
