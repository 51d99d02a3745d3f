#pragma once
// The code-built spell book ("Spell book"): the book video over a shaded picture of the scene
// it was opened from, one page per school of magic (fire, water, air, earth), and on each
// page up to ten icons of the spells the hero has learned, in fixed places read from
// "SpellIconPos.dat". Clicking a school's tab turns the book to its page; clicking an icon
// selects the spell (its large picture with two overlays, its caption and text); clicking the
// picture accepts the spell and closes the book; Escape or a click outside the book closes it
// without a choice. The accepted spell stays as (school, level, number) for the spells
// manager, and its script name is what the Lua global SpellBook_GetChosen answers.
//
// How to use it: CSingleton<CSpellBookScene>::Instance() creates the one scene; the engine
// activates it with the scene it was opened over (Activate(previous) builds the whole
// content); it leaves through ES_NEXT_SCENE and GetNextScene answers the previous scene and
// clears the content. Whether the book was opened from the world level is asked of the
// screens host (screens/ScreensHost.h).
//
// "SpellIconPos.dat": 104 whitespace-separated decimal numbers, 26 per page in the order
// fire, water, air, earth: the places (x y) of the spell picture, its "Appearance" and its
// "Glow" overlay, then the places of the icons of slots 0..9; all relative to the book's
// top-left corner. A file that is missing, holds fewer or more numbers, anything but numbers,
// or a number that is not finite or lies outside +-16384 raises CGameException naming it.
#include <array>
#include <string>
#include <vector>

#include "core/RefPtr.h"
#include "gui/CursorTexture.h"
#include "core/Singleton.h"
#include "platform/D3DX9Math.h"
#include "screens/CodeScene.h"

class CBackBufferTexture;
class CCursor;
class CInput;
class CMaskControlsManager;
class CMaskRegion;
class CMaskTexture;
class CRenderString;
class CSpellBook;
class CSpellIcon;
class CSpellLogo;
class CTextManager;
struct lua_State;

class CSpellBookScene : public CCodeScene, public CSingleton<CSpellBookScene> {
 public:
  static constexpr int PAGE_COUNT = 4;
  static constexpr int SLOT_COUNT = 10;
  static constexpr int NUMBERS_PER_PAGE = 26;
  static constexpr int POSITION_COUNT = PAGE_COUNT * NUMBERS_PER_PAGE;  // 104
  static constexpr float POSITION_LIMIT = 16384.0f;  // as SpellIconPlaces.h
  // The one spell that may be accepted when the book was opened from the world.
  static constexpr int WORLD_PAGE = 2;
  static constexpr int WORLD_SLOT = 6;
  // Mask bytes of the controls.
  static constexpr int MASK_EXIT = 0;
  static constexpr int MASK_FIRST_PAGE = 30;  // + 10 * page
  static constexpr int MASK_FIRST_ICON = 110;  // + 10 * slot
  static constexpr int MASK_PICTURE = 210;

  using Positions = std::array<float, POSITION_COUNT>;

  // Named "Spell book"; nothing built; current page 0, selected slots 0; makes sure the
  // spells manager exists.
  CSpellBookScene();
  ~CSpellBookScene() noexcept(false) override;

  // Builds the content, captures `previous` under a checkered shade as the backdrop, shows
  // the cursor, jumps the book to the current page and shows it; forgets the spell accepted
  // in an earlier opening (SpellBook_GetChosen answers nil until one is accepted again).
  void Activate(CScene* previous) override;
  // Disables the controls, clears the content, answers the previous scene.
  CScene* GetNextScene() override;
  // Escape, the end of a page turn, and a key press of code 0 (reads the places again).
  void OnFrame() override;
  // The selected icon on top, the texts last.
  void Render() override;
  // The checked event table: an index outside it, or a control the scene does not know,
  // does nothing.
  void OnCallBack(const std::string& control, int index) override;

  void Build();
  void Clear();
  bool IsBuilt() const { return m_pBook != nullptr; }

  void ShowPage(int page);
  void HideAll();
  // Shows the page at once (no turn).
  void JumpToPage(int page);
  // Creates the icon and picture of (school index 0..3, slot 0..9) in a built book, as
  // Build does; outside those ranges, or without a built book, nothing is added.
  void AddSpell(int schoolIndex, int slot);
  void UpdateTexts();

  // The event table's actions. The control names: "icon<slot>", "page<index>", "exit",
  // "picture".
  void SelectSpell(const std::string& control);
  void SelectPage(const std::string& control);
  void AcceptSpell(const std::string& control);
  void CloseWithoutChoice(const std::string& control);
  void CursorUse(const std::string& control);
  void CursorDefault(const std::string& control);
  void CursorExit(const std::string& control);
  void CursorCast(const std::string& control);

  // Slot table: slot 0..9 <-> (level, number). SlotOf answers 0 for a pair within 1..4 that
  // the table does not hold (as the book always did) and -1 for a level or number outside
  // 1..4; SlotLevel / SlotNumber answer 0 outside 0..9.
  static int SlotLevel(int slot);
  static int SlotNumber(int slot);
  static int SlotOf(int level, int number);
  // "fire", "water", "air", "earth"; "" outside 0..3.
  static const char* SchoolName(int page);
  // The 104 places from the file's text; `fileName` names the file in the errors.
  static Positions ParsePositions(const std::string& text, const std::string& fileName);
  // Reads "SpellIconPos.dat" through the game's file system and parses it.
  static Positions ReadPositions();
  // Registers the Lua globals SpellBook_AddSpell and SpellBook_GetChosen.
  static void RegisterLua(lua_State* L);

  // The accepted spell (school 1..4, level 1..4, number 1..4; 0 before any).
  unsigned GetChosenSchool() const { return m_nChosenSchool; }
  unsigned GetChosenLevel() const { return m_nChosenLevel; }
  unsigned GetChosenNumber() const { return m_nChosenNumber; }
  // A spell was accepted since the last Activate.
  bool IsAcceptedInThisOpening() const { return m_bAccepted; }
  // The accepted spell's script name, "" when none was accepted in this opening.
  std::string GetChosenNameFile();

  bool IsOpenedFromWorld() const { return m_bOpenedFromWorld; }
  int GetCurrentPage() const { return m_nCurrentPage; }
  bool IsPageShown() const { return m_bPageShown; }
  int GetSelectedSlot(int page) const;
  CSpellIcon* GetIcon(int page, int slot) const;
  CSpellLogo* GetLogo(int page, int slot) const;
  CSpellIcon* GetSelectedIcon() const { return m_pSelectedIcon; }
  CSpellLogo* GetShownLogo() const { return m_pShownLogo; }
  CSpellBook* GetBook() const { return m_pBook; }
  CMaskControlsManager* GetMaskControls() const { return m_pMaskControls; }
  CRenderString* GetCaption() const { return m_pCaption; }
  CRenderString* GetDescription() const { return m_pDescription; }
  D3DXVECTOR2 GetBookCorner() const { return m_vBookCorner; }
  // The cursor picture the scene chose last ("Use", "Default", "CastSpell",
  // "CastSpellInactive", "ExitRed").
  const std::string& GetCursorName() const { return m_sCursorName; }

 private:
  using Handler = void (CSpellBookScene::*)(const std::string& control);
  // The event table (12 entries; see SpellBookSceneEvents.cpp) and the first index of a
  // handler in it.
  static const CCallbackTable<CSpellBookScene>& Events();
  static int EventId(Handler handler) { return Events().Find(handler); }

  enum E_CURSOR { CUR_USE, CUR_DEFAULT, CUR_CAST, CUR_CAST_INACTIVE, CUR_EXIT, CUR_COUNT };
  void SetCursor(E_CURSOR cursor);
  void CreateSpell(int page, int slot, const Positions& positions);
  void PlaceAll(const Positions& positions);
  void PagePlaces(int page, const Positions& positions, D3DXVECTOR2 places[3]) const;
  bool MayAccept() const;
  int SlotFromControl(const std::string& control, const char* prefix) const;

  CTextManager* m_pTextManager = nullptr;
  CCursor* m_pCursor = nullptr;
  CInput* m_pInput = nullptr;
  std::array<CRefPtr<CCursorTexture>, CUR_COUNT> m_CursorTextures;
  std::string m_sCursorName;
  CBackBufferTexture* m_pBackBuffer = nullptr;
  std::vector<CMaskTexture*> m_PageMasks;
  CMaskControlsManager* m_pMaskControls = nullptr;
  CSpellBook* m_pBook = nullptr;
  std::array<std::array<CSpellIcon*, SLOT_COUNT>, PAGE_COUNT> m_Icons{};
  std::array<CSpellIcon*, SLOT_COUNT>* m_pPageIcons = nullptr;
  std::array<std::array<CSpellLogo*, SLOT_COUNT>, PAGE_COUNT> m_Logos{};
  std::array<CSpellLogo*, SLOT_COUNT>* m_pPageLogos = nullptr;
  std::vector<CMaskRegion*> m_PageRegions;
  CMaskRegion* m_pExitRegion = nullptr;
  bool m_bPageShown = false;
  int m_nCurrentPage = 0;
  CSpellLogo* m_pShownLogo = nullptr;
  CSpellIcon* m_pSelectedIcon = nullptr;
  std::array<int, PAGE_COUNT> m_SelectedSlots{};
  CRenderString* m_pCaption = nullptr;
  CRenderString* m_pDescription = nullptr;
  bool m_bOpenedFromWorld = false;
  unsigned m_nChosenSchool = 0;
  unsigned m_nChosenLevel = 0;
  unsigned m_nChosenNumber = 0;
  bool m_bAccepted = false;
  D3DXVECTOR2 m_vBookCorner{0, 0};
};
