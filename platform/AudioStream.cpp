#include "platform/AudioStream.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace {

ALCdevice* g_pDevice = nullptr;
ALCcontext* g_pContext = nullptr;
bool g_bLoopback = false;

bool MakeContext(ALCdevice* device, const ALCint* attributes) {
  if (device == nullptr) return false;
  ALCcontext* context = alcCreateContext(device, attributes);
  if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  g_pDevice = device;
  g_pContext = context;
  return true;
}

}  // namespace

bool CAudioStream::EnableDevice() {
  if (g_pDevice != nullptr) return true;
  g_bLoopback = false;
  return MakeContext(alcOpenDevice(nullptr), nullptr);
}

bool CAudioStream::EnableLoopbackDevice(int rate) {
  ShutdownDevice();
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (open == nullptr) return false;
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, rate, 0};
  g_bLoopback = MakeContext(open(nullptr), attributes);
  return g_bLoopback;
}

void CAudioStream::RenderLoopback(std::int16_t* samples, int frames) {
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(g_pDevice, "alcRenderSamplesSOFT"));
  if (g_bLoopback && render != nullptr) render(g_pDevice, samples, frames);
}

bool CAudioStream::HasDevice() { return g_pDevice != nullptr; }

void CAudioStream::ShutdownDevice() {
  if (g_pContext != nullptr) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(g_pContext);
  }
  if (g_pDevice != nullptr) alcCloseDevice(g_pDevice);
  g_pContext = nullptr;
  g_pDevice = nullptr;
  g_bLoopback = false;
}

CAudioStream::~CAudioStream() { Close(); }

bool CAudioStream::Open(int rate, int channels) {
  Close();
  if (g_pDevice == nullptr || rate <= 0 || channels < 1 || channels > 2) return false;
  ALuint source = 0;
  alGetError();
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return false;
  ALuint buffers[MAX_BLOCKS] = {};
  alGenBuffers(MAX_BLOCKS, buffers);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source);
    return false;
  }
  // Played as it is, beside the listener.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  m_nSource = source;
  m_All.assign(buffers, buffers + MAX_BLOCKS);
  m_Free = m_All;
  m_nRate = rate;
  m_nChannels = channels;
  m_nPlayed = 0;
  return true;
}

void CAudioStream::Close() {
  if (m_nSource == 0) return;
  Stop();
  alDeleteSources(1, &m_nSource);
  alDeleteBuffers(static_cast<ALsizei>(m_All.size()), m_All.data());
  m_nSource = 0;
  m_All.clear();
  m_Free.clear();
}

void CAudioStream::Queue(const std::int16_t* samples, std::size_t frames) {
  if (m_nSource == 0 || frames == 0) return;
  Update();
  if (m_Free.empty()) return;  // the caller queues no more than Update leaves room for
  const ALuint buffer = m_Free.back();
  m_Free.pop_back();
  alBufferData(buffer, m_nChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples,
               static_cast<ALsizei>(frames * m_nChannels * sizeof(std::int16_t)), m_nRate);
  alSourceQueueBuffers(m_nSource, 1, &buffer);
  m_Queued.push_back(frames);
  ALint state = 0;
  alGetSourcei(m_nSource, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(m_nSource);  // also after running dry
}

int CAudioStream::Update() {
  if (m_nSource == 0) return 0;
  ALint processed = 0;
  alGetSourcei(m_nSource, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && !m_Queued.empty()) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(m_nSource, 1, &buffer);
    m_Free.push_back(buffer);
    m_nPlayed += m_Queued.front();
    m_Queued.erase(m_Queued.begin());
  }
  return static_cast<int>(m_Queued.size());
}

void CAudioStream::Stop() {
  if (m_nSource == 0) return;
  alSourceStop(m_nSource);
  alSourcei(m_nSource, AL_BUFFER, 0);  // unqueues every block
  m_Free = m_All;
  m_Queued.clear();
  m_nPlayed = 0;
}
