// CWorldLevel: the saved game's thumbnail and the options.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/HostSlot.h"
#include "core/TruncateToInt.h"
#include "render/RenderString.h"
#include "render/ShadowManager.h"
#include "script/Serializator.h"
#include "script/Table.h"
#include "sound/AmbientSoundManager.h"
#include "sound/MusicManager.h"
#include "sound/UnitSoundManager.h"
#include "terrain/ButterflyManger.h"
#include "terrain/Grass.h"
#include "terrain/InctancedGrass/InstancedGrass.h"
#include "terrain/Water.h"
#include "world/WorldLevel.h"
#include "world/WorldOptions.h"
#include "world/WorldHost.h"
#include "world/iTacticLevel.h"

namespace {

// "dd/MM/yyyy HH:mm" in the local time of the user's default locale.
std::string LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%d/%m/%Y %H:%M", &local);
  return text;
}

}  // namespace

void CWorldLevel::SaveGameScreen(int kind) {
  const nScript::Table config("Config");
  const nScript::Table save = nScript::Table("GUIScene").GetTable("Save");
  const int continent = TruncateToInt(nScript::Table("WorldLevel").GetNumber("curContinent"));
  struct ST_LINE {
    const char* placement;
    std::string text;
  };
  std::vector<ST_LINE> lines = {{"paramTimeStr", LocalDateTime()},
                                {"paramContStr", config.GetTable("ContinentName").GetString(continent)}};
  if (kind != 0) lines.push_back({"paramAddStr", config.GetTable("SaveType").GetString(kind)});

  std::vector<std::unique_ptr<CRenderString>> strings;
  for (const ST_LINE& line : lines) {
    const nScript::Table at = save.GetTable(line.placement);
    auto text = std::make_unique<CRenderString>(at.GetNumber(1), at.GetNumber(2), at.GetNumber(3), line.text,
                                                at.GetString(4), static_cast<char>(124), 1, "colorYellow.tga",
                                                1.0f, false, false);
    text->UpdateNow();
    AddObjectNotOwned(text.get());
    strings.push_back(std::move(text));
  }
  if (Serializator* saves = Serializator::s_pInstance) saves->MakeThumbnail();
  strings.clear();  // each leaves the level's collector as it goes
}

void CWorldLevel::ApplyShadowAndReflection(bool staticShadows, bool unitShadows, bool reflection) {
  if (m_pShadowManager != nullptr) {
    m_pShadowManager->SetStaticShadows(staticShadows);
    m_pShadowManager->SetUnitShadows(unitShadows);
  }
  if (m_pWater != nullptr) m_pWater->SetReflection(reflection);
}

bool CWorldLevel::SaveOptions() {
  IWorldHost& host = CHostSlot<IWorldHost>::Get();
  CWorldOptions options = CWorldOptions::Read();

  if (!options.m_bGrass) {
    for (CGrass* grass : m_Grass) grass->m_bEnabled = false;
    if (m_pButterflies != nullptr) m_pButterflies->SetEnabled(false);
    if (m_pInstancedGrass != nullptr) m_pInstancedGrass->SetEnabled(false);
  } else if (m_Grass.empty()) {
    options.m_bGrass = false;  // nothing to show: the file keeps grass off
  } else {
    for (CGrass* grass : m_Grass) {
      grass->LoadNodes();
      grass->m_bEnabled = true;
    }
    if (m_pInstancedGrass != nullptr) m_pInstancedGrass->SetEnabled(true);
    if (m_pButterflies != nullptr) m_pButterflies->SetEnabled(true);
  }
  ApplyShadowAndReflection(options.m_bShadow, options.m_bShadowUnits, options.m_bReflection);
  if (iTacticLevel* tactic = host.GetTacticLevel())
    tactic->ShowGlowViewAll(options.m_bGrid);
  m_nLayout = options.m_nResolution;

  CConfig* config = CSingleton<CConfig>::m_instance;
  if (config == nullptr) return false;
  ST_GRAPHIC_SETTINGS record = *config;  // the copied fields keep what the reader found
  options.Fill(record);
  if (NSound::MusicManager* music = NSound::MusicManager::Instance()) record.m_fMusicVolume = music->GetMasterVolume();
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance()) record.m_fUnitSoundVolume = units->GetMasterVolume();
  if (NSound::AmbientSoundManager* ambient = NSound::AmbientSoundManager::Instance())
    record.m_fAmbientVolume = ambient->GetMasterVolume();
  host.FillEngineSettings(record, options.m_nTexQuality);
  // The switches hold at once, so they become the running settings too: the battle reads the
  // automatic camera from them, and scripts and a world map built again by a load in the same
  // run start from them. The screen size, full screen and the texture quality wait for the
  // next start.
  config->m_bAutoCamera = record.m_bAutoCamera;
  config->m_bGrass = record.m_bGrass;
  config->m_bShadow = record.m_bShadow;
  config->m_bShadowUnits = record.m_bShadowUnits;
  config->m_bReflection = record.m_bReflection;
  config->m_bGrid = record.m_bGrid;
  // The settings are written whole to a temporary file renamed over the old one; a failure
  // is reported to the caller instead of passing unnoticed.
  return record.WriteFile(config->GetSettingsPath());
}
