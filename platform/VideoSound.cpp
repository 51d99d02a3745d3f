/*
 * Moves sound from a decoding track through a buffer of pending samples into an audio stream. Open
 * stores the state only when every step has succeeded, so a null m_pState means silence. After
 * Start, repeated Update calls must keep the stream topped up.
 */
#include "platform/VideoSound.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/AudioStream.h"
#include "platform/VideoModule.h"

struct CVideoSound::SState {
  std::unique_ptr<IVideoTrack> m_pTrack;
  CAudioStream m_Stream;
  int m_nRate = 0;
  int m_nChannels = 0;
  bool m_bPlaying = false;
  std::vector<std::int16_t> m_Pending;  // converted samples not yet queued
  std::size_t m_nQueuedFrames = 0;
};

CVideoSound::CVideoSound() = default;
CVideoSound::~CVideoSound() = default;

bool CVideoSound::Open(const void* data, std::size_t size) {
  Close();
  // Checked first, so that without a device the video module is not loaded here.
  if (!CAudioStream::HasDevice()) return false;
  const SVideoModule* module = OpenVideoModule(nullptr);
  if (module == nullptr) return false;
  auto s = std::make_unique<SState>();
  s->m_pTrack.reset(module->newTrack());
  if (!s->m_pTrack->Open(data, size)) return false;
  s->m_nRate = s->m_pTrack->GetRate();
  s->m_nChannels = s->m_pTrack->GetChannels();
  if (!s->m_Stream.Open(s->m_nRate, s->m_nChannels)) return false;
  m_pState = std::move(s);
  return true;
}

void CVideoSound::Close() { m_pState.reset(); }
bool CVideoSound::IsAudible() const { return m_pState != nullptr; }
std::size_t CVideoSound::GetQueuedFrames() const { return m_pState ? m_pState->m_nQueuedFrames : 0; }

void CVideoSound::Start(double seconds) {
  if (!m_pState) return;
  SState& s = *m_pState;
  s.m_Stream.Stop();
  // Samples left from before the seek would otherwise be heard at the new position.
  s.m_Pending.clear();
  s.m_nQueuedFrames = 0;
  s.m_pTrack->Seek(seconds);
  // Must precede Update, which returns at once while this is false.
  s.m_bPlaying = true;
  Update();
}

void CVideoSound::Stop() {
  if (!m_pState) return;
  m_pState->m_Stream.Stop();
  m_pState->m_bPlaying = false;
}

void CVideoSound::Update() {
  if (!m_pState || !m_pState->m_bPlaying) return;
  SState& s = *m_pState;
  // Counted in sample frames: a rate of 48000 gives 2400, which is 4800 values in stereo.
  const auto block = static_cast<std::size_t>(s.m_nRate * BLOCK_SECONDS);
  for (int waiting = s.m_Stream.Update(); waiting < QUEUED_BLOCKS; ++waiting) {
    s.m_pTrack->Fill(block, &s.m_Pending);
    // The track's end can leave a short block: 1000 stereo values make 500 frames.
    const std::size_t frames = std::min(block, s.m_Pending.size() / s.m_nChannels);
    if (frames == 0) return;
    s.m_Stream.Queue(s.m_Pending.data(), frames);
    s.m_Pending.erase(s.m_Pending.begin(), s.m_Pending.begin() + static_cast<std::ptrdiff_t>(frames * s.m_nChannels));
    s.m_nQueuedFrames += frames;
  }
}
