// The engine's side of the sound system: its start and its end, the music, unit-sound and
// ambient-sound managers made with the scripts, the Lua functions that play 2D sounds and the
// menu music, and the listener that follows the camera.
#include <string>

#include "core/Config.h"
#include "core/ProcessGlobals.h"
#include "core/Scene.h"
#include "core/TruncateToInt.h"
#include "engine/Engine.h"
#include "platform/Window.h"
#include "script/VM.h"
#include "sound/AmbientSoundManager.h"
#include "sound/MusicManager.h"
#include "sound/Sound.h"
#include "sound/Sound2D.h"
#include "sound/Sound3D.h"
#include "sound/UnitSoundManager.h"

namespace {

// A manager that a scene may still hold borrowed: it leaves no scene behind when it goes.
template <class T>
void DeleteManager(T*& manager) {
  if (manager == nullptr) return;
  manager->m_pCollector = nullptr;
  delete manager;
  manager = nullptr;
}

// The engine whose sound managers are running (between StartSound and StopSound).
CEngine* g_pSoundEngine = nullptr;

}  // namespace

void CEngine::ReleaseContinentAmbientSound(NSound::AmbientSoundManager* manager) {
  CEngine* engine = g_pSoundEngine;
  if (engine == nullptr || engine->m_pAmbientSoundManager != manager) {
    delete manager;
    return;
  }
  if (engine->m_pConfig != nullptr) engine->m_pConfig->m_fAmbientVolume = manager->GetMasterVolume();
  // Still lent to the scene that shows the continent: deleting it leaves that scene's list.
  engine->m_pAmbientSoundManager = nullptr;
  delete manager;
}

void CEngine::StartSound() {
  g_pSoundEngine = this;
  // On a machine without a sound device this starts silently (a debug line says so).
  NSound::Sound::Init("MSS", 44100, 16, 2, g_hWnd);
  NSound::Sound3D::Init();
}

void CEngine::CreateSoundManagers() {
  if (m_pMusicManager == nullptr) {
    m_pMusicManager = new NSound::MusicManager();
    m_pMusicManager->LoadStates("Continent0MusicManager");
    m_pMusicManager->SetState("MainMenu", 100);
  }
  m_pMusicManager->RegisterLua();
  m_pMusicManager->SetMasterVolume(m_pConfig->m_fMusicVolume);

  if (m_pUnitSoundManager == nullptr) m_pUnitSoundManager = new NSound::UnitSoundManager();
  m_pUnitSoundManager->RegisterLua();
  m_pUnitSoundManager->SetMasterVolume(m_pConfig->m_fUnitSoundVolume);

  if (m_pAmbientSoundManager == nullptr) {
    m_pAmbientSoundManager = new NSound::AmbientSoundManager();
    m_pAmbientSoundManager->Load(D3DXVECTOR2(1000, 1000), "Continent0AmbientSoundCfg");
    m_pAmbientSoundManager->SetMasterVolume(m_pConfig->m_fAmbientVolume);
  }
  m_pAmbientSoundManager->RegisterLua();
}

void CEngine::LendSoundManagers(CScene* scene) {
  if (scene == nullptr) return;
  if (m_pMusicManager != nullptr && m_pMusicManager->m_pCollector == nullptr) scene->AddObjectNotOwned(m_pMusicManager);
  if (m_pAmbientSoundManager != nullptr && m_pAmbientSoundManager->m_pCollector == nullptr)
    scene->AddObjectNotOwned(m_pAmbientSoundManager);
}

void CEngine::LendMenuSoundManagers(CScene* scene) {
  if (scene == nullptr) return;
  if (m_pMusicManager != nullptr && m_pMusicManager->m_pCollector != scene) scene->AddObjectNotOwned(m_pMusicManager);
  if (m_pAmbientSoundManager != nullptr && m_pAmbientSoundManager->m_pCollector != scene)
    scene->AddObjectNotOwned(m_pAmbientSoundManager);
}

void CEngine::StopSound() {
  if (g_pSoundEngine == this) g_pSoundEngine = nullptr;
  DeleteManager(m_pMusicManager);
  DeleteManager(m_pUnitSoundManager);
  DeleteManager(m_pAmbientSoundManager);
  m_pLastSound = nullptr;
  NSound::Sound3D::Shutdown();
  NSound::Sound::Shutdown();
}

void CEngine::SetSoundActive(bool active) {
  NSound::Sound::SetDriverMasterVolume(active ? NSound::g_fMasterVolume : 0.0f);
  // The positional sounds fall silent with the focus as well.
  NSound::Sound3D::SetFocused(active);
}

void CEngine::PlaySound(const std::string& name, int loops) {
  m_pLastSound = NSound::GetSound2D(name);
  const NSound::UnitSoundManager* units = m_pUnitSoundManager;
  m_pLastSound->SetVolume(units != nullptr ? units->GetMasterVolume() : 1.0f, false);
  m_pLastSound->Play(loops, 0);
}

int CEngine::LuaPlaySound(lua_State* L) {
  const char* name = lua_tostring(L, -2);
  const int loops = TruncateToInt(lua_tonumber(L, -1));
  CSingleton<CEngine>::m_instance->PlaySound(name != nullptr ? name : "", loops);
  return 0;
}

int CEngine::LuaStopSound(lua_State* L) {
  const char* name = lua_tostring(L, -1);
  CEngine* engine = CSingleton<CEngine>::m_instance;
  engine->m_pLastSound = NSound::GetSound2D(name != nullptr ? name : "");
  engine->m_pLastSound->Stop();
  return 0;
}

int CEngine::LuaPlayMenuMusic(lua_State* /*L*/) {
  NSound::MusicManager* music = CSingleton<CEngine>::m_instance->m_pMusicManager;
  if (music == nullptr) return 0;
  music->SetState("MainMenu", 100);
  music->SetMasterVolume(music->GetMasterVolume());
  return 0;
}
