#include "sound/MusicManager.h"

#include <algorithm>
#include <utility>

#include "core/Config.h"
#include "core/GameException.h"
#include "platform/CRuntime.h"
#include "platform/Counter.h"
#include "platform/DIKeyCodes.h"
#include "platform/RandomSeed.h"
#include "script/Table.h"
#include "script/VM.h"
#include "sound/VolumeKeys.h"

namespace NSound {

namespace {

// Milliseconds of the monotonic clock, the seed of the track choice.
unsigned ClockMs() {
  std::int64_t count = 0;
  std::int64_t frequency = 1;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  if (frequency <= 0) return static_cast<unsigned>(count);
  return static_cast<unsigned>(count / (frequency / 1000 > 0 ? frequency / 1000 : 1));
}

// The key of the pair an iterator stands on, as text (numbers converted on a copy, so
// that the walk is not disturbed).
std::string IteratorKey() {
  lua_State* L = nScript::g_pLuaState;
  lua_pushvalue(L, -2);
  const char* text = lua_tostring(L, -1);
  std::string key = text != nullptr ? text : std::string();
  lua_pop(L, 1);
  return key;
}

}  // namespace

const ST_LUA_METHOD<MusicManager>* MusicManager::LuaMethods() {
  static const ST_LUA_METHOD<MusicManager> methods[] = {
      {"SetState", &MusicManager::LuaSetState},
      {"SetVolume", &MusicManager::LuaSetVolume},
      {"GetVolume", &MusicManager::LuaGetVolume},
      {"SetNumFramesForFade", &MusicManager::LuaSetNumFramesForFade},
      {"Update", &MusicManager::LuaUpdate},
      {nullptr, nullptr},
  };
  return methods;
}

void RegisterMusicManagerClass() { CLuaClass<MusicManager>::Register("MusicManager"); }

MusicManager::MusicManager() : CUpdateObject(std::string(), nullptr) {
  m_instance = this;
  RegisterLua();
  SeedRandomFromClock(ClockMs());
}

MusicManager::MusicManager(nScript::TableGet& /*args*/) : CUpdateObject(std::string(), nullptr) {}

MusicManager::~MusicManager() noexcept(false) {
  if (m_instance == this) m_instance = nullptr;
  m_pNext.Release();
  m_pCurrent.Release();
  m_States.clear();
  m_Group.Clear();
}

void MusicManager::RegisterLua() {
  if (nScript::g_pLuaState == nullptr) return;
  CLuaClass<MusicManager>::RegisterObject("MusicManager", this);
}

const MusicManager::TrackList* MusicManager::FindState(const std::string& state) const {
  const auto it = m_States.find(state);
  return it != m_States.end() ? &it->second : nullptr;
}

void MusicManager::LoadStates(const std::string& scriptName) {
  SeedRandomFromClock(ClockMs());
  lua_State* L = nScript::g_pLuaState;
  const int top = lua_gettop(L);
  nScript::VM::Instance()->DoFile(scriptName.c_str());
  lua_settop(L, top);

  // Read every state first, then make the tracks: no sound is loaded while a walk holds
  // the Lua stack.
  std::vector<std::pair<std::string, std::vector<std::string>>> states;
  {
    const nScript::Table music("Music");
    const nScript::Table all = music.GetTable("States");
    for (nScript::Table::iterator it(all.begin()); it != all.end(); ++it) {
      const std::string name = IteratorKey();
      const nScript::Table state = *it;
      if (state.GetType("RandomMusic") == LUA_TNIL) continue;
      const nScript::Table list = state.GetTable("RandomMusic");
      std::vector<std::string> files;
      for (nScript::Table::iterator track(list.begin()); track != list.end(); ++track)
        files.push_back((*track).GetString("FileName"));
      states.emplace_back(name, std::move(files));
    }
  }
  for (const auto& [name, files] : states) AddState(name, files);
}

void MusicManager::AddState(const std::string& state, const std::vector<std::string>& files) {
  TrackList tracks;
  tracks.reserve(files.size());
  for (const std::string& file : files) {
    TrackRef track(new Sound2D(file));
    track->SetFactor(m_fVolume);
    m_Group.AddSound(track.Get());
    tracks.push_back(std::move(track));
  }
  // A state loaded again keeps its first tracks; the new ones die here and leave the group.
  if (!m_States.emplace(state, tracks).second) {
    for (const TrackRef& track : tracks) m_Group.RemoveSound(track.Get());
  }
}

void MusicManager::SetState(const std::string& state, unsigned frames) {
  if (state == m_sState) return;
  if (frames == 0) throw CGameException("Количество кадров должно быть больше нуля", nullptr, 0);
  const TrackList* tracks = FindState(state);
  if (tracks == nullptr)
    THROW_GAME_EXCEPTION("MusicManager::SetState - задано несуществующее состояние \"" + state + "\"");

  if (m_bFading) FinishFade();
  m_sState = state;
  StartFade(frames);
  if (!tracks->empty()) {
    m_fInVolume = 0.0f;
    m_pNext = (*tracks)[static_cast<std::size_t>(CrtRand()) % tracks->size()];
    m_pNext->SetVolume(0.0f, false);
    m_pNext->Play(1, 0);
  } else {
    m_pNext.Release();
  }
  m_bFading = true;
}

void MusicManager::StartFade(unsigned frames) {
  m_nFramesLeft = frames;
  m_nFadeFrames = frames;
  // A fade of no steps ends at once; its steps are never used.
  m_fStepOut = frames != 0 ? m_fOutVolume / static_cast<float>(frames) : 0.0f;
  m_fStepIn = frames != 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
}

void MusicManager::FinishFade() {
  // The same track can be both outgoing and incoming (a state with one track): it keeps
  // playing as the new current track.
  if (m_pCurrent && m_pCurrent.Get() != m_pNext.Get()) m_pCurrent->Stop();
  m_pCurrent = std::move(m_pNext);
  m_fOutVolume = m_fInVolume;
  m_fInVolume = 0.0f;
}

void MusicManager::SetMasterVolume(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  m_Group.SetVolumeFactor(volume);
  m_fVolume = volume;
  if (CConfig* config = CSingleton<CConfig>::m_instance) config->m_fMusicVolume = volume;
}

void MusicManager::FixedUpdate() {
  const float keyed = StepVolumeByKeys(m_fVolume, DIK_NUMPAD7, DIK_NUMPAD9);
  if (keyed != m_fVolume) SetMasterVolume(keyed);

  if (m_nFramesLeft == 0) {
    if (!m_pCurrent || m_pCurrent->IsPlaying()) return;
    // The track has ended: a new random track of the same state, with a one-step fade.
    const std::string state = m_sState;
    m_sState.clear();
    SetState(state, 1);
    return;
  }

  --m_nFramesLeft;
  m_fOutVolume -= m_fStepOut;
  m_fInVolume += m_fStepIn;
  if (m_nFramesLeft == 0) {
    m_fOutVolume = 0.0f;
    m_fInVolume = 1.0f;
    FinishFade();
    m_bFading = false;
  }
  if (m_pCurrent) m_pCurrent->SetVolume(m_fOutVolume, false);
  if (m_pNext) m_pNext->SetVolume(m_fInVolume, false);
}

int MusicManager::LuaSetState(nScript::TableGet& args) {
  const std::string state = args.GetString(1);
  // Fewer than one step (NaN too) is refused as a fade without steps.
  const int frames = args[2];
  SetState(state, frames > 0 ? static_cast<unsigned>(frames) : 0u);
  return 0;
}

int MusicManager::LuaSetVolume(nScript::TableGet& args) {
  SetMasterVolume(static_cast<float>(args[1]));
  return 0;
}

int MusicManager::LuaGetVolume(nScript::TableGet& /*args*/) {
  lua_pushnumber(nScript::g_pLuaState, m_fVolume);
  return 1;
}

int MusicManager::LuaSetNumFramesForFade(nScript::TableGet& args) {
  const int frames = args[1];
  m_bFading = true;
  StartFade(frames > 0 ? static_cast<unsigned>(frames) : 0u);
  return 0;
}

int MusicManager::LuaUpdate(nScript::TableGet& /*args*/) {
  FixedUpdate();
  return 0;
}

}  // namespace NSound
