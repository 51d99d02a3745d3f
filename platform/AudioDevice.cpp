/*
 * Keeps the process's OpenAL device and context, together with the mixer settings that outlive
 * them. Open and OpenLoopback both go through MakeContext, which sends the stored master gain and
 * listener to the new context; group gains and rolloff reach a source when it is attached and
 * again whenever they change. Close empties the source table, because its names die with the
 * context, but leaves volumes and listener for the next device.
 */
#include "platform/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"

namespace {

// One registered source. gain is the source's own level before the group gain is applied, so a
// group change can be worked out afresh from it.
struct SAttached {
  ALuint id;
  E_AUDIO_GROUP group;
  float gain;
  bool positional;
};

struct SVector {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

ALCdevice* g_pDevice = nullptr;
ALCcontext* g_pContext = nullptr;
bool g_bLoopback = false;
int g_nRate = 0;
// Goes up on each successful open and again on closing an open device: 1 while the first is open,
// 2 after it closes, 3 with the next. Names made under another number must not be passed to
// OpenAL.
unsigned g_nGeneration = 0;

float g_fMaster = 1.0f;
float g_fGroups[E_AUDIO_GROUP_COUNT] = {1.0f, 1.0f, 1.0f};
float g_fRolloff = 1.0f;
float g_fDistanceFactor = 1.0f;
std::vector<SAttached> g_Sources;

// The listener as the game last set it (game coordinates); Commit sends it.
SVector g_Position;
SVector g_Front{0.0f, 0.0f, 1.0f};
SVector g_Top{0.0f, 1.0f, 0.0f};

// std::clamp would hand a NaN straight through, so it is turned into silence first.
float Clamp01(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

// Sends position and orientation together from the stored game coordinates; z is negated only on
// the way out, so the getters return what was set. A listener at (0, 0, 5) is sent as (0, 0, -5).
void SendListener() {
  if (g_pContext == nullptr) return;
  alListener3f(AL_POSITION, g_Position.x, g_Position.y, -g_Position.z);
  const ALfloat orientation[6] = {g_Front.x, g_Front.y, -g_Front.z, g_Top.x, g_Top.y, -g_Top.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

void SendGain(const SAttached& source) {
  if (g_pContext != nullptr) alSourcef(source.id, AL_GAIN, source.gain * g_fGroups[source.group]);
}

// A factor of 0 switches distance fading off, which keeps panned 2D sounds at their level.
void SendRolloff(const SAttached& source) {
  if (g_pContext != nullptr) alSourcef(source.id, AL_ROLLOFF_FACTOR, source.positional ? g_fRolloff : 0.0f);
}

// The pointer is good only until g_Sources next grows or shrinks.
SAttached* Find(unsigned id) {
  for (SAttached& source : g_Sources)
    if (source.id == id) return &source;
  return nullptr;
}

// The device still open when the process ends (after an error, say, when nothing shut the
// sound down) is closed on the way out, before the sound library's own clean-up, which
// would otherwise report it on standard error.
void CloseAtExit() { CAudioDevice::Close(); }

// Takes over the device: on failure it is closed here and the globals stay untouched. A null
// device counts as a failed open, so callers can pass the result of the open call directly.
bool MakeContext(ALCdevice* device, const ALCint* attributes) {
  if (device == nullptr) return false;
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(CloseAtExit); });
  ALCcontext* context = alcCreateContext(device, attributes);
  if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  g_pDevice = device;
  g_pContext = context;
  ++g_nGeneration;
  ALCint rate = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  g_nRate = rate;
  // DirectSound's fall-off: full level inside the minimum distance, then
  // min / (min + rolloff x (d - min)), held beyond the maximum distance.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alListenerf(AL_GAIN, g_fMaster);
  SendListener();
  return true;
}

}  // namespace

bool CAudioDevice::Open() {
  if (g_pDevice != nullptr) return true;
  g_bLoopback = false;
  if (MakeContext(alcOpenDevice(nullptr), nullptr)) return true;
  OutputDebugString("Sound: no sound device could be opened; the game runs silently\n");
  return false;
}

// Any open device is closed even when the call then fails, and with it go the sources and buffers
// made under it.
bool CAudioDevice::OpenLoopback(int rate) {
  Close();
  if (rate <= 0) return false;
  // Loopback is an extension of OpenAL, so its functions are looked up by name at run time and may
  // be absent.
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (open == nullptr) return false;
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, rate, 0};
  g_bLoopback = MakeContext(open(nullptr), attributes);
  if (g_bLoopback) g_nRate = rate;
  return g_bLoopback;
}

void CAudioDevice::RenderLoopback(std::int16_t* samples, int frames) {
  if (samples == nullptr || frames <= 0) return;
  auto render = g_bLoopback ? reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(g_pDevice, "alcRenderSamplesSOFT"))
                            : nullptr;
  if (render != nullptr) {
    render(g_pDevice, samples, frames);
  } else {
    // Two samples per frame, as the output is stereo.
    std::fill(samples, samples + static_cast<std::size_t>(frames) * 2, std::int16_t{0});
  }
}

// The context is released before it is destroyed, and destroyed before its device is closed. The
// generation must rise while g_pDevice is still set, so that a second Close changes nothing.
void CAudioDevice::Close() {
  if (g_pContext != nullptr) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(g_pContext);
  }
  if (g_pDevice != nullptr) alcCloseDevice(g_pDevice);
  if (g_pDevice != nullptr) ++g_nGeneration;  // what was made under it is dead now
  g_pContext = nullptr;
  g_pDevice = nullptr;
  g_bLoopback = false;
  g_nRate = 0;
  g_Sources.clear();
}

bool CAudioDevice::IsOpen() { return g_pDevice != nullptr; }
bool CAudioDevice::IsLoopback() { return g_bLoopback; }
int CAudioDevice::GetRate() { return g_nRate; }
unsigned CAudioDevice::GetGeneration() { return g_nGeneration; }

void CAudioDevice::SetMasterGain(float gain) {
  g_fMaster = Clamp01(gain);
  if (g_pContext != nullptr) alListenerf(AL_GAIN, g_fMaster);
}

float CAudioDevice::GetMasterGain() { return g_fMaster; }

void CAudioDevice::SetGroupGain(E_AUDIO_GROUP group, float gain) {
  if (group < 0 || group >= E_AUDIO_GROUP_COUNT) return;
  g_fGroups[group] = Clamp01(gain);
  for (const SAttached& source : g_Sources)
    if (source.group == group) SendGain(source);
}

float CAudioDevice::GetGroupGain(E_AUDIO_GROUP group) {
  return group >= 0 && group < E_AUDIO_GROUP_COUNT ? g_fGroups[group] : 0.0f;
}

// The new position is stored at once even when deferred, so the getter already returns it. Any
// later call that sends the listener carries this change too, not only Commit.
void CAudioDevice::SetListenerPosition(float x, float y, float z, bool deferred) {
  g_Position = {x, y, z};
  if (!deferred) SendListener();
}

void CAudioDevice::GetListenerPosition(float& x, float& y, float& z) {
  x = g_Position.x;
  y = g_Position.y;
  z = g_Position.z;
}

void CAudioDevice::SetListenerOrientation(float fx, float fy, float fz, float tx, float ty, float tz, bool deferred) {
  g_Front = {fx, fy, fz};
  g_Top = {tx, ty, tz};
  if (!deferred) SendListener();
}

void CAudioDevice::GetListenerOrientation(float& fx, float& fy, float& fz, float& tx, float& ty, float& tz) {
  fx = g_Front.x;
  fy = g_Front.y;
  fz = g_Front.z;
  tx = g_Top.x;
  ty = g_Top.y;
  tz = g_Top.z;
}

void CAudioDevice::Commit() { SendListener(); }

void CAudioDevice::SetRolloffFactor(float factor) {
  g_fRolloff = std::isnan(factor) ? 0.0f : std::clamp(factor, 0.0f, 10.0f);
  for (const SAttached& source : g_Sources) SendRolloff(source);
}

float CAudioDevice::GetRolloffFactor() { return g_fRolloff; }
void CAudioDevice::SetDistanceFactor(float factor) { g_fDistanceFactor = factor; }
float CAudioDevice::GetDistanceFactor() { return g_fDistanceFactor; }

float CAudioDevice::GainFromLinear(float volume) { return Clamp01(volume); }

// Hundredths of a decibel to amplitude: -2000 is -20 dB, and 10^(-2000 / 2000) gives 0.1.
float CAudioDevice::GainFromHundredthsDb(long level) {
  if (level <= -10000) return 0.0f;
  if (level >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, static_cast<double>(level) / 2000.0));
}

void CAudioDevice::AttachSource(unsigned id, E_AUDIO_GROUP group, float gain, bool positional) {
  if (id == 0 || g_pContext == nullptr || group < 0 || group >= E_AUDIO_GROUP_COUNT) return;
  // Drops an earlier entry for the same id, so that each id stands in the table once and Find is
  // unambiguous.
  DetachSource(id);
  g_Sources.push_back({id, group, Clamp01(gain), positional});
  SendGain(g_Sources.back());
  SendRolloff(g_Sources.back());
}

// An id that is not registered is ignored.
void CAudioDevice::SetSourceGain(unsigned id, float gain) {
  if (SAttached* source = Find(id)) {
    source->gain = Clamp01(gain);
    SendGain(*source);
  }
}

void CAudioDevice::SetSourcePositional(unsigned id, bool positional) {
  if (SAttached* source = Find(id)) {
    source->positional = positional;
    SendRolloff(*source);
  }
}

// Only forgets the entry; deleting the OpenAL source stays with its owner.
void CAudioDevice::DetachSource(unsigned id) {
  std::erase_if(g_Sources, [id](const SAttached& source) { return source.id == id; });
}
