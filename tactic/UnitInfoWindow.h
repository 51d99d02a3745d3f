#pragma once
// The unit info panel of the battle: shows the creature under the mouse cursor with a
// portrait drawn from its own model, a health bar, its unit name, labelled values from its
// battle parameters and further pictures. It opens once the cursor has rested visibly on a
// creature for the record's delay in fixed steps, in the screen corner opposite the cursor,
// and follows the cursor only when the cursor comes into one of the corner zones.
//
// The layout is the scene "UnitInfoWindow" of the interface file (CReadInterfaceDat; read
// from "Interface.dat" when nothing has been read yet):
//   #background <panel texture> <effect>   the panel takes the texture's size
//   #delay <fixed steps>
//   #text { <text> <x y align colourTexture size font> ... }
//                                           "<UnitName>" shows the creature's unit name
//   #inscription { <label> <label's text description> <value's text description> <value> }
//                                           the label less its last character names the
//                                           battle parameter shown (matched in any case)
//   #unitwindow <x y w h>                   the portrait's rectangle
//   #images <effect> { <texture x y w h> ... }
//                                           the first picture is the health bar
// Offsets are pixels from the panel's top-left corner (negative ones stand out of it). A
// number that is not finite, a negative size, a delay outside 0 .. MAX_DELAY and a missing
// record are refused (CGameException naming the record).
//
// Nothing in the game creates the panel yet; its owner adds it to a collector of the
// battle and keeps the pointed creature up to date.
#include <memory>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"
#include "render/MeshObject2DRes.h"
#include "tactic/UnitInfoHealthBar.h"
#include "tactic/UnitWindow.h"

class CCursor;
class CRenderString;
class CTacticCreature;
struct ST_INTERFACE_SCENE;
struct ST_TEXT_DESC;

namespace NUnitInfoWindow {

// A text of the panel and its offset from the panel's corner.
struct ST_STRING_BASE_POS {
  CRenderString* m_pString = nullptr;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
};

// A drawn object of the panel (portrait, health bar, picture) and its offset.
struct ST_OBJ_BASE_POS {
  CRenderObject2DRes* m_pObject = nullptr;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
};

// A labelled value: the battle parameter's name and the text that shows it.
struct ST_VALUE_KEY {
  std::string m_sKey;
  CRenderString* m_pValue = nullptr;
};

}  // namespace NUnitInfoWindow

class CUnitInfoWindow : public CMeshObject2DRes {
 public:
  static constexpr const char* RECORD_NAME = "UnitInfoWindow";
  static constexpr const char* INTERFACE_FILE = "Interface.dat";
  static constexpr const char* UNIT_NAME_TEXT = "<UnitName>";
  // The corner before the first choice.
  static constexpr int NO_CORNER = 10;
  static constexpr float CORNER_MARGIN = 8.0f;
  // The corner zones are this share of the screen's width and height.
  static constexpr float CORNER_ZONE = 0.4f;
  // The largest delay accepted, in fixed steps (about an hour).
  static constexpr float MAX_DELAY = 108000.0f;

  // pointed: where the battle keeps the creature under the cursor (read at every step; null
  // stands for none). cursor: the game's cursor when null. Reads the record, makes the
  // texts (hidden), the portrait, the health bar and the pictures; not shown.
  explicit CUnitInfoWindow(CTacticCreature** pointed, CCursor* cursor = nullptr);
  ~CUnitInfoWindow() noexcept(false) override;

  // Not shown with a creature pointed: counts the steps the cursor is visible; at the delay
  // the panel shows, chooses its corner and fills itself for the creature.
  void FixedUpdate() override;
  // The base update; while shown the corner follows the cursor's corner zones and a new
  // creature refills the panel; no creature hides it. Then the objects' updates.
  void Update(float elapsedMs) override;
  // When visible: the panel, then its objects.
  void Render() override;

  // The corner opposite the cursor's quadrant (x, y on a W x H screen).
  static int ChooseFirstCorner(float x, float y, float screenW, float screenH);
  // The corner of the corner zone the cursor is in, else the current one.
  static int ChooseShownCorner(float x, float y, float screenW, float screenH, int current);
  // The four corner positions of a w x h panel on a W x H screen: 0 top left, 1 top right,
  // 2 bottom right, 3 bottom left.
  static void ComputeCorners(float screenW, float screenH, float w, float h, D3DXVECTOR2 corners[4]);

  bool IsShown() const { return m_bShown; }
  int GetCorner() const { return m_nCorner; }
  const D3DXVECTOR2& GetCornerPosition(int corner) const { return m_Corners[corner]; }
  int GetDelay() const { return m_nDelay; }
  int GetRestCounter() const { return m_nRestCounter; }
  CTacticCreature* GetShownCreature() const { return m_pShownCreature; }
  const std::vector<NUnitInfoWindow::ST_STRING_BASE_POS>& GetTexts() const { return m_Texts; }
  const std::vector<NUnitInfoWindow::ST_OBJ_BASE_POS>& GetObjects() const { return m_Objects; }
  const std::vector<NUnitInfoWindow::ST_VALUE_KEY>& GetValueKeys() const { return m_ValueKeys; }
  NUnitInfoWindow::CUnitWindow* GetPortrait() const { return m_pPortrait.get(); }
  NUnitInfoWindow::CHealthBar* GetHealthBar() const { return m_pHealthBar.get(); }
  CRenderString* GetNameText() const { return m_pNameText; }

 private:
  void ReadRecord(const ST_INTERFACE_SCENE& record);
  CRenderString* AddText(const std::string& text, const ST_TEXT_DESC& desc);
  void AddObject(CRenderObject2DRes* object, float x, float y);
  // Moves the panel, every object and every text to the corner.
  void SetCorner(int corner);
  void Fill(CTacticCreature* creature);
  void ShowTexts(bool shown);
  void HidePanel();

  // Owners of the texts and pictures (the stacks below point into them).
  std::vector<std::unique_ptr<CRenderString>> m_Strings;
  std::vector<NUnitInfoWindow::ST_STRING_BASE_POS> m_Texts;
  std::vector<NUnitInfoWindow::ST_OBJ_BASE_POS> m_Objects;
  std::vector<NUnitInfoWindow::ST_VALUE_KEY> m_ValueKeys;
  CTacticCreature** m_ppPointedCreature = nullptr;
  CTacticCreature* m_pShownCreature = nullptr;
  int m_nDelay = 0;
  int m_nRestCounter = 0;
  // The creature the rest counter counts for.
  CTacticCreature* m_pRestingOn = nullptr;
  D3DXVECTOR2 m_Corners[4];
  int m_nCorner = NO_CORNER;
  CCursor* m_pCursor = nullptr;
  std::unique_ptr<NUnitInfoWindow::CUnitWindow> m_pPortrait;
  CRenderString* m_pNameText = nullptr;
  std::unique_ptr<NUnitInfoWindow::CHealthBar> m_pHealthBar;
  std::vector<std::unique_ptr<CMeshObject2DRes>> m_Pictures;
  bool m_bShown = false;
};
