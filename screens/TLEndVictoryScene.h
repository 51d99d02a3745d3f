#pragma once
// The screen that closes a won battle: over the battle's picture under a checkered shade it
// shows the record "TacticalEndVictory" of the interface data (background, texts, pictures),
// the experience and gold won (the battle calculation's total halved, and divided by 5), and
// the troops each side lost with their counts. Escape or a left click returns to the scene it
// was opened over.
//
// Create it while the battle is still the current scene (the constructor draws the battle):
// new CTLEndVictoryScene(heroBefore, enemyBefore, heroAfter, enemyAfter, battleScene) with
// the lists of CTacticAI::GetBattleArmies(); the engine then activates it; GetNextScene()
// answers the battle scene. Delete it like any scene.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/RefPtr.h"
#include "gui/CursorTexture.h"
#include "screens/CodeScene.h"
#include "tactic/BattleArmies.h"

class CCursor;
class CFPSCounter;
class CInput;
class CMeshObject2DRes;
class CRenderString;
class CTextManager;
struct ST_INTERFACE_SCENE;
struct ST_TEXT_DESC;

class CTLEndVictoryScene : public CCodeScene {
 public:
  static constexpr const char* SCENE_NAME = "Завершение ТУ";
  static constexpr const char* RECORD_NAME = "TacticalEndVictory";
  // The most strings the screen makes; texts, values and loss rows beyond it are left out
  // (the error log says so).
  static constexpr std::size_t MAX_STRINGS = 1000;

  // The lists in this order: the hero's side before and the enemy's before, the hero's side
  // after and the enemy's after. `previous` (the battle) is drawn into the backdrop now.
  CTLEndVictoryScene(const ArmyList& heroBefore, const ArmyList& enemyBefore, const ArmyList& heroAfter,
                     const ArmyList& enemyAfter, CScene* previous);
  ~CTLEndVictoryScene() noexcept(false) override;
  CTLEndVictoryScene(const CTLEndVictoryScene&) = delete;
  CTLEndVictoryScene& operator=(const CTLEndVictoryScene&) = delete;

  void Activate(CScene* previousScene) override;
  CScene* GetNextScene() override {
    GiveBackBackdrop();
    return m_pPrevScene;
  }
  // A left press or Escape leaves.
  void OnFrame() override;
  // Deletes the strings, the pictures and the cursor picture.
  void DeleteOwnedObjects() override;

  // The steps of the build.
  void BuildTexts();
  void AddTextLines(const ST_INTERFACE_SCENE& record);
  void AddRewardLines(const ST_INTERFACE_SCENE& record);
  void AddLossLines(const ST_INTERFACE_SCENE& record);
  void AddImages(const ST_INTERFACE_SCENE& record);

  // Troop name -> the count lost, as decimal text; troops whose counts did not change are
  // not listed. The after-list is walked beside the before-list; a troop missing from it
  // counts as lost entirely.
  static std::map<std::string, std::string> CountLosses(const ArmyList& before, const ArmyList& after);
  // The rewards of a battle total: experience total >> 1, gold total / 5 (unsigned).
  static unsigned ExperienceOf(int total);
  static unsigned GoldOf(int total);

  // What the build made (tests).
  std::size_t GetStringCount() const { return m_Strings.size(); }
  CRenderString* GetString(std::size_t i) const { return m_Strings[i].get(); }
  std::size_t GetPictureCount() const { return m_Pictures.size(); }
  CMeshObject2DRes* GetBackgroundPicture() const { return m_pBackgroundPicture; }
  const std::map<std::string, std::string>& GetHeroLosses() const { return m_HeroLosses; }
  const std::map<std::string, std::string>& GetEnemyLosses() const { return m_EnemyLosses; }
  float GetBackgroundX() const { return m_fBackgroundX; }
  float GetBackgroundY() const { return m_fBackgroundY; }

 private:
  CRenderString* AddString(const std::string& text, const ST_TEXT_DESC& desc, float dy = 0.0f);

  CFPSCounter* m_pFrameCounter = nullptr;
  CTextManager* m_pTextManager = nullptr;
  CMeshObject2DRes* m_pBackgroundPicture = nullptr;
  std::vector<std::unique_ptr<CRenderString>> m_Strings;
  float m_fBackgroundX = 0.0f;
  float m_fBackgroundY = 0.0f;
  std::vector<std::unique_ptr<CMeshObject2DRes>> m_Pictures;
  std::map<std::string, std::string> m_HeroLosses;
  std::map<std::string, std::string> m_EnemyLosses;
  bool m_bHeroLost = false;
  bool m_bEnemyLost = false;
  CCursor* m_pCursor = nullptr;
  CInput* m_pInput = nullptr;
  CRefPtr<CCursorTexture> m_pCursorTexture;
  bool m_bStringsFull = false;
};
