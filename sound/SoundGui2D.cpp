#include "sound/SoundGui2D.h"

#include <utility>

#include "sound/SoundCache.h"

namespace NSound {

namespace {

std::function<float()>& StartVolumeSource() {
  static std::function<float()> s_Source;
  return s_Source;
}

}  // namespace

// Sound2D's constructor loads through Sound2D::Load; the start volume is put right after.
SoundGui2D::SoundGui2D(const std::string& name) : Sound2D(name) {
  const auto& source = StartVolumeSource();
  m_fVolume = source ? source() : 1.0f;
}

SoundGui2D::~SoundGui2D() noexcept(false) {
  if (m_bOwnedByCache) {
    SoundCache<SoundGui2D>::Instance().Remove(m_sName, this);
    m_bOwnedByCache = false;  // not a Sound2D cache entry
  }
}

void SoundGui2D::Load(const std::string& fileName) {
  Unload();
  LoadSample(fileName);
  // The volume field only: the sample plays at the output's default level until SetVolume.
  const auto& source = StartVolumeSource();
  m_fVolume = source ? source() : 1.0f;
}

void SoundGui2D::Unload() {
  if (m_bLoaded) ReleaseSample();
}

// The same level on the left and the right channel.
void SoundGui2D::SetVolume(float volume, bool /*force*/) {
  if (!m_bLoaded) return;
  SendLevel(volume * m_fFactor);
  m_fVolume = volume;
}

void SoundGui2D::SetStartVolumeSource(std::function<float()> source) { StartVolumeSource() = std::move(source); }

SoundGui2D* GetSoundGui2D(const std::string& name) { return SoundCache<SoundGui2D>::Instance().GetOrCreate(name); }

}  // namespace NSound
