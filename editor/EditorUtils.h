#pragma once
// The controller of the in-game world editor. The engine makes one at each rebuild of the
// script state; every world level adds it (not owned) to its collector, so that it runs
// only while a world level is the scene. Whether the editor exists at all is the Lua
// global "enableEditor", read once by the constructor: when it is off the object reacts to
// nothing and the global `e` is not registered.
//
// When on, it turns the mouse and keys into editing: double clicks pick objects through
// their selection boxes (repeated double clicks on one spot walk the overlapping boxes from
// the smallest to the largest), a single click starts the selected box's gizmo drag, a
// left click in an add mode places a new object on the continent, a middle-button drag
// links an object to another house (or a house to another town), and keys undo, delete,
// align, jump the camera and drive the editor dialog's radio buttons. Only transforms are
// undone (30 steps at most). Every change goes into the objects, which write it back into
// their Lua tables; no file is written here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "core/NullInfo.h"
#include "core/Singleton.h"
#include "core/UpdateObject.h"
#include "render/EditorMode.h"
#include "script/Table.h"
#include "script/LuaMethod.h"
#include "script/iScriptable.h"

class C3DLine;
class DrawableBBox;
class House;
class ScriptableRenderObject3D;
class Town;

// What a left click places (set by the dialog's Add buttons).
enum E_EDITOR_ADD_MODE : std::int32_t {
  EAM_NONE = 0,
  EAM_TOWN = 1,
  EAM_HOUSE = 2,
  EAM_OBJECT = 3,
  EAM_NPC = 4,
  EAM_SAO = 5,
  EAM_TREE = 6,
  EAM_SKM = 7,
  EAM_PSP = 8,
  EAM_ARMY = 9,
};

class EditorUtils : public CUpdateObject, public Singleton<EditorUtils>, public nScript::iScriptable {
 public:
  // The Lua binding of `e`: no methods.
  using LuaBase = void;
  static const ST_LUA_METHOD<EditorUtils>* LuaMethods();

  static constexpr std::size_t MAX_UNDO = 30;
  static constexpr double DOUBLE_CLICK_MS = 200.0;
  // The ten editor keys, in the order of m_KeyCodes.
  enum E_KEY {
    EK_TOGGLE_DIALOG,
    EK_LOOK_DOWN,
    EK_MOVE,
    EK_ROTATION,
    EK_SCALE,
    EK_JUMP_TO_SELECT,
    EK_ALIGN_TO_CONTINENT,
    EK_AXES_X,
    EK_AXES_Y,
    EK_AXES_Z,
    EK_COUNT
  };
  // The dialog's push button that enters and leaves each add mode (index = mode; 0 none).
  static int AddModeButton(int mode);

  // Runs the script "EditorUtils" and reads "enableEditor"; when on, also the key names,
  // the global `e` and the right-button listener.
  EditorUtils();
  ~EditorUtils() noexcept(false) override;

  // What the engine calls at each rebuild of the script state: deletes the instance there
  // is (Destroy), makes a new one, publishes it as the instance and makes its link line.
  static EditorUtils* Create();
  // Deletes the instance (its link line first) and clears it; nothing without one.
  static void Destroy();

  void Update(float elapsedMs) override;
  void Render() override;
  // The link line lives on the device: made after construction and each device reset,
  // deleted when the device is lost.
  void CreateLinkLine();
  void DestroyLinkLine();
  C3DLine* GetLinkLine() const { return m_pLinkLine; }

  void AddBox(DrawableBBox* box);
  void RemoveBox(DrawableBBox* box);
  void AddTown(CRenderObject3D* town);
  void RemoveTown(CRenderObject3D* town);
  void AddSpare(void* item);
  void RemoveSpare(void* item);
  // An editable object goes: undo records, pick candidates, the selection and dialog
  // items that point at it (or at its box) are dropped.
  void ForgetObject(CRenderObject3D* object);

  // The object's box becomes the selection (null: none, the town combo shows its prompt).
  void Select(ScriptableRenderObject3D* object);
  DrawableBBox* GetSelected() const { return m_pSelected; }
  void PushUndo(const ST_EDITOR_UNDO& record);
  // Takes the newest undo step back (nothing when there is none).
  void Undo();
  const std::list<ST_EDITOR_UNDO>& GetUndoList() const { return m_UndoList; }

  // The pick ray through the cursor in world space (direction not normalised).
  void GetMouseRay(D3DXVECTOR3& origin, D3DXVECTOR3& direction) const;

  // The dialog's edit boxes: one component of the selected object, with an undo step.
  // Values that are not finite are ignored; a scale is kept above 0.
  void SetPosX(float value);
  void SetPosY(float value);
  void SetPosZ(float value);
  void SetRotX(float value);
  void SetRotY(float value);
  void SetRotZ(float value);
  void SetScaleX(float value);
  void SetScaleY(float value);
  void SetScaleZ(float value);

  void JumpToSelect();
  // Reverts a running drag and cancels a link (right button, Escape outside an add mode).
  void Cancel();
  // The left press that is the input's button event `event` of this frame.
  void HandleMouseDown(std::size_t event);
  // The double-click pick with cycling over the boxes under the cursor.
  void PickAtCursor();
  // Lays the selected static object on the ground (pitch and roll from the terrain).
  void AlignSelectedToGround();

  // Placing (template: an unbound table builds the entry from the dialog, a bound one is
  // copied through the Lua function "clone"; target: the house, else the selection's).
  void PlaceTown(const D3DXVECTOR3& point, const nScript::Table& templ, House* target = nullptr);
  void PlaceHouse(const D3DXVECTOR3& point, const nScript::Table& templ, House* target = nullptr);
  void PlaceObject(const D3DXVECTOR3& point, const nScript::Table& templ, House* target = nullptr);
  void PlaceNpc(const D3DXVECTOR3& point, const nScript::Table& templ, House* target = nullptr);
  void PlaceSao(const D3DXVECTOR3& point, const nScript::Table& templ, House* target = nullptr);
  void PlaceTree(const D3DXVECTOR3& point, const nScript::Table& templ, House* target = nullptr);
  void PlaceSkm(const D3DXVECTOR3& point, const nScript::Table& templ, House* target = nullptr);
  void PlacePsp(const D3DXVECTOR3& point, const nScript::Table& templ, House* target = nullptr);
  void PlaceArmy(const D3DXVECTOR3& point);
  // Places the add mode's kind at the point from the dialog (a left click in that mode).
  void PlaceByMode(int mode, const D3DXVECTOR3& point);
  void CloneSelected(House* target = nullptr);
  void DeleteSelected();

  void BeginLink();
  void UpdateLink();
  void EndLink();
  void MoveHouseToTown(DrawableBBox* target);
  bool IsLinking() const { return m_bLinking; }
  // Whether Escape would cancel something now: an add mode, a link or a drag of the selection.
  bool HasSomethingToCancel() const;

  int GetAddMode() const { return m_eAddMode; }
  void SetAddMode(int mode) { m_eAddMode = static_cast<E_EDITOR_ADD_MODE>(mode); }
  bool IsEnabled() const { return m_bEnabled; }
  std::uint8_t GetKeyCode(E_KEY key) const { return m_KeyCodes[key]; }
  const std::list<DrawableBBox*>& GetBoxes() const { return m_Boxes; }
  const std::list<CRenderObject3D*>& GetTowns() const { return m_Towns; }
  const std::vector<std::pair<float, DrawableBBox*>>& GetCandidates() const { return m_Candidates; }

  // Time and cursor sources (tests drive them): milliseconds of a steady clock that stands
  // for the time of every press, and the cursor in back-buffer pixels (false: unknown). By
  // default a press is timed when it happened (the input's time of the button event, on
  // the layer's clock), however late a slow frame handles it, and the cursor is the game's.
  // A new clock restarts the stopwatch: the next press is a single click.
  void SetClock(std::function<double()> nowMs) {
    m_Clock = std::move(nowMs);
    m_dLastPressMs = -1.0e12;
  }
  void SetCursorSource(std::function<bool(float&, float&)> cursor) { m_Cursor = std::move(cursor); }
  // Where towns are made and deleted (tests without a world level); the defaults use the
  // current world level.
  void SetTownFactory(std::function<void(const std::string&, const nScript::Table&)> create,
                      std::function<void(Town*)> destroy) {
    m_CreateTown = std::move(create);
    m_DeleteTown = std::move(destroy);
  }

  // Lua: the global `e` (a userdata of this object with __tostring, __eq and an empty
  // method table).
  void RegisterInLua(const char* name);
  void Push() override;

  // "enableEditor" as read at construction; the world level clears it when it goes.
  bool m_bEnabled = false;

 private:
  // Update's parts.
  void HandleMouseEvents();
  void HandleKeyEvents();
  // The key went down as the frame's key event `event`.
  void OnKeyDown(std::uint8_t code, std::size_t event);
  bool IsKeyHeld(std::uint8_t code) const;
  // Whether the key was held when the frame's key event `event` came: the state the frame
  // ends with, taken back over the key's own later events of the frame. A quick Ctrl+Z,
  // all four events within one frame, still finds Ctrl held at the Z.
  bool WasKeyHeldAt(std::uint8_t code, std::size_t event) const;
  bool IsRightHeld() const;
  bool IsMiddleHeld() const;
  void PressButton(int id);
  void ReadKeyNames();
  void DeselectSelected(bool notify);
  void HideDependentGroups();
  void ApplyUndo(const ST_EDITOR_UNDO& record);
  static ST_EDITOR_UNDO RecordOf(CRenderObject3D* object);
  // The box in the list whose owner is the object (null: none).
  DrawableBBox* BoxOf(CRenderObject3D* object) const;
  void OnRightDown(nEvent::NullInfo& info);
  bool GetCursor(float& x, float& y) const;
  bool UnprojectCursor(D3DXVECTOR3& out) const;
  ScriptableRenderObject3D* SelectedObject() const;
  House* TargetHouse(House* target) const;
  // The list of the kind in the house's table (made when missing); false without a house.
  bool HouseList(House* house, const char* key, nScript::Table& list) const;
  // templ copied through "clone" (false: no table came back).
  bool CloneTemplate(const nScript::Table& templ, nScript::Table& out) const;
  // The point in the object's frame (inverse world matrix; false when singular).
  static bool ToLocal(CRenderObject3D* frame, const D3DXVECTOR3& point, D3DXVECTOR3& out);
  // Whether the template combo shows a choice (not empty and not its prompt).
  bool IsChosen(int comboId) const;
  void PlaceInHouse(const D3DXVECTOR3& point, const nScript::Table& templ, House* target, const char* key,
                    void (House::*create)(const nScript::Table&),
                    const std::function<bool(const D3DXVECTOR3&, nScript::Table&)>& build);
  // ForgetObject for the object and everything below it.
  void ForgetHierarchy(CRenderObject3D* object);
  // Whether the cursor lies on the editor window (a press there is the window's).
  bool IsPressOnDialog() const;
  void SetComponent(int part, int axis, float value);

  std::list<DrawableBBox*> m_Boxes;
  std::list<CRenderObject3D*> m_Towns;
  std::list<void*> m_Spare;
  DrawableBBox* m_pSelected = nullptr;
  std::uint8_t m_KeyCodes[EK_COUNT] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  float m_fLastPickX = -10.0f;
  float m_fLastPickY = -10.0f;
  std::vector<std::pair<float, DrawableBBox*>> m_Candidates;
  std::list<ST_EDITOR_UNDO> m_UndoList;
  E_EDITOR_ADD_MODE m_eAddMode = EAM_NONE;
  double m_dLastPressMs = 0.0;
  double m_dClickIntervalMs = 0.0;
  bool m_bClockRunning = false;
  C3DLine* m_pLinkLine = nullptr;
  bool m_bLinking = false;
  bool m_bListening = false;
  std::function<double()> m_Clock;
  std::function<bool(float&, float&)> m_Cursor;
  std::function<void(const std::string&, const nScript::Table&)> m_CreateTown;
  std::function<void(Town*)> m_DeleteTown;

  // The undo depth at the last single click.
  static inline std::size_t s_nUndoDepthAtClick = 0;
};
