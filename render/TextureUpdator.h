#pragma once
// Advances the animated texture handles in real time: the engine creates it at start-up and
// calls Update first in every engine update. Handles of two or more frames add themselves
// when they are made and remove themselves when they let their frames go.
#include <list>

#include "core/Singleton.h"

class CUpdateObject;

class TextureUpdator : public Singleton<TextureUpdator> {
 public:
  // Becomes the instance; the previous one, if any, is forgotten.
  TextureUpdator() { m_instance = this; }
  ~TextureUpdator() noexcept(false) override {
    if (m_instance == this) m_instance = nullptr;
  }

  // Update of every listed object in list order.
  void Update(float elapsedMs);
  void Add(CUpdateObject* object) { m_List.push_back(object); }
  void Remove(CUpdateObject* object) { m_List.remove(object); }
  std::size_t GetCount() const { return m_List.size(); }

 private:
  std::list<CUpdateObject*> m_List;
};
