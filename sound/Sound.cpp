#include "sound/Sound.h"

#include <algorithm>

#include "core/GameException.h"
#include "platform/AudioDevice.h"
#include "platform/DebugOutput.h"
#include "sound/Filter.h"
#include "sound/SoundFiles.h"

namespace NSound {

float g_fMasterVolume = 1.0f;

namespace {

// Every live sound, oldest first; each sound keeps its own node for constant-time removal.
std::list<Sound*>& LiveSounds() {
  static std::list<Sound*> s_List;
  return s_List;
}

bool s_bStarted = false;

}  // namespace

Sound::Sound(const std::string& name) : m_sName(name) {
  std::list<Sound*>& list = LiveSounds();
  m_itList = list.insert(list.end(), this);
}

Sound::~Sound() noexcept(false) {
  // A filter must not keep pointing at a sound that is gone.
  if (m_pFilter != nullptr) m_pFilter->Detach(this);
  LiveSounds().erase(m_itList);
}

void Sound::CheckLoaded() const {
  if (!m_bLoaded) THROW_GAME_EXCEPTION("Error in sound module: You must load sound before use it");
}

void Sound::SetFilter(Filter* filter) {
  CheckLoaded();
  RemoveFilter();
  m_pFilter = filter;
  if (filter != nullptr) filter->Attach(this);
}

void Sound::RemoveFilter() {
  CheckLoaded();
  if (m_pFilter != nullptr) m_pFilter->Detach(this);
  m_pFilter = nullptr;
}

void Sound::Init(const std::string& /*redistDir*/, int rate, int bits, int channels, HWND window) {
  if (s_bStarted) return;
  s_bStarted = true;
  // A test's loopback device (or a device opened for the videos) is kept; otherwise the
  // default device, or silence when there is none.
  CAudioDevice::Open();
  // A freshly opened driver plays at full level.
  SetDriverMasterVolume(1.0f);
  g_fMasterVolume = GetMasterVolume();
  InitDirectSound(rate, bits, channels, window);
}

void Sound::InitDirectSound(int /*rate*/, int /*bits*/, int /*channels*/, HWND /*window*/) {
  // The output mixes at its own rate and format; only the lack of a device is worth a line.
  if (!CAudioDevice::IsOpen()) OutputDebugString("Sound: no output device, the game runs without sound\n");
}

void Sound::Shutdown() {
  if (!s_bStarted) return;
  s_bStarted = false;
  std::list<Sound*>& list = LiveSounds();
  while (!list.empty()) delete list.front();  // each destructor unlinks its sound
  SoundFiles::ClearImages();
}

bool Sound::IsSystemStarted() { return s_bStarted; }

float Sound::GetMasterVolume() { return CAudioDevice::GetGroupGain(E_AUDIO_GROUP_2D); }

void Sound::SetDriverMasterVolume(float volume) {
  // NaN counts as silence.
  const float clamped = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
  CAudioDevice::SetGroupGain(E_AUDIO_GROUP_2D, clamped);
}

std::size_t Sound::GetLiveCount() { return LiveSounds().size(); }

}  // namespace NSound
