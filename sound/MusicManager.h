#pragma once
// The game's music. Music is organised in named states ("MainMenu", "World", "Battle",
// "InTown"), each with a list of tracks; the manager plays one randomly chosen track of the
// current state after the other. Changing the state cross-fades from the playing track to a
// random track of the new state over a number of fixed steps (33.3 ms each), linearly: the
// old track falls from its level to 0 while the new one rises from 0 to 1.
//
// The states come from a script that defines
//   Music = { States = { MainMenu = { RandomMusic = { { FileName = "x.wav" }, ... } }, ... } }
//
// A track's own volume is its fade position; the music volume is the factor of the group
// every track belongs to, so the two stay apart (the output gets their product).
//
// The manager advances only while a scene's collector lends it its fixed steps (the world
// level, a battle); the Lua method Update advances it by hand. Its debug keys NumPad7 and
// NumPad9 lower and raise the music volume by 0.05 per step.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/RefPtr.h"
#include "core/Singleton.h"
#include "core/UpdateObject.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"
#include "sound/Sound2D.h"
#include "sound/SoundGroup.h"

namespace NSound {

class MusicManager : public CUpdateObject, public Singleton<MusicManager>, public nScript::iScriptable {
 public:
  using LuaBase = void;
  using TrackRef = CRefPtr<Sound2D>;
  using TrackList = std::vector<TrackRef>;

  static const ST_LUA_METHOD<MusicManager>* LuaMethods();

  // The engine's manager: becomes the instance, seeds the random generator and sets the
  // Lua global "MusicManager" (when a Lua state exists).
  MusicManager();
  // MusicManager:new() from a script: the same starting values, no global, no seeding.
  explicit MusicManager(nScript::TableGet& args);
  ~MusicManager() noexcept(false) override;

  void Push() override { CLuaClass<MusicManager>::Push(this); }

  // Runs scriptName (+ ".lua") and adds every state of its Music.States that has a
  // RandomMusic list. A state name already known keeps its first tracks.
  void LoadStates(const std::string& scriptName);
  // Cross-fades to a random track of state over frames steps; nothing when the state is
  // already current. frames 0 and an unknown state raise CGameException.
  void SetState(const std::string& state, unsigned frames);
  // Clamps to 0..1, applies it to every track and stores it in the settings.
  void SetMasterVolume(float volume);
  float GetMasterVolume() const { return m_fVolume; }
  // One fade step (or, with no fade running, the next track when the current one ended).
  void FixedUpdate() override;
  // Sets the Lua global "MusicManager" to this object.
  void RegisterLua();

  const std::string& GetState() const { return m_sState; }
  Sound2D* GetCurrentTrack() const { return m_pCurrent.Get(); }
  Sound2D* GetNextTrack() const { return m_pNext.Get(); }
  unsigned GetFramesLeft() const { return m_nFramesLeft; }
  bool IsFading() const { return m_bFading; }
  // The tracks of a state, null when the state is unknown.
  const TrackList* FindState(const std::string& state) const;
  SoundGroup& GetGroup() { return m_Group; }

  // Lua methods.
  int LuaSetState(nScript::TableGet& args);
  int LuaSetVolume(nScript::TableGet& args);
  int LuaGetVolume(nScript::TableGet& args);
  int LuaSetNumFramesForFade(nScript::TableGet& args);
  int LuaUpdate(nScript::TableGet& args);

 private:
  void AddState(const std::string& state, const std::vector<std::string>& files);
  // Ends a running fade at once: the incoming track becomes current at its reached level.
  void FinishFade();
  // Starts a fade of frames steps from the current levels (the tracks are not changed).
  void StartFade(unsigned frames);

  std::unordered_map<std::string, TrackList> m_States;
  std::string m_sState;
  unsigned m_nFramesLeft = 0;
  unsigned m_nFadeFrames = 0;
  TrackRef m_pCurrent;
  TrackRef m_pNext;
  float m_fStepOut = 0.0f;
  float m_fStepIn = 0.0f;
  float m_fOutVolume = 0.0f;
  float m_fInVolume = 0.0f;
  bool m_bFading = false;
  float m_fVolume = 1.0f;
  SoundGroup m_Group;
};

// The Lua class "MusicManager" (MusicManager:new), registered with the other classes.
void RegisterMusicManagerClass();

}  // namespace NSound
