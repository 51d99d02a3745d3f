#pragma once
// A volume group (music, ambient sounds): member sounds and child groups, none of them
// owned. Setting the group's factor re-sends each member's own volume with the new factor,
// so a member's volume (a fade position, a zone weight) and the group volume stay apart.
#include <vector>

namespace NSound {

class Sound;

class SoundGroup {
 public:
  // Adds a member or a child group once (a second add of the same one is ignored).
  void AddSound(Sound* sound);
  void RemoveSound(Sound* sound);
  void AddGroup(SoundGroup* group);
  void RemoveGroup(SoundGroup* group);

  // For every member: factor = f, SetVolume(its volume, forced); then every child group.
  void SetVolumeFactor(float factor);
  // Empties both lists (the sounds and groups stay alive).
  void Clear();

  const std::vector<Sound*>& GetSounds() const { return m_Sounds; }
  const std::vector<SoundGroup*>& GetGroups() const { return m_Groups; }

 private:
  std::vector<Sound*> m_Sounds;
  std::vector<SoundGroup*> m_Groups;
};

}  // namespace NSound
