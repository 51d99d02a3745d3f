#pragma once
// The world editor's window: one dialog of 1024 x 500 pixels at the top left of the
// screen with 156 controls in rows. Through it the user picks towns, houses and object
// templates, types positions, rotations and scales, switches the gizmo's mode, frame and
// axis, and arms the editor's add modes.
//
// It exists while a world level exists and the editor is on: the world level makes it
// through the editor host (render/EditorHost.h, which the engine answers), adds it not
// owned to a collector, feeds it the window messages and deletes it when it goes. While it
// lives it is the editor window of render/EditorMode.h (GetEditorDialog()).
//
// The controls come from one table (ControlTable): each row gives the id, kind, caption,
// rectangle, the group of controls it belongs to and its kind list. Groups 1 to 12 are the
// rows and panels that ShowGroups and ShowPanel show and hide; the controls of no group
// are always shown.
//
// Texts given to and read from the controls are in the game's code page 1251.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Singleton.h"
#include "gui/DXUTDialog.h"
#include "render/EditorMode.h"
#include "script/Table.h"

class CDXUTControl;
class CDXUTComboBox;
class CDXUTEditBox;
class CDXUTListBox;
class CDXUTStatic;

class EditorDialog : public CDXUTDialog, public Singleton<EditorDialog>, public iEditorDialog {
 public:
  static constexpr int GROUP_COUNT = 20;
  static constexpr int KIND_LIST_COUNT = 5;
  static constexpr int FIRST_PANEL = 5;
  static constexpr int LAST_PANEL = 12;
  static constexpr int ARMY_GROUP = 12;
  static constexpr int CONTROL_COUNT = 156;
  static constexpr int WIDTH = 1024;
  static constexpr int HEIGHT = 500;

  // Text colours of the Add buttons: idle and armed.
  static constexpr DWORD IDLE_BUTTON_COLOUR = 0xFFFFFF00u;
  static constexpr DWORD ARMED_BUTTON_COLOUR = 0xFFFF0000u;

  // The gizmo's modes (the radio buttons 329, 330 and 331).
  enum E_GIZMO_MODE { EGM_MOVE = 0, EGM_ROTATE = 1, EGM_SCALE = 2 };

  // The kinds of the table's rows, numbered as the kit's GetControl numbers them.
  enum E_CONTROL_KIND {
    ECK_BUTTON = 0,
    ECK_STATIC = 1,
    ECK_CHECKBOX = 2,
    ECK_RADIO = 3,
    ECK_COMBO = 4,
    ECK_EDIT = 6,
    ECK_LIST = 8,
  };

  // How a row's control looks beyond the kit's defaults.
  enum E_LOOK {
    EL_DEFAULT = 0,       // the kit's looks
    EL_EDIT,              // border 2, text 0x80FFFFFF
    EL_EDIT_KIT_BORDER,   // the kit's border, text 0x80FFFFFF
    EL_EDIT_DISABLED,     // border 2, text 0x80606060, disabled
    EL_EDIT_DISABLED_KIT, // the kit's border, text 0x80606060, disabled
    EL_COMBO,             // black text, drop-down height 100
    EL_COMBO_TALL,        // black text, drop-down height 200
    EL_COMBO_LIGHT,       // text 0x80FFFFFF, drop-down height 100
    EL_COMBO_RANGE,       // black text, drop-down height 100, scroll bar 10 wide
    EL_LIGHT,             // text 0x80FFFFFF (check box, list box)
    EL_YELLOW,            // text 0xFFFFFF00 (the Add and Update buttons)
  };

  // Sample items the table puts into some combo boxes until the lists are filled.
  enum E_SAMPLES { ES_NONE = 0, ES_TWO, ES_FIVE, ES_TOWN_PROMPT, ES_OBJECTS01 };

  // One row of the control table.
  struct ST_CONTROL_SPEC {
    int m_nId;
    int m_nKind;  // E_CONTROL_KIND
    const char* m_pCaption;  // UTF-8 in the table; the control gets it in code page 1251
    int m_nX, m_nY, m_nWidth, m_nHeight;
    int m_nGroup;     // -1: always shown
    int m_nKindList;  // -1: none
    int m_nButtonGroup;  // radio buttons
    bool m_bChecked;     // radio buttons and check boxes at creation
    int m_nLook;         // E_LOOK
    int m_nSamples;      // E_SAMPLES
  };
  // The 156 rows, in creation order.
  static const std::vector<ST_CONTROL_SPEC>& ControlTable();

  // Builds the controls, the gizmo ranges and the object lists; becomes the instance and
  // the editor window of render/EditorMode.h.
  EditorDialog();
  ~EditorDialog() noexcept override;
  EditorDialog(const EditorDialog&) = delete;
  EditorDialog& operator=(const EditorDialog&) = delete;

  // --- iEditorDialog ---
  // ShowGroups(index, show): index 1 with false hides groups 1 to 11 and shows the army
  // row; (k, true) shows groups k down to 0 and hides the army row; (k, false) hides groups
  // k to 19 and the army row. An index of 20 or more throws; a negative one only hides
  // the army row.
  void ShowGroups(int index, bool show) override;
  // Panels 5 to 12 only (otherwise throws). Showing one first hides every panel.
  void ShowPanel(int index, bool show) override;
  // The reaction to control id as if it had sent event (0: from the program).
  void OnGUIEvent(unsigned event, int id) override;
  void SetText(int id, const std::string& text) override;
  std::string GetText(int id) const override;
  void RemoveAllItems(int id) override;
  void AddItem(int id, const std::string& text, void* data) override;
  void SelectByText(int id, const std::string& text) override;
  void SelectByIndex(int id, int index) override;
  void SelectByData(int id, const void* data) override;
  void* GetSelectedData(int id) const override;
  std::vector<std::string> GetItems(int id) const override;
  bool IsChecked(int id) const override;
  void SetChecked(int id, bool checked) override;
  void Press(int id) override;
  bool IsMinimized() const override;
  void SetMinimized(bool minimized) override;
  // The items of the town (319), house (320) and army (462) combo boxes carry their objects
  // as CRenderObject3D* (null: the prompt, or an army without a marker); choosing one
  // selects it in the editor.
  void AddTown(const std::string& name, CRenderObject3D* town) override;
  void RemoveTown(const std::string& name) override;
  void ForgetData(const void* data) override;
  // The first item of the combo box with that text carries the object (the army markers tie
  // themselves to their names in 462 so).
  void SetItemData(int id, const std::string& text, void* data) override;
  // The caption bar, or a shown control under the point (the open drop-down list included);
  // the see-through back between the controls is the map's.
  bool IsPointOver(int x, int y) const override;
  bool GetOpenRect(RECT& rect) const override;

  // Hides the current kind list's controls, shows those of index (0 to 4, otherwise
  // throws) and makes it current.
  void ShowKind(int index);
  // The caption (at most 256 characters are kept).
  void SetCaptionText(const std::string& text);
  // Empties the combo box, then adds each text with null data.
  void FillComboBox(int id, const std::vector<std::string>& items);
  // The visibility of the group's first control (false for an empty or unknown group).
  bool IsGroupVisible(int index) const;

  // The model files by folder, the effects, the particle files, the continent's armies,
  // NPCs and SAOs, the army list; hides the static-object panel. Run at construction and
  // by "Reparse".
  void FillObjectLists();
  // The view and LOD range names of the Lua table GizmoRanges, by value.
  void FillGizmoRanges();

  // The prompts that head some lists (code page 1251).
  enum E_PROMPT { EP_TOWN, EP_HOUSE, EP_GROUP, EP_NPC, EP_SAO, EP_TREE, EP_ANIM_MODEL, EP_ANIMATION };
  static std::string Prompt(E_PROMPT prompt);

  // The Lua array list box 450's items make for an animated object's "Anim": item i
  // "a, b, c" becomes {a, b, c as a number}; items not of three parts are skipped.
  static nScript::Table MakeAnimArray(const std::vector<std::string>& items);

  // The kit's callback: the event of a control (user actions and hot-key presses).
  static void OnKitEvent(unsigned event, int id, CDXUTControl* control, void* user);

  // --- state open to the world level and tests ---
  const std::vector<CDXUTControl*>& GetGroup(int index) const;
  const std::vector<CDXUTControl*>& GetKindList(int index) const;
  int GetCurrentKind() const { return m_nCurrentKind; }
  // Model files by folder name (without the trailing '/'), each list sorted.
  const std::unordered_map<std::string, std::vector<std::string>>& GetObjectFiles() const { return m_ObjectFiles; }
  const std::vector<std::string>& GetEffects() const { return m_Effects; }

  // The gizmo settings remembered per mode (shared by every dialog of the run).
  static int GetGizmoMode() { return s_nGizmoMode; }
  static int GetRememberedFrame(int mode);
  static int GetRememberedAxis(int mode);
  // Back to the start: mode Move, frame LOCAL (333) and axis 435 for every mode.
  static void ResetGizmoSettings();

 private:
  void CreateControls();
  CDXUTControl* AddFromSpec(const ST_CONTROL_SPEC& spec);
  static void ApplyLook(CDXUTControl* control, const ST_CONTROL_SPEC& spec);
  void AddSamples(int id, int samples);
  void SetVisibility(const std::vector<CDXUTControl*>& controls, bool visible);

  CDXUTComboBox* Combo(int id) const;
  CDXUTEditBox* Edit(int id) const;
  CDXUTListBox* List(int id) const;
  CDXUTStatic* Static(int id) const;

  // The event handlers by kind of control.
  void OnEditEntered(int id);
  void OnGizmoRadio(int id);
  void OnAddButton(int id, int mode);
  void OnGroupChosen();
  void OnModelChosen();
  void OnObjectEffect(int comboId);
  void OnRangeChosen(int comboId);
  void OnObjectUpdate();
  void OnAnimModelChosen();
  void OnAnimItemChosen();
  void OnAnimAdd();
  void OnAnimReplace();
  void OnAnimStore();

  // Lists from Lua and from the configuration. FillFromGlobalKeys: the prompt (none when
  // empty), then the sorted string keys of the global table.
  void FillFromGlobalKeys(int id, const std::string& prompt, const char* global);
  // The sorted string keys of Unit[model].Animation.
  std::vector<std::string> AnimationNames(const std::string& model) const;
  std::vector<std::string> TreeKinds() const;
  // The army combo from the global table Army; items keep the markers linked to them.
  void FillArmyList();
  // The continent's "Armies", "Npcs" and "Saos" scripts that exist.
  void RunContinentScripts();

  std::unordered_map<std::string, std::vector<std::string>> m_ObjectFiles;
  std::vector<std::string> m_Effects;
  std::vector<std::vector<CDXUTControl*>> m_KindLists;
  int m_nCurrentKind = 0;
  std::vector<std::vector<CDXUTControl*>> m_Groups;

  static inline int s_nGizmoMode = EGM_MOVE;
  static inline int s_FrameRadio[3] = {333, 333, 333};
  static inline int s_AxisRadio[3] = {435, 435, 435};
};
