#pragma once
// The army screen: the hero's troop places as a pyramid of eleven places over a shaded
// picture of the scene it was opened from. Which places are open follows the hero's rank
// (ten ranks, "0Soldier" to "9Imperor"); the player selects an open place, the screen shows
// the rank's lines, open places and the hero's figure on the highest open place. Controls
// are hit-tested through the mask "AS_maskSelect.bmp" (CMaskControlsManager); a click
// anywhere outside them, or Escape, goes back to the previous scene.
//
// A rank outside 0..9 (the statistics screen raises it without limit) is treated as the
// nearest rank of 0..9, so every table read stays inside the tables.
#include <array>
#include <cstdint>
#include <string>

#include "core/Singleton.h"
#include "screens/CodeScene.h"

class CCursor;
class CCursorTexture;
class CInput;
class CMaskButtonExt;
class CMaskControlsManager;
class CMaskRegion;
class CMaskTexture;
class CMeshObject2DRes;
class CTextManager;
class CTexture;

class CArmyScreenScene : public CCodeScene, public CSingleton<CArmyScreenScene> {
 public:
  static constexpr int PLACE_COUNT = 11;
  static constexpr int RANK_COUNT = 10;
  // The identifiers of the two dismiss buttons (places are 0..10).
  static constexpr int DISMISS_TROOP_ID = 11;
  static constexpr int DISMISS_UNIT_ID = 12;

  struct SPlace {
    float x = 0.0f;  // screen position of the place's selection picture
    float y = 0.0f;
    CTexture* selection = nullptr;  // shared by the places of one level; owned by the scene
  };

  // No script table, nothing created yet; the layout origin of the current screen; place 0
  // selected.
  CArmyScreenScene();
  ~CArmyScreenScene() noexcept(false) override;

  // Creates the lasting objects (frame counter, backdrop, mask controls, buttons, place
  // textures, soldier and denied-places pictures). Run once after construction.
  void Build();

  // Captures `previous` under the checkers (over a window that shows the map behind itself,
  // keeps that picture), selects the hero place and shows the pictures of the current rank.
  void Activate(CScene* previous) override;
  // Whether the scene is a window that shows the picture of the map behind itself (a Lua
  // window opened with a captured backdrop); the places then show that picture instead.
  static bool ShowsMapBehind(CScene* previous);
  // Deletes the rank's pictures of the last activation and answers the previous scene.
  CScene* GetNextScene() override;
  // Escape leaves as a click outside the controls does.
  void OnFrame() override;
  // Runs the event table's entry `index` for the control named `control` (its identifier
  // as text); an index outside the table or an empty entry does nothing.
  void OnCallBack(const std::string& control, int index) override;

  // Selects a place open at the hero's rank; nothing for a closed place or one outside 0..10.
  void SelectPlace(std::uint8_t place);
  // The hero place of the current rank (the highest open place).
  int GetHeroPlace() const;
  // Whether the place is open at the current rank (false outside 0..10).
  bool IsPlaceAccessible(int place) const;

  // --- Rank tables (pure; any rank is first brought to the nearest of 0..9).
  static int ClampRank(int rank);
  static const char* GetRankName(int rank);
  static std::uint16_t GetAccessMask(int rank);
  static int GetHeroPlaceOfRank(int rank);
  // The world hero's rank brought into 0..9.
  static int GetCurrentRank();
  // The table position of a place (layout pixels, as stored in the table); {0, 0} outside.
  static D3DXVECTOR2 GetPlaceTablePosition(int place);
  // The mask byte of a place: 110 + 10 * place.
  static int GetPlaceMaskByte(int place) { return 110 + 10 * place; }

  // --- Event table entries.
  void OnPlaceClick(const std::string& control);
  void OnControlEnter(const std::string& control);
  void SetDefaultCursor(const std::string& control);
  void SetExitCursor(const std::string& control);
  void OnClose(const std::string& control);
  // The first index of the function in the event table; -1 when none.
  static int FindCallback(void (CArmyScreenScene::*handler)(const std::string&));

  // --- State for the screen's owner and tests.
  int GetSelectedPlace() const { return m_nSelectedPlace; }
  const SPlace& GetPlace(int place) const { return m_Places[static_cast<std::size_t>(place < 0 ? 0 : place >= PLACE_COUNT ? PLACE_COUNT - 1 : place)]; }
  CMeshObject2DRes* GetSelectionPicture() const { return m_pSelectionPicture; }
  CMeshObject2DRes* GetSoldierPicture() const { return m_pSoldierPicture; }
  CMeshObject2DRes* GetLinesPicture() const { return m_pLinesPicture; }
  CMeshObject2DRes* GetAccessedPicture() const { return m_pAccessedPicture; }
  CMeshObject2DRes* GetHeroPicture() const { return m_pHeroPicture; }
  CTexture* GetSoldierTexture() const { return m_pSoldierTexture; }
  CTexture* GetEmptyLevelTexture() const { return m_pEmptyLevelTexture; }
  CMaskControlsManager* GetMaskManager() const { return m_pMaskManager; }
  CMaskRegion* GetPlaceRegion(int place) const;
  CMaskRegion* GetExitRegion() const { return m_pExitRegion; }
  CCursorTexture* GetUseCursor() const { return m_pCursorUse; }
  CCursorTexture* GetDefaultCursor() const { return m_pCursorDefault; }
  CCursorTexture* GetExitCursor() const { return m_pCursorExit; }
  float GetOriginX() const { return m_fOriginX; }
  float GetOriginY() const { return m_fOriginY; }

 private:
  void ShowCursor(CCursorTexture* texture);
  void DeleteRankPictures();
  // Loads `textureName` into a new "Default2DAlpha" picture at (x, y), sized to the
  // texture, added to the scene without ownership.
  CMeshObject2DRes* AddRankPicture(const std::string& textureName, float x, float y, CTexture*& texture);

  CTextManager* m_pTextManager = nullptr;
  CFPSCounter* m_pFPSCounter = nullptr;
  CMeshObject2DRes* m_pBackground = nullptr;
  CMaskControlsManager* m_pMaskManager = nullptr;
  CMaskRegion* m_pExitRegion = nullptr;
  CCursor* m_pCursor = nullptr;
  CInput* m_pInput = nullptr;
  CCursorTexture* m_pCursorUse = nullptr;
  CCursorTexture* m_pCursorDefault = nullptr;
  CCursorTexture* m_pCursorExit = nullptr;
  CMaskTexture* m_pMask = nullptr;
  CMaskButtonExt* m_pDismissTroop = nullptr;
  CMaskButtonExt* m_pDismissUnit = nullptr;
  float m_fOriginX = 0.0f;
  float m_fOriginY = 0.0f;
  CTexture* m_pLinesTexture = nullptr;
  CMeshObject2DRes* m_pLinesPicture = nullptr;
  CTexture* m_pAccessedTexture = nullptr;
  CMeshObject2DRes* m_pAccessedPicture = nullptr;
  CTexture* m_pHeroTexture = nullptr;
  CMeshObject2DRes* m_pHeroPicture = nullptr;
  CMeshObject2DRes* m_pSelectionPicture = nullptr;
  std::array<SPlace, PLACE_COUNT> m_Places{};
  std::array<CTexture*, 5> m_SelectionTextures{};  // one per selection level, owned
  std::uint8_t m_nSelectedPlace = 0;
  CTexture* m_pSoldierTexture = nullptr;
  CTexture* m_pEmptyLevelTexture = nullptr;
  CMeshObject2DRes* m_pSoldierPicture = nullptr;
  CMeshObject2DRes* m_pDeniedPicture = nullptr;
  CTexture* m_pDeniedTexture = nullptr;
  std::array<CMaskRegion*, PLACE_COUNT> m_PlaceRegions{};
  bool m_bSelectionAdded = false;
};
