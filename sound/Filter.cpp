#include "sound/Filter.h"

#include <algorithm>

#include "sound/Sound.h"

namespace NSound {

// The output offers no sample filters, so no name matches and the provider stays 0.
Filter::Filter(const std::string& /*name*/) {}

Filter::~Filter() {
  for (Sound* sound : m_Sounds) {
    if (sound->m_pFilter == this) sound->m_pFilter = nullptr;
  }
}

void Filter::Attach(Sound* sound) {
  if (sound == nullptr || std::find(m_Sounds.begin(), m_Sounds.end(), sound) != m_Sounds.end()) return;
  m_Sounds.push_back(sound);
}

void Filter::Detach(Sound* sound) {
  const auto it = std::find(m_Sounds.begin(), m_Sounds.end(), sound);
  if (it == m_Sounds.end()) return;
  m_Sounds.erase(it);
  // The sound must not keep a pointer to a filter it has left.
  if (sound->m_pFilter == this) sound->m_pFilter = nullptr;
}

void Filter::SetPreference(const std::string& /*name*/, int /*value*/) {
  for (Sound* sound : m_Sounds) sound->CheckLoaded();
}

}  // namespace NSound
