#pragma once
// The script host of tests that save and load games without the engine: it records what the
// engine would have been asked and draws a fixed "picture" as the thumbnail (none when the
// test empties it). Made, it installs itself in the script layer's slot (replacing the host
// there); destroyed, it gives the slot back to the host it replaced.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/HostSlot.h"
#include "script/ScriptHost.h"

class CFakeScriptHost final : public IScriptHost {
 public:
  CFakeScriptHost() = default;
  CFakeScriptHost(const CFakeScriptHost&) = delete;
  CFakeScriptHost& operator=(const CFakeScriptHost&) = delete;

  bool MakeThumbnail(int width, int height, std::string* jpeg) override {
    thumbnails.emplace_back(width, height);
    *jpeg = picture;
    return !picture.empty();
  }
  void ChangeContinent(int continent, const std::string& saveName) override {
    continentChanges.emplace_back(continent, saveName);
  }
  bool ContinentExists(int continent) override {
    return std::find(continents.begin(), continents.end(), continent) != continents.end();
  }
  void SetAttackingArmyName(const std::string& name) override { attackers.push_back(name); }
  void ClearMessages() override { ++clears; }

  std::string picture = "\xFF\xD8 picture";
  std::vector<std::pair<int, int>> thumbnails;
  std::vector<std::pair<int, std::string>> continentChanges;
  std::vector<int> continents{0, 1, 2, 3};  // the continents whose files exist
  std::vector<std::string> attackers;
  int clears = 0;

 private:
  // Installs the host while it lives; the host it replaced comes back when it goes.
  CHostSlot<IScriptHost>::CScope m_Scope{this};
};
