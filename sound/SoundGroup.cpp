/*
 * Passes a volume factor down a tree of groups to the sounds in it, holding plain pointers that it
 * never deletes. A sound or group must therefore be removed before it is destroyed, and child
 * groups must not lead back to their parent.
 */
#include "sound/SoundGroup.h"

#include <algorithm>

#include "sound/Sound.h"

namespace NSound {

namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (item != nullptr && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveAll(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

void SoundGroup::AddSound(Sound* sound) { AddOnce(m_Sounds, sound); }
void SoundGroup::RemoveSound(Sound* sound) { RemoveAll(m_Sounds, sound); }

void SoundGroup::AddGroup(SoundGroup* group) {
  // A group inside itself would set its factor forever.
  if (group != this) AddOnce(m_Groups, group);
}

void SoundGroup::RemoveGroup(SoundGroup* group) { RemoveAll(m_Groups, group); }

void SoundGroup::SetVolumeFactor(float factor) {
  for (Sound* sound : m_Sounds) {
    // The volume itself does not change, so it is sent back with force set: Sound3D would
    // otherwise skip it and keep the old level.
    const float volume = sound->GetVolume();
    sound->SetFactor(factor);
    sound->SetVolume(volume, true);
  }
  for (SoundGroup* group : m_Groups) group->SetVolumeFactor(factor);
}

void SoundGroup::Clear() {
  m_Sounds.clear();
  m_Groups.clear();
}

}  // namespace NSound
