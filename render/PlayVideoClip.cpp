#include "render/PlayVideoClip.h"

#include <algorithm>
#include <memory>

#include "platform/VirtualKeys.h"
#include "render/VideoClip.h"
#include "sound/Sound.h"

ST_VIDEO_PLACE FitVideoToScreen(unsigned videoWidth, unsigned videoHeight, unsigned width, unsigned height) {
  const float scale = std::min(static_cast<float>(width) / static_cast<float>(videoWidth),
                               static_cast<float>(height) / static_cast<float>(videoHeight));
  ST_VIDEO_PLACE place{};
  place.w = static_cast<int>(static_cast<float>(videoWidth) * scale);
  place.h = static_cast<int>(static_cast<float>(videoHeight) * scale);
  place.x = (static_cast<int>(width) - place.w) / 2;
  place.y = (static_cast<int>(height) - place.h) / 2;
  return place;
}

void PlayVideoClip(const std::string& name, unsigned width, unsigned height) {
  // The game's sounds are silent while the video plays; the video's own sound is not.
  const float savedVolume = NSound::Sound::GetMasterVolume();
  NSound::Sound::SetDriverMasterVolume(0.0f);
  NSound::g_fMasterVolume = 0.0f;
  // The game cursor is switched to follow the mouse here once the cursor exists.
  auto clip = std::make_unique<CVideoClip>(name, 0);
  const ST_VIDEO_PLACE place = FitVideoToScreen(clip->m_BinkFile.GetWidth(), clip->m_BinkFile.GetHeight(), width, height);
  clip->Draw(place.x, place.y, place.w, place.h);
  clip->Run({VK_ESCAPE, VK_RETURN, VK_SPACE});
  clip.reset();
  NSound::Sound::SetDriverMasterVolume(savedVolume);
  NSound::g_fMasterVolume = savedVolume;
}
