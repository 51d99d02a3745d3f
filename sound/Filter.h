#pragma once
// A named sample filter and the sounds it is attached to (not owned). The output has no
// filters, so no name is ever found: the provider stays 0 and attaching changes nothing
// that is heard. The game makes no filter; the class keeps the attach bookkeeping so that
// sounds and filters can be used as the interface says.
#include <string>
#include <vector>

namespace NSound {

class Sound;

class Filter {
 public:
  explicit Filter(const std::string& name);
  // Detaches every sound and clears its filter pointer.
  ~Filter();
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  void Attach(Sound* sound);
  void Detach(Sound* sound);
  // Raises the not-loaded error for an attached sound that is not loaded.
  void SetPreference(const std::string& name, int value);

  // 0: no filter of that name exists.
  unsigned GetProvider() const { return m_nProvider; }
  const std::vector<Sound*>& GetSounds() const { return m_Sounds; }

 private:
  unsigned m_nProvider = 0;
  std::vector<Sound*> m_Sounds;
};

}  // namespace NSound
