// The running sound sets of the unit sound manager: choosing, placing, starting and
// stopping the sounds of one object's animation.
#include <algorithm>
#include <cmath>

#include "core/RandBetween.h"
#include "core/TruncateToInt.h"
#include "sound/UnitSoundManager.h"

namespace NSound {

namespace {

bool AnyFileContains(const ST_COMBINATION_SOUND& entry, const char* part) {
  for (const std::string& file : entry.files)
    if (file.find(part) != std::string::npos) return true;
  return false;
}

// The file number an object at height y draws for the entry; -1 for no sound.
int PickFile(const ST_COMBINATION_SOUND& entry, float y) {
  const float n = static_cast<float>(entry.files.size());
  float pick = 0.0f;
  if (y > 0.0f) {
    pick = entry.hasWaterStep ? RandBetween(0.0f, n - 9.0f) : RandBetween(0.0f, n - 1.0f);
  } else if (y >= -2.0f) {
    if (!AnyFileContains(entry, "Water_step1")) return -1;
    pick = RandBetween(n - 8.0f, n - 5.0f);
  } else {
    if (!AnyFileContains(entry, "Water_step2")) return -1;
    pick = RandBetween(n - 12.0f, n - 1.0f);
  }
  // A description with too few files for its rule would point outside the list: the pick
  // is kept to the list.
  if (entry.files.empty()) return -1;
  return std::clamp(TruncateToInt(pick), 0, static_cast<int>(entry.files.size()) - 1);
}

}  // namespace

UnitSoundManager::SoundSet::~SoundSet() noexcept(false) {
  armed.clear();
  for (std::unique_ptr<Sound3D>& sound : sounds) {
    if (sound) sound->Stop();
    sound.reset();
  }
}

UnitSoundManager::SoundSet UnitSoundManager::SoundSet::Instance() const {
  SoundSet set;
  set.entries = entries;
  set.nearDistance = nearDistance;
  set.farDistance = farDistance;
  set.lastTime = -1.0f;
  set.animationName = animationName;
  return set;
}

void UnitSoundManager::SoundSet::CreateSounds(iSoundUnit* unit) {
  stillPlaying = false;
  armed.clear();
  sounds.clear();
  const float y = unit->GetPosition()->y;
  sounds.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int file = PickFile(entries[i], y);
    if (file < 0) continue;
    auto sound = std::make_unique<Sound3D>(entries[i].files[static_cast<std::size_t>(file)]);
    sound->SetMinMaxDistance(nearDistance, farDistance, true);
    sounds[i] = std::move(sound);
  }
  armed.clear();
  for (const std::unique_ptr<Sound3D>& sound : sounds) armed.push_back(sound.get());
  justCreated = true;
}

void UnitSoundManager::SoundSet::Update(float volume, iSoundUnit* unit) {
  const float t = unit->GetAnimProgress() * unit->GetAnimDuration();
  if (lastTime > t) {
    // The animation went back to its start: every sound may start again.
    armed.clear();
    for (const std::unique_ptr<Sound3D>& sound : sounds) armed.push_back(sound.get());
  }
  lastTime = t;

  bool allStarted = true;
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    Sound3D* sound = sounds[i].get();
    if (sound == nullptr || sound->IsStarted()) continue;
    // A waiting sound follows its object; once started it stays where it began.
    const bool playing = sound->IsPlaying();
    sound->SetSoundPosition(*unit->GetPosition(), playing);
    sound->SetVolume(volume, false);
    if (stillPlaying || i >= armed.size() || armed[i] == nullptr) continue;
    allStarted = false;
    if (playing) continue;
    ST_COMBINATION_SOUND& entry = entries[i];
    if (t >= entry.startOffset && t < entry.startOffset + static_cast<float>(sound->GetLength()) && !entry.played) {
      // A set made in the middle of an animation joins in step.
      sound->Play(1, justCreated ? TruncateToInt(t - entry.startOffset) : 0);
      entry.played = true;
      armed[i] = nullptr;
    }
  }
  if (allStarted) Stop(false);
  justCreated = false;
}

bool UnitSoundManager::SoundSet::Stop(bool force) {
  stillPlaying = false;
  justCreated = false;
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    std::unique_ptr<Sound3D>& sound = sounds[i];
    if (!sound) continue;
    if (sound->IsPlaying() && !force) {
      stillPlaying = true;
      continue;
    }
    sound->Stop();
    if (i < armed.size()) armed[i] = nullptr;
    sound.reset();
  }
  if (stillPlaying) return false;
  sounds.clear();
  armed.clear();
  return true;
}

}  // namespace NSound
