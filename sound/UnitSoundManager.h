#pragma once
// The sounds of animated objects: footsteps, weapon swings, wing beats, the creak of a
// mill. Sounds are described per animation; when a registered object near the listener
// runs an animation with a description, the manager makes positional sounds for it and
// starts each one when the animation reaches that sound's start offset (a set made in the
// middle of an animation joins in step). Objects standing in water get water-step
// variants. The manager also plays one-shot blow sounds chosen by the attacker's attack
// material and the target's defence material.
//
// Descriptions (scripts, each run once by Load):
//   AnimationSounds = { walk = { NearDistance = 5, FarDistance = 60,
//       SoundCombination = { { PlayStartOffset = 100, RandomSounds = { "a.wav", ... } }, ... } } }
//   UnitsInteractionSoundsMap = { Sword = { Armor = { NearDistance = 5, FarDistance = 80,
//       Sounds = { "clang.wav", ... } } } }
// Animation names are matched lower-cased; materials exactly.
//
// Entries with water steps list their files as: land steps first, then four shallow-water
// files (names containing "Water_step1"), then the deep-water files ("Water_step2"). An
// object above height 0 picks among files 0 .. n-9 of such an entry (0 .. n-1 of any other),
// between -2 and 0 among n-8 .. n-5, below -2 among the last twelve; entries without those
// files stay silent in water. A pick that falls outside a short list is kept to the list.
//
// The unit-sound volume also sets the interface sounds' volume. Debug keys NumPad1 and
// NumPad3 lower and raise it by 0.05 per update.
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Singleton.h"
#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"
#include "sound/Sound3D.h"
#include "sound/iSoundUnit.h"

namespace NSound {

// One element of an animation's SoundCombination.
struct ST_COMBINATION_SOUND {
  std::vector<std::string> files;  // RandomSounds, in array order
  float startOffset = 0.0f;        // PlayStartOffset: animation time in ms
  bool played = false;             // its sound was started in this set
  bool hasWaterStep = false;       // a file name contains "Water_step"
};

class UnitSoundManager : public CUpdateObject, public Singleton<UnitSoundManager>, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<UnitSoundManager>* LuaMethods();

  // An animation's description, and a running instance of it for one object.
  class SoundSet {
   public:
    SoundSet() = default;
    SoundSet(SoundSet&&) = default;
    SoundSet& operator=(SoundSet&&) = default;
    ~SoundSet() noexcept(false);

    // A new instance of this description: the entries and distances, nothing running.
    SoundSet Instance() const;
    // Picks and makes one sound per entry by the object's height (see the header).
    void CreateSounds(iSoundUnit* unit);
    // Places the waiting sounds at the object and starts those whose time has come.
    void Update(float volume, iSoundUnit* unit);
    // Deletes the sounds that are not playing (all of them when forced). false while some
    // still play (they are left to end), true when the set is empty.
    bool Stop(bool force);

    std::vector<ST_COMBINATION_SOUND> entries;
    std::vector<std::unique_ptr<Sound3D>> sounds;  // slot i: entry i's sound or null
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    std::vector<Sound3D*> armed;  // the sounds still waiting to start in this pass
    bool stillPlaying = false;
    bool justCreated = false;
    float lastTime = -1.0f;
    std::string animationName;
  };

  struct ST_INTERACTION {
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    std::vector<std::string> files;
  };

  using AnimationMap = std::unordered_map<std::string, SoundSet>;
  using InteractionMap = std::unordered_map<std::string, std::unordered_map<std::string, ST_INTERACTION>>;
  using UnitSet = std::unordered_set<iSoundUnit*>;
  // Where the listener (the camera's eye) is; by default the positional sounds' listener.
  using EyeQuery = std::function<D3DXVECTOR3()>;

  // The engine's manager: becomes the instance and the Lua global "UnitSoundManager".
  UnitSoundManager();
  // UnitSoundManager:new() from a script: the same starting values, no global.
  explicit UnitSoundManager(nScript::TableGet& args);
  ~UnitSoundManager() noexcept(false) override;

  void Push() override { CLuaClass<UnitSoundManager>::Push(this); }

  // Replaces the descriptions (scripts + ".lua"); the world level passes
  // (200, "AnimationSounds", "UnitsInteractionSoundsMap"). Registered objects stay.
  void Load(float hearingDistance, const std::string& animationScript, const std::string& interactionScript);
  // Stops and deletes every sound and description; registered objects stay.
  void _Cleanup();

  void AddUnit(iSoundUnit* unit, bool listed, bool isMain);
  // Stops and deletes the object's sounds and forgets it.
  void RemoveUnit(iSoundUnit* unit);
  // A blow at the target, by the attacker's and the target's materials.
  void PlayInteractionSound(iSoundUnit* attacker, iSoundUnit* target);

  float GetMasterVolume() const { return m_fVolume; }
  // Clamps to 0..1; playing blow sounds change at once, animation sounds when they start.
  void SetMasterVolume(float volume);
  // The per-frame step (the fixed step does nothing).
  void Update(float elapsedMs) override;
  void RegisterLua();

  void SetEyeQuery(EyeQuery query) { m_EyeQuery = std::move(query); }

  // State for the engine's checks and the tests.
  const AnimationMap* GetAnimationSounds() const { return m_pAnimationSounds.get(); }
  const InteractionMap* GetInteractionSounds() const { return m_pInteractionSounds.get(); }
  const SoundSet* FindCurrentSet(iSoundUnit* unit) const;
  std::size_t GetReleasedSetCount(iSoundUnit* unit) const;
  const std::list<std::unique_ptr<Sound3D>>& GetOneShots() const { return m_OneShots; }
  const std::vector<iSoundUnit*>& GetNearUnits() const { return m_NearUnits; }
  float GetHearingDistance() const { return m_fHearingDistance; }

  int LuaSetVolume(nScript::TableGet& args);
  int LuaGetVolume(nScript::TableGet& args);
  int LuaPlayVolumeMusic(nScript::TableGet& args);

 private:
  void InitFields();
  void ReadAnimationSounds(const std::string& scriptName);
  void ReadInteractionMap(const std::string& scriptName);
  D3DXVECTOR3 EyePosition() const;

  void CollectNearUnits();
  void RemoveFinishedSounds();
  void UpdateNearUnits();
  // Removes the object from the list (its order is not kept); false when it was not there.
  static bool EraseUnit(std::vector<iSoundUnit*>& units, iSoundUnit* unit);
  void UpdateReleasedSets();
  bool StartSoundSet(iSoundUnit* unit);
  bool UpdateUnitSounds(iSoundUnit* unit);
  void DropUnitSounds(iSoundUnit* unit, bool force);
  bool IsListed(iSoundUnit* unit) const;

  iSoundUnit* m_pMainUnit = nullptr;
  std::list<std::unique_ptr<Sound3D>> m_OneShots;
  std::unordered_map<iSoundUnit*, SoundSet> m_CurrentSets;
  std::unordered_map<iSoundUnit*, std::list<SoundSet>> m_ReleasedSets;
  std::unique_ptr<AnimationMap> m_pAnimationSounds;
  std::unique_ptr<InteractionMap> m_pInteractionSounds;
  float m_fVolume = 1.0f;
  UnitSet m_RegisteredUnits;
  float m_fHearingDistance = 0.0f;
  float m_fHearingDistanceSq = 0.0f;
  // The objects that sounded in the last frame, and this frame's (swapped at its end).
  std::vector<iSoundUnit*> m_PreviousSounding;
  std::vector<iSoundUnit*> m_Sounding;
  std::string m_sAnimationKey;
  std::vector<iSoundUnit*> m_NearUnits;
  std::list<iSoundUnit*> m_ListedUnits;
  EyeQuery m_EyeQuery;
};

// The Lua class "UnitSoundManager" (UnitSoundManager:new), registered with the other classes.
void RegisterUnitSoundManagerClass();

}  // namespace NSound
