#pragma once
// The per-class cache of sounds by file name: one shared sound per name. The sounds that
// GetOrCreate makes belong to the cache (their owned-by-cache flag is set) and take their
// own name out of it when they are destroyed, so the cache holds only live sounds.
#include <string>
#include <unordered_map>

namespace NSound {

template <class T>
class SoundCache {
 public:
  T* Find(const std::string& name) const {
    const auto it = m_Map.find(name);
    return it != m_Map.end() ? it->second : nullptr;
  }
  // false when the name is there already (the old entry stays).
  bool Add(const std::string& name, T* sound) { return m_Map.emplace(name, sound).second; }
  T* GetOrCreate(const std::string& name) {
    T* sound = Find(name);
    if (sound != nullptr) return sound;
    sound = new T(name);
    sound->SetOwnedByCache(true);
    m_Map[name] = sound;
    return sound;
  }
  // Takes the name out; with only given, only when the name stands for that sound.
  void Remove(const std::string& name, const T* only = nullptr) {
    const auto it = m_Map.find(name);
    if (it != m_Map.end() && (only == nullptr || it->second == only)) m_Map.erase(it);
  }
  std::size_t GetSize() const { return m_Map.size(); }

  // The one cache of the class T.
  static SoundCache& Instance() {
    static SoundCache s_Cache;
    return s_Cache;
  }

 private:
  std::unordered_map<std::string, T*> m_Map;
};

}  // namespace NSound
