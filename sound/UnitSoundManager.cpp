/*
 * Gives registered objects within hearing distance a set of sounds for their current animation and
 * carries these sets from frame to frame. A set lives in m_CurrentSets while its animation runs
 * on; when that ends or the object goes out of range, a set that still plays moves to
 * m_ReleasedSets and sounds to its end there. m_PreviousSounding ties one frame to the next by
 * telling new objects from known ones. Blow sounds belong to no set and wait in m_OneShots until
 * they finish. Nothing sounds before Load has read the descriptions.
 */
#include "sound/UnitSoundManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/AnsiLower.h"
#include "core/Config.h"
#include "core/RandBetween.h"
#include "core/TruncateToInt.h"
#include "platform/DIKeyCodes.h"
#include "sound/VolumeKeys.h"

namespace NSound {

namespace {

}  // namespace

const ST_LUA_METHOD<UnitSoundManager>* UnitSoundManager::LuaMethods() {
  static const ST_LUA_METHOD<UnitSoundManager> methods[] = {
      {"SetVolume", &UnitSoundManager::LuaSetVolume},
      {"GetVolume", &UnitSoundManager::LuaGetVolume},
      {"PlayVolumeMusic", &UnitSoundManager::LuaPlayVolumeMusic},
      {nullptr, nullptr},
  };
  return methods;
}

void RegisterUnitSoundManagerClass() { CLuaClass<UnitSoundManager>::Register("UnitSoundManager"); }

UnitSoundManager::UnitSoundManager() : CUpdateObject(std::string(), nullptr) {
  m_instance = this;
  RegisterLua();
  InitFields();
}

UnitSoundManager::UnitSoundManager(nScript::TableGet& /*args*/) : CUpdateObject(std::string(), nullptr) {
  InitFields();
}

UnitSoundManager::~UnitSoundManager() noexcept(false) {
  // A manager made by a script can be destroyed while another one is the instance, which must then
  // stay.
  if (m_instance == this) m_instance = nullptr;
  _Cleanup();
}

void UnitSoundManager::InitFields() {
  m_pAnimationSounds.reset();
  m_pInteractionSounds.reset();
  m_PreviousSounding.clear();
  m_fVolume = 1.0f;
  m_fHearingDistance = 0.0f;
  m_fHearingDistanceSq = 0.0f;
}

void UnitSoundManager::RegisterLua() {
  if (nScript::g_pLuaState == nullptr) return;
  CLuaClass<UnitSoundManager>::RegisterObject("UnitSoundManager", this);
}

void UnitSoundManager::Load(float hearingDistance, const std::string& animationScript,
                            const std::string& interactionScript) {
  _Cleanup();
  ReadAnimationSounds(animationScript);
  ReadInteractionMap(interactionScript);
  m_fHearingDistance = hearingDistance;
  // Distances are compared squared, which saves the root: 200 is kept as 40000.
  m_fHearingDistanceSq = hearingDistance * hearingDistance;
  m_PreviousSounding.clear();
}

// The listed marks go as well, while the registered objects and the main one stay.
void UnitSoundManager::_Cleanup() {
  m_ReleasedSets.clear();
  m_CurrentSets.clear();
  m_OneShots.clear();
  m_ListedUnits.clear();
  m_pAnimationSounds.reset();
  m_pInteractionSounds.reset();
  m_PreviousSounding.clear();
}

// Adding an object again is harmless: the set ignores duplicates and IsListed guards the list. The
// last object added with isMain is the main one.
void UnitSoundManager::AddUnit(iSoundUnit* unit, bool listed, bool isMain) {
  m_RegisteredUnits.insert(unit);
  if (isMain) m_pMainUnit = unit;
  if (listed && !IsListed(unit)) m_ListedUnits.push_back(unit);
}

void UnitSoundManager::RemoveUnit(iSoundUnit* unit) {
  // Erasing the sets destroys their sounds at once, even those still playing.
  m_CurrentSets.erase(unit);
  m_ReleasedSets.erase(unit);
  m_RegisteredUnits.erase(unit);
  // The object may be gone before the next update: it must not be looked at again.
  EraseUnit(m_PreviousSounding, unit);
  m_NearUnits.erase(std::remove(m_NearUnits.begin(), m_NearUnits.end(), unit), m_NearUnits.end());
}

bool UnitSoundManager::IsListed(iSoundUnit* unit) const {
  return std::find(m_ListedUnits.begin(), m_ListedUnits.end(), unit) != m_ListedUnits.end();
}

const UnitSoundManager::SoundSet* UnitSoundManager::FindCurrentSet(iSoundUnit* unit) const {
  const auto it = m_CurrentSets.find(unit);
  return it != m_CurrentSets.end() ? &it->second : nullptr;
}

std::size_t UnitSoundManager::GetReleasedSetCount(iSoundUnit* unit) const {
  const auto it = m_ReleasedSets.find(unit);
  return it != m_ReleasedSets.end() ? it->second.size() : 0;
}

D3DXVECTOR3 UnitSoundManager::EyePosition() const {
  return m_EyeQuery ? m_EyeQuery() : Sound3D::GetListenerPosition();
}

void UnitSoundManager::SetMasterVolume(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  m_fVolume = volume;
  for (const std::unique_ptr<Sound3D>& sound : m_OneShots) sound->SetVolume(volume, true);
  if (CConfig* config = CSingleton<CConfig>::m_instance) config->m_fUnitSoundVolume = volume;
}

void UnitSoundManager::PlayInteractionSound(iSoundUnit* attacker, iSoundUnit* target) {
  const D3DXVECTOR3 position = *target->GetPosition();
  const D3DXVECTOR3 eye = EyePosition();
  const float dx = position.x - eye.x;
  const float dy = position.y - eye.y;
  const float dz = position.z - eye.z;
  // An object exactly at the hearing distance is still heard.
  if (dx * dx + dy * dy + dz * dz > m_fHearingDistanceSq) return;
  if (!m_pInteractionSounds) return;

  const auto attack = m_pInteractionSounds->find(attacker->GetAttackMaterial());
  if (attack == m_pInteractionSounds->end()) return;
  const auto defence = attack->second.find(target->GetDefenseMaterial());
  if (defence == attack->second.end()) return;
  const ST_INTERACTION& blow = defence->second;

  if (blow.files.empty()) return;
  const float n = static_cast<float>(blow.files.size());
  // Clamping keeps the index inside the list whatever the random value is; a single file is always
  // index 0.
  const int file = std::clamp(TruncateToInt(RandBetween(0.0f, n - 1.0f)), 0, static_cast<int>(blow.files.size()) - 1);
  auto sound = std::make_unique<Sound3D>(blow.files[static_cast<std::size_t>(file)]);
  // Distances, place and volume are set before Play, so the sound does not start with default
  // values.
  sound->SetMinMaxDistance(blow.nearDistance, blow.farDistance, false);
  sound->SetSoundPosition(position, false);
  sound->SetVolume(m_fVolume, false);
  sound->Play(1, 0);
  m_OneShots.push_back(std::move(sound));
}

// The near objects must be collected before UpdateNearUnits walks them. Released sets come after
// it, so a set let go in this frame is still updated in the same frame.
void UnitSoundManager::Update(float /*elapsedMs*/) {
  CollectNearUnits();
  RemoveFinishedSounds();
  UpdateNearUnits();
  UpdateReleasedSets();
  const float keyed = StepVolumeByKeys(m_fVolume, DIK_NUMPAD1, DIK_NUMPAD3);
  // Called only on a change, so the blow sounds and the configuration are not written every frame.
  if (keyed != m_fVolume) SetMasterVolume(keyed);
}

void UnitSoundManager::CollectNearUnits() {
  m_NearUnits.clear();
  const D3DXVECTOR3 eye = EyePosition();
  for (iSoundUnit* unit : m_RegisteredUnits) {
    const D3DXVECTOR3& p = *unit->GetPosition();
    const float dx = p.x - eye.x;
    const float dy = p.y - eye.y;
    const float dz = p.z - eye.z;
    // Rounding down lets an object just past the limit count: at a distance of 200, a squared
    // distance of 40000.7 becomes 40000 and passes.
    if (m_fHearingDistanceSq >= std::floor(dx * dx + dy * dy + dz * dz)) m_NearUnits.push_back(unit);
  }
}

void UnitSoundManager::RemoveFinishedSounds() {
  m_OneShots.remove_if([](const std::unique_ptr<Sound3D>& sound) { return !sound->IsPlaying(); });
}

// The last element fills the gap, so nothing is shifted: taking A out of A, B, C leaves C, B.
bool UnitSoundManager::EraseUnit(std::vector<iSoundUnit*>& units, iSoundUnit* unit) {
  const auto at = std::find(units.begin(), units.end(), unit);
  if (at == units.end()) return false;
  *at = units.back();
  units.pop_back();
  return true;
}

void UnitSoundManager::UpdateNearUnits() {
  // The two lists keep their room from frame to frame: a steady frame allocates nothing.
  m_Sounding.clear();
  // Each near object is taken out of m_PreviousSounding, so what remains there has left. With A
  // and B from the last frame and B and C near now, B is updated, C gets a new set and A is
  // dropped.
  for (iSoundUnit* unit : m_NearUnits) {
    bool keep = false;
    if (!EraseUnit(m_PreviousSounding, unit)) {
      keep = StartSoundSet(unit);
    } else {
      keep = UpdateUnitSounds(unit);
    }
    if (keep) m_Sounding.push_back(unit);
  }
  // Objects that left hearing distance or no longer sound.
  for (iSoundUnit* unit : m_PreviousSounding) DropUnitSounds(unit, false);
  m_PreviousSounding.swap(m_Sounding);
}

void UnitSoundManager::UpdateReleasedSets() {
  for (auto unit = m_ReleasedSets.begin(); unit != m_ReleasedSets.end();) {
    std::list<SoundSet>& sets = unit->second;
    for (auto set = sets.begin(); set != sets.end();) {
      // Updating goes on with the object itself, so it must still exist; RemoveUnit erases its
      // released sets for that reason.
      set->Update(m_fVolume, unit->first);
      set = set->Stop(false) ? sets.erase(set) : std::next(set);
    }
    unit = sets.empty() ? m_ReleasedSets.erase(unit) : std::next(unit);
  }
}

bool UnitSoundManager::StartSoundSet(iSoundUnit* unit) {
  if (!m_pAnimationSounds) return false;
  const std::string& name = unit->GetAnimName();
  // The key is lowered in a string kept for it: an animation without sounds is looked up
  // again every frame.
  m_sAnimationKey.assign(name);
  const auto description = m_pAnimationSounds->find(AnsiLowerInPlace(m_sAnimationKey));
  if (description == m_pAnimationSounds->end()) return false;

  SoundSet set = description->second.Instance();
  // Kept in the object's own spelling, not lowered, because UpdateUnitSounds compares it directly
  // with GetAnimName.
  set.animationName = name;
  set.CreateSounds(unit);
  // Updating at once starts the sounds already due without waiting for the next frame.
  set.Update(m_fVolume, unit);
  m_CurrentSets.insert_or_assign(unit, std::move(set));
  return true;
}

bool UnitSoundManager::UpdateUnitSounds(iSoundUnit* unit) {
  const auto current = m_CurrentSets.find(unit);
  // An object can be known and yet have no set, when the restart below found no description for
  // its new animation. The result then decides whether it stays among the sounding ones.
  if (current == m_CurrentSets.end()) return StartSoundSet(unit);
  SoundSet& set = current->second;
  set.Update(m_fVolume, unit);

  // Progress that falls, say from 950 to 20, means that the animation began again.
  const bool forward = unit->GetAnimProgress() >= unit->GetLastAnimProgress();
  if (forward && unit->GetAnimName() == set.animationName && !set.sounds.empty() && unit != m_pMainUnit) return true;
  // A listed object keeps its set while progress does not fall, even under another animation name.
  // This is also the only way the main object keeps its set.
  if (IsListed(unit) && forward) return true;

  // The animation wrapped or changed: the old set plays out among the released ones.
  if (!set.Stop(false)) m_ReleasedSets[unit].push_back(std::move(set));
  // The old entry goes before StartSoundSet inserts under the same key: the insertion may
  // invalidate this iterator, and erasing later would remove the new set.
  m_CurrentSets.erase(current);
  StartSoundSet(unit);
  return true;
}

void UnitSoundManager::DropUnitSounds(iSoundUnit* unit, bool force) {
  const auto current = m_CurrentSets.find(unit);
  if (current == m_CurrentSets.end()) return;
  // With force, Stop deletes the playing sounds too and returns true, so nothing is released.
  if (!current->second.Stop(force)) m_ReleasedSets[unit].push_back(std::move(current->second));
  m_CurrentSets.erase(current);
}

int UnitSoundManager::LuaSetVolume(nScript::TableGet& args) {
  SetMasterVolume(static_cast<float>(args[1]));
  return 0;
}

int UnitSoundManager::LuaGetVolume(nScript::TableGet& /*args*/) {
  lua_pushnumber(nScript::g_pLuaState, m_fVolume);
  // The returned number tells Lua how many results were pushed.
  return 1;
}

int UnitSoundManager::LuaPlayVolumeMusic(nScript::TableGet& /*args*/) { return 0; }

}  // namespace NSound
