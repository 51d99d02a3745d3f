#pragma once
// The statistics screen: a background ("Bubbles.bmp") and five pictures (battle, gold,
// parameters, quests, the warrior's rank) on the 800 x 600 layout. Building it raises the
// hero's rank by one. It has no controls; the "ExitRed" cursor says what a click does:
// a left click or Escape goes back to the scene it was opened over (remembered and captured
// under the checkers by Activate).
#include <array>
#include <string>

#include "core/Singleton.h"
#include "screens/CodeScene.h"

class CCursor;
class CCursorTexture;
class CInput;
class CMaskControlsManager;
class CMeshObject2DRes;
class CTextManager;
class CTexture;

class CStatisticScreenScene : public CCodeScene, public CSingleton<CStatisticScreenScene> {
 public:
  enum E_ICON : int { I_BATTLE, I_GOLD, I_PARAMETERS, I_QUESTS, I_WARRIOR_RANK, I_COUNT };

  CStatisticScreenScene();
  ~CStatisticScreenScene() noexcept(false) override;

  // Raises the hero's rank by one and creates the background, the cursor and the pictures.
  void Build();

  // Remembers `previous` and captures it under the checkers (the backdrop around the layout).
  void Activate(CScene* previous) override;
  // The scene it was opened over.
  CScene* GetNextScene() override;
  // The event table has one empty entry: nothing happens.
  void OnCallBack(const std::string& control, int index) override;
  // A left click or Escape leaves to the previous scene.
  void OnFrame() override;

  // The first index of the function in the event table; -1 when none.
  static int FindCallback(void (CStatisticScreenScene::*handler)(const std::string&));

  CMeshObject2DRes* GetIcon(E_ICON icon) const { return m_Icons[static_cast<std::size_t>(icon)]; }
  CMeshObject2DRes* GetBackgroundPicture() const { return m_pBackgroundPicture; }
  CCursorTexture* GetCursorTexture() const { return m_pCursorTexture; }
  CMaskControlsManager* GetMaskManager() const { return m_pMaskManager; }
  float GetOriginX() const { return m_fOriginX; }
  float GetOriginY() const { return m_fOriginY; }

 private:
  CTextManager* m_pTextManager = nullptr;
  CFPSCounter* m_pFPSCounter = nullptr;
  CTexture* m_pBackgroundTexture = nullptr;
  CMaskControlsManager* m_pMaskManager = nullptr;
  CCursor* m_pCursor = nullptr;
  CInput* m_pInput = nullptr;
  CCursorTexture* m_pCursorTexture = nullptr;
  CMeshObject2DRes* m_pBackgroundPicture = nullptr;
  std::array<CTexture*, I_COUNT> m_IconTextures{};  // owned
  std::array<CMeshObject2DRes*, I_COUNT> m_Icons{};  // owned by the collector
  float m_fOriginX = 0.0f;
  float m_fOriginY = 0.0f;
};
