#pragma once
// The background sounds of the world map: wind, water, forest, town noise. A continent is
// divided into sound zones by a colour map laid over its rectangle (centred on the world
// origin, column 0 at -x, row 0 at +z), one colour per zone. Around the listener the
// manager counts, within a circle, the pixels of each zone's colour; each zone's looping
// main sound plays at the zone's share of the circle, so zones fade into each other as the
// camera moves. A zone can also have random emitters: short sounds that fire now and then
// while the zone is heard, at the zone's weight.
//
// The description is a script defining
//   AmbientSound = { ColorMapFileName = "map.bmp", CheckedZoneRadius = 50,
//                    Zones = { { MainSound = "wind.wav", Color = "FF00FF00",
//                                RandomSounds = { { FileName = "bird.wav",
//                                                   MaxRandomEmitRange = 100,
//                                                   RandomEmitKeyValue = 0 } } } } }
// Color is hexadecimal, compared with the map's 0xAARRGGBB pixels (0xFF alpha for a 24-bit
// map). The ambient volume is the factor of the group every zone sound belongs to.
// Debug keys NumPad4 and NumPad6 lower and raise it by 0.05 per update.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameBitmap.h"
#include "core/Singleton.h"
#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"
#include "sound/Sound2D.h"
#include "sound/SoundGroup.h"

namespace NSound {

// A zone's random sound: fires once when a roll of 0 .. MaxRandomEmitRange hits the key.
struct ST_RANDOM_SOUND {
  std::unique_ptr<Sound2D> sound;
  int MaxRandomEmitRange = -1;
  int RandomEmitKeyValue = -1;
};

class AmbientSoundManager : public CUpdateObject, public Singleton<AmbientSoundManager>, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<AmbientSoundManager>* LuaMethods();

  // The largest counting radius in pixels (a circle of about 3.3 million pixels).
  static constexpr int MAX_RADIUS = 1024;

  struct Zone {
    std::uint32_t colour = 0;
    float weight = 0.0f;  // the pixel counter during a weight update, 0 otherwise
    std::unique_ptr<Sound2D> mainSound;
    bool active = false;
    std::vector<ST_RANDOM_SOUND> emitters;

    // The zone's level: the main sound plays (looping) while w is not 0, else stops; the
    // emitters take the same level.
    void SetWeight(float w);
  };

  // The engine's manager: becomes the instance and the Lua global "AmbientSoundManager".
  AmbientSoundManager();
  explicit AmbientSoundManager(nScript::TableGet& args);
  ~AmbientSoundManager() noexcept(false) override;

  void Push() override { CLuaClass<AmbientSoundManager>::Push(this); }

  // Replaces the whole description with the script's (+ ".lua"); worldSize is the
  // continent's extent along x and z. Every main sound starts looping, silent.
  void Load(const D3DXVECTOR2& worldSize, const std::string& scriptName);
  // The per-frame step for a listener at point: debug keys, random emitters, and the zone
  // weights when the listener's map cell changed.
  void UpdateInPoint(const D3DXVECTOR3& point);
  void SetMasterVolume(float volume);
  float GetMasterVolume() const { return m_fVolume; }
  void FixedUpdate() override;
  void RegisterLua();

  // The map cell (column, row) of a world point, clamped to the map.
  void WorldToMapCell(const D3DXVECTOR3& point, int& column, int& row) const;
  unsigned GetRadius() const { return m_nRadius; }
  const std::map<std::uint32_t, Zone>& GetZones() const { return m_Zones; }
  const CGameBitmap& GetColourMap() const { return m_ColourMap; }

  int LuaSetVolume(nScript::TableGet& args);
  int LuaGetVolume(nScript::TableGet& args);
  int LuaUpdateSoundInPoint(nScript::TableGet& args);

 private:
  void Clear();
  void UpdateZoneWeights();
  void EmitRandomSounds();

  CGameBitmap m_ColourMap;
  unsigned m_nRadius = 0;  // pixels, 0 .. MAX_RADIUS
  float m_fWorldWidth = 0.0f;
  float m_fWorldHeight = 0.0f;
  int m_nCellColumn = -1;
  int m_nCellRow = -1;
  std::map<std::uint32_t, Zone> m_Zones;
  float m_fVolume = 1.0f;
  SoundGroup m_Group;
};

}  // namespace NSound
