/*
 * Lends out pairs of audio buffer and source by file name and keeps returned pairs until they
 * expire. Get takes an idle pair out of the cache or has CreateBuffer build one, so the caller
 * owns it until Put hands it back. Update ages only the idle pairs.
 */
#include "sound/BufferCache.h"

#include <vector>

#include "core/GameException.h"
#include "platform/AudioBuffer.h"
#include "platform/AudioSource.h"
#include "sound/SoundFiles.h"
#include "sound/WaveFile.h"

namespace NSound {

BufferCache::BufferCache(float timeToLiveMs) : m_fTimeToLive(timeToLiveMs) {}

BufferCache::~BufferCache() {
  Update(m_fTimeToLive);
  m_Entries.clear();
}

void BufferCache::Get(const std::string& name, std::shared_ptr<CAudioBuffer>& buffer,
                      std::unique_ptr<CAudioSource>& source) {
  const auto it = m_Entries.find(name);
  // Update removes expired pairs but leaves their empty list in the map, so a name that is found
  // may still have nothing to give.
  if (it != m_Entries.end() && !it->second.empty()) {
    ST_IDLE_BUFFER& oldest = it->second.front();
    // Both pointers are moved out before pop_front destroys the entry they came from.
    buffer = std::move(oldest.buffer);
    source = std::move(oldest.source);
    it->second.pop_front();
    if (it->second.empty()) m_Entries.erase(it);
    // Placed in the world again, where it was.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    source->GetPosition3D(x, y, z);
    source->SetPosition3D(x, y, z);
    return;
  }
  CreateBuffer(name, buffer, source);
}

void BufferCache::Put(const std::string& name, std::shared_ptr<CAudioBuffer> buffer,
                      std::unique_ptr<CAudioSource> source) {
  // An idle buffer that is still sounding is heard unplaced, at the listener.
  if (source) source->SetPan(0.5f);
  // Adding at the back while Get takes from the front gives the oldest first. Each return starts a
  // full time to live.
  m_Entries[name].push_back(ST_IDLE_BUFFER{std::move(buffer), std::move(source), m_fTimeToLive});
}

void BufferCache::Update(float elapsedMs) {
  for (auto& [name, list] : m_Entries) {
    for (auto it = list.begin(); it != list.end();) {
      // With a time to live of 1000 and steps of 400, the time left goes 600, 200, -200, and the
      // third step releases the pair.
      it->timeLeft -= elapsedMs;
      // NaN time counts as expired, so nothing stays forever.
      if (!(it->timeLeft > 0.0f)) {
        it = list.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void BufferCache::CreateBuffer(const std::string& name, std::shared_ptr<CAudioBuffer>& buffer,
                               std::unique_ptr<CAudioSource>& source) {
  // Every wave file is read from the game's files once and then served from memory.
  const std::vector<std::uint8_t>* image = SoundFiles::GetImage(name);
  if (image == nullptr) THROW_GAME_EXCEPTION("Error opening wave file '" + name + "'");
  WaveFile wave;
  wave.OpenImage(name, image->data(), image->size());
  const ST_WAVE_FORMAT format = wave.GetFormat();
  // The samples go to the output straight from the cached image.
  auto made = std::make_shared<CAudioBuffer>();
  // The result is kept rather than thrown at once, so that the wave is closed on both paths.
  // Create is not tried for data that is not PCM.
  const bool created = format.wFormatTag == WaveFile::FORMAT_PCM &&
                       made->Create(wave.GetData(), wave.GetDataSize(), format.wBitsPerSample, format.nChannels,
                                    static_cast<int>(format.nSamplesPerSec));
  wave.Close();
  if (!created) {
    THROW_GAME_EXCEPTION("Unsupported wave format (8 or 16-bit PCM, mono or stereo expected) in '" + name + "'");
  }
  auto voice = std::make_unique<CAudioSource>(E_AUDIO_GROUP_3D);
  voice->SetBuffer(made);
  voice->SetPosition3D(0.0f, 0.0f, 0.0f);
  // The caller's pointers and the count change only here, so an error raised earlier leaves them
  // as they were.
  buffer = std::move(made);
  source = std::move(voice);
  ++m_nCreated;
}

std::size_t BufferCache::GetIdleCount() const {
  std::size_t count = 0;
  for (const auto& [name, list] : m_Entries) count += list.size();
  return count;
}

std::size_t BufferCache::GetIdleCount(const std::string& name) const {
  const auto it = m_Entries.find(name);
  return it != m_Entries.end() ? it->second.size() : 0;
}

}  // namespace NSound
