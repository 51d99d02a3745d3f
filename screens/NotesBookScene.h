#pragma once
// The notes book over a shaded picture of the scene it was opened from. Its controls are
// mask regions of the page's mask: the next-page area (byte 100), the previous-page area
// (byte 200), two inert areas (150, 255) and everything else (byte 0), whose click goes back
// to the previous scene, as Escape does. While a page turns the mask manager is disabled, so clicks are
// ignored until the turn has ended.
#include <array>
#include <string>

#include "core/Singleton.h"
#include "screens/CodeScene.h"

class CCursor;
class CCursorTexture;
class CInput;
class CMaskControlsManager;
class CMaskRegion;
class CMeshObject2DRes;
class CNotesBook;

class CNotesBookScene : public CCodeScene, public CSingleton<CNotesBookScene> {
 public:
  // The regions, in the order the scene keeps them, and their mask bytes.
  enum E_REGION : int { R_EXIT, R_NEXT_PAGE, R_PREV_PAGE, R_INERT_150, R_INERT_255, R_COUNT };
  static constexpr std::array<int, R_COUNT> REGION_BYTES{0, 100, 200, 150, 255};

  CNotesBookScene();
  ~CNotesBookScene() noexcept(false) override;

  // Creates the backdrop, the mask manager, the book (centred), the cursors and the regions,
  // adds three placeholder pages and rests on page 1. Run once after construction.
  void Build();

  // Captures `previous` under the checkers and enables the mask manager.
  void Activate(CScene* previous) override;
  // Disables the mask manager and answers the previous scene.
  CScene* GetNextScene() override;
  // The event table's entry `index`; nothing outside the table.
  void OnCallBack(const std::string& control, int index) override;
  // Enables the mask manager again once no page is turning.
  void OnFrame() override;

  // --- Event table entries.
  void SetExitCursor(const std::string& control);
  void SetDefaultCursor(const std::string& control);
  void SetUseCursor(const std::string& control);
  void OnClose(const std::string& control);
  void OnNextPage(const std::string& control);
  void OnPrevPage(const std::string& control);
  // The first index of the function in the event table; -1 when none.
  static int FindCallback(void (CNotesBookScene::*handler)(const std::string&));

  CNotesBook* GetBook() const { return m_pBook; }
  CMaskControlsManager* GetMaskManager() const { return m_pMaskManager; }
  CMaskRegion* GetRegion(E_REGION region) const { return m_Regions[static_cast<std::size_t>(region)]; }
  CCursorTexture* GetUseCursor() const { return m_pCursorUse; }
  CCursorTexture* GetDefaultCursor() const { return m_pCursorDefault; }
  CCursorTexture* GetExitCursor() const { return m_pCursorExit; }

 private:
  void ShowCursor(CCursorTexture* texture);

  CNotesBook* m_pBook = nullptr;
  CMaskControlsManager* m_pMaskManager = nullptr;
  std::array<CMaskRegion*, R_COUNT> m_Regions{};
  CCursor* m_pCursor = nullptr;
  CInput* m_pInput = nullptr;
  CCursorTexture* m_pCursorUse = nullptr;
  CCursorTexture* m_pCursorDefault = nullptr;
  CCursorTexture* m_pCursorExit = nullptr;
  CMeshObject2DRes* m_pBackground = nullptr;
};
