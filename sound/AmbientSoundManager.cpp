/*
 * Blends looping zone sounds by counting the colour map's pixels in a circle around a listener.
 * Load runs the description script, sets the pixel radius and fills the zone map, whose sounds the
 * volume group refers to by plain pointer. UpdateInPoint then steps the volume keys and random
 * emitters on each call, but recounts the circle only when the listener enters another map cell.
 * The Lua methods and FixedUpdate go through the same public steps.
 */
#include "sound/AmbientSoundManager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/RandBetween.h"
#include "core/RefPtr.h"
#include "core/TruncateToInt.h"
#include "platform/DIKeyCodes.h"
#include "script/LOTable.h"
#include "script/LuaLayer.h"
#include "sound/VolumeKeys.h"

namespace NSound {

namespace {

// trunc(value) clamped to 0 .. last (NaN and negative values give 0).
int ClampCell(float value, int last) {
  // Written as a negation so that NaN, for which the comparison is false, also ends here and never
  // reaches the cast to int.
  if (!(value >= 0.0f)) return 0;
  // Comparing as float first keeps infinity and values beyond the int range out of the cast, where
  // the result would be undefined.
  if (value >= static_cast<float>(last)) return last;
  return std::min(static_cast<int>(value), last);
}

// The zone colour of a description: hexadecimal digits as strtoul reads them.
std::uint32_t ParseColour(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(begin, &end, 16);
  // strtoul leaves end at the start when it finds no digits. Text after valid digits is ignored.
  if (end == begin) THROW_GAME_EXCEPTION("Error color value");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

const ST_LUA_METHOD<AmbientSoundManager>* AmbientSoundManager::LuaMethods() {
  static const ST_LUA_METHOD<AmbientSoundManager> methods[] = {
      {"SetVolume", &AmbientSoundManager::LuaSetVolume},
      {"GetVolume", &AmbientSoundManager::LuaGetVolume},
      {"UpdateSoundInPoint", &AmbientSoundManager::LuaUpdateSoundInPoint},
      {nullptr, nullptr},
  };
  return methods;
}

void AmbientSoundManager::Zone::SetWeight(float w) {
  mainSound->SetVolume(w, false);
  if (w != 0.0f) {
    // A sound that is already playing only changes its level; calling Play on each weight update
    // would start it over and over.
    if (!mainSound->IsPlaying()) mainSound->Play(0, 0);
  } else {
    mainSound->Stop();
  }
  for (ST_RANDOM_SOUND& emitter : emitters) emitter.sound->SetVolume(w, false);
}

AmbientSoundManager::AmbientSoundManager() : CUpdateObject(std::string(), nullptr) {
  m_instance = this;
  RegisterLua();
}

AmbientSoundManager::AmbientSoundManager(nScript::TableGet& /*args*/) : CUpdateObject(std::string(), nullptr) {}

AmbientSoundManager::~AmbientSoundManager() noexcept(false) {
  if (m_instance == this) m_instance = nullptr;
  Clear();
}

void AmbientSoundManager::RegisterLua() {
  if (nScript::g_pLuaState == nullptr) return;
  CLuaClass<AmbientSoundManager>::RegisterObject("AmbientSoundManager", this);
}

void AmbientSoundManager::Clear() {
  // The group goes first because it was given raw pointers to sounds that the zones own.
  m_Group.Clear();
  m_Zones.clear();
}

void AmbientSoundManager::Load(const D3DXVECTOR2& worldSize, const std::string& scriptName) {
  Clear();
  m_nRadius = 0;
  m_fWorldWidth = worldSize.x;
  m_fWorldHeight = worldSize.y;
  // No clamped cell is -1, so the first UpdateInPoint after a load always counts the zones, even
  // if the listener has not moved.
  m_nCellColumn = -1;
  m_nCellRow = -1;

  lua_State* L = nScript::g_pLuaState;
  const int top = lua_gettop(L);
  lua::DoFile(scriptName);
  // Drops whatever the script run left on the Lua stack.
  lua_settop(L, top);

  const CRefPtr<lua::CLOTable> description = lua::GetGlobalTable()->GetTable("AmbientSound");
  m_ColourMap.Load(description->GetString("ColorMapFileName"));

  // The world radius in pixels, with the mean pixel density of the two axes.
  const float width = static_cast<float>(m_ColourMap.GetWidth());
  const float height = static_cast<float>(m_ColourMap.GetHeight());
  // For example, a 512 x 512 map over a 256 x 256 world has 2 pixels per unit on both axes, so a
  // CheckedZoneRadius of 50 gives (2 + 2) * 0.5 * 50 = 100 pixels.
  const float radius =
      description->GetNumber("CheckedZoneRadius") * (height / m_fWorldHeight + width / m_fWorldWidth) * 0.5f;
  // A world size of 0 would make it infinite, and every pixel of a huge circle is visited
  // on each change of cell: the radius is kept to what a real map can use.
  m_nRadius = std::isfinite(radius) ? static_cast<unsigned>(std::clamp(TruncateToInt(radius), 0, MAX_RADIUS)) : 0u;

  const CRefPtr<lua::CLOTable> zones = description->GetTable("Zones");
  CRefPtr<lua::CLOTable> entry = zones->GetFirstChild();
  if (!entry) THROW_GAME_EXCEPTION("No sound zones found in file " + scriptName);

  // The entry is a cursor: NextSibling moves it in place, and a nil type marks the end of the
  // list.
  for (; entry->m_nType != LUA_TNIL; entry->NextSibling()) {
    Zone zone;
    zone.mainSound = std::make_unique<Sound2D>(entry->GetString("MainSound"));
    zone.colour = ParseColour(entry->GetString("Color"));
    if (entry->GetType("RandomSounds") != LUA_TNIL) {
      const CRefPtr<lua::CLOTable> sounds = entry->GetTable("RandomSounds");
      CRefPtr<lua::CLOTable> item = sounds->GetFirstChild();
      for (; item && item->m_nType != LUA_TNIL; item->NextSibling()) {
        ST_RANDOM_SOUND emitter;
        emitter.sound = std::make_unique<Sound2D>(item->GetString("FileName"));
        emitter.MaxRandomEmitRange = TruncateToInt(item->GetNumber("MaxRandomEmitRange"));
        emitter.RandomEmitKeyValue = TruncateToInt(item->GetNumber("RandomEmitKeyValue"));
        zone.emitters.push_back(std::move(emitter));
      }
    }
    zone.mainSound->SetFactor(m_fVolume);
    for (ST_RANDOM_SOUND& emitter : zone.emitters) emitter.sound->SetFactor(m_fVolume);
    zone.mainSound->SetVolume(0.0f, false);
    zone.mainSound->Play(0, 0);

    // A second zone of a colour already described is dropped with its sounds: only one
    // zone can own the pixels of a colour.
    const auto [it, added] = m_Zones.emplace(zone.colour, std::move(zone));
    if (!added) continue;
    // Sounds join the group only once their zone is in the map, so the group never gets a pointer
    // from a dropped duplicate. Moving the zone does not move the sounds, as they are held by
    // unique_ptr.
    m_Group.AddSound(it->second.mainSound.get());
    for (ST_RANDOM_SOUND& emitter : it->second.emitters) m_Group.AddSound(emitter.sound.get());
  }
}

void AmbientSoundManager::WorldToMapCell(const D3DXVECTOR3& point, int& column, int& row) const {
  const int width = m_ColourMap.GetWidth();
  const int height = m_ColourMap.GetHeight();
  // With a world 200 wide and a map of 100 columns, x = -100 gives column 0, x = 0 gives 50, and x
  // = 100 gives 100, which is clamped to 99. Rows run against z, hence the subtraction below.
  column = ClampCell((point.x + m_fWorldWidth * 0.5f) * static_cast<float>(width) / m_fWorldWidth, width - 1);
  row = ClampCell((m_fWorldHeight * 0.5f - point.z) * static_cast<float>(height) / m_fWorldHeight, height - 1);
}

void AmbientSoundManager::UpdateInPoint(const D3DXVECTOR3& point) {
  const float keyed = StepVolumeByKeys(m_fVolume, DIK_NUMPAD4, DIK_NUMPAD6);
  if (keyed != m_fVolume) SetMasterVolume(keyed);
  // This comes before the cell test, so emitters also get their roll while the listener stands
  // still.
  EmitRandomSounds();

  // No map is loaded before the first Load: there is nothing to weigh.
  if (m_ColourMap.GetWidth() <= 0 || m_ColourMap.GetHeight() <= 0) return;
  int column = 0;
  int row = 0;
  WorldToMapCell(point, column, row);
  // The weights depend on the cell, the map and the radius. The last two change only in Load,
  // which resets the cell, so an unchanged cell needs no new count.
  if (column == m_nCellColumn && row == m_nCellRow) return;
  m_nCellColumn = column;
  m_nCellRow = row;
  UpdateZoneWeights();
}

void AmbientSoundManager::UpdateZoneWeights() {
  const int last = static_cast<int>(m_ColourMap.GetWidth()) - 1;
  const int lastRow = static_cast<int>(m_ColourMap.GetHeight()) - 1;
  const int r = static_cast<int>(m_nRadius);
  float total = 0.0f;
  auto count = [&](int i, int j) {
    // Positions beyond the border count the nearest edge pixel again, so the zones at the edge
    // reach outward and the circle keeps its full total.
    const int x = std::clamp(m_nCellColumn + j, 0, last);
    const int y = std::clamp(m_nCellRow + i, 0, lastRow);
    // Pixels whose colour belongs to no zone still count in the total, so they make the zones
    // around them quieter.
    total += 1.0f;
    const auto zone = m_Zones.find(m_ColourMap.GetPixel(x, y));
    if (zone != m_Zones.end()) zone->second.weight += 1.0f;
  };
  // The square's far edges are not visited (i and j run from -r to r - 1).
  for (int i = -r; i < r; ++i)
    for (int j = -r; j < r; ++j)
      if (static_cast<long long>(i) * i + static_cast<long long>(j) * j <= static_cast<long long>(r) * r) count(i, j);
  for (auto& [colour, zone] : m_Zones) {
    const float counter = zone.weight;
    // A circle of no pixels (radius 0) weighs every zone 0: all are silent.
    zone.SetWeight(total > 0.0f ? counter / total : 0.0f);
    zone.active = counter != 0.0f;
    // The counter must be back at 0 here, because the next count adds to it without clearing it.
    zone.weight = 0.0f;
  }
}

void AmbientSoundManager::EmitRandomSounds() {
  for (auto& [colour, zone] : m_Zones) {
    if (!zone.active) continue;
    for (ST_RANDOM_SOUND& emitter : zone.emitters) {
      const float roll = RandBetween(0.0f, static_cast<float>(emitter.MaxRandomEmitRange) * 1000.0f);
      // With a range of 100 and a key of 0, the roll lies between 0 and 100000, and those below
      // 1000 truncate to 0 and fire. An emitter that is still sounding is not started again.
      if (TruncateToInt(roll / 1000.0f) == emitter.RandomEmitKeyValue && !emitter.sound->IsPlaying())
        emitter.sound->Play(1, 0);
    }
  }
}

void AmbientSoundManager::SetMasterVolume(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  m_Group.SetVolumeFactor(volume);
  m_fVolume = volume;
  // The configuration keeps a copy of the clamped volume, when a configuration exists.
  if (CConfig* config = CSingleton<CConfig>::m_instance) config->m_fAmbientVolume = volume;
}

// The listener is put at the world origin, which is the middle of the colour map.
void AmbientSoundManager::FixedUpdate() { UpdateInPoint(D3DXVECTOR3(0.0f, 0.0f, 0.0f)); }

int AmbientSoundManager::LuaSetVolume(nScript::TableGet& args) {
  SetMasterVolume(static_cast<float>(args[1]));
  return 0;
}

int AmbientSoundManager::LuaGetVolume(nScript::TableGet& /*args*/) {
  lua_pushnumber(nScript::g_pLuaState, m_fVolume);
  // The return value tells Lua how many results were pushed.
  return 1;
}

int AmbientSoundManager::LuaUpdateSoundInPoint(nScript::TableGet& args) {
  UpdateInPoint(D3DXVECTOR3(static_cast<float>(args[1]), static_cast<float>(args[2]), static_cast<float>(args[3])));
  return 0;
}

}  // namespace NSound
