// The editor utilities' life, lists, selection, undo and the dialog's setters.
#include "editor/EditorUtils.h"

#include <algorithm>
#include <cmath>
#include <lua.hpp>

#include "core/Input.h"
#include "core/InputEvents.h"
#include "platform/Counter.h"
#include "render/3DLine.h"
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/ScriptableRenderObject3D.h"
#include "script/ConsoleOutput.h"
#include "script/LuaClass.h"
#include "script/LuaGate.h"
#include "script/VM.h"

namespace {

// The dialog's combo box of towns, whose null-data item is its prompt.
constexpr int TOWN_COMBO = EC_TOWN_COMBO;
// The dialog's group of controls that depend on a selection.
constexpr int DEPENDENT_GROUPS = 1;

float& Component(D3DXVECTOR3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

bool ReadEnableEditor() {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return false;
  nScript::VM* vm = nScript::VM::Instance();
  if (vm != nullptr) {
    try {
      vm->DoFile("EditorUtils");
    } catch (const std::exception& error) {
      // Without its script the editor still reads the flag the other scripts set.
      g_pfnConsoleOutput((std::string("EditorUtils: ") + error.what() + "\n").c_str());
    }
  }
  nScript::CLuaGate::GetGlobal(L, "enableEditor");
  const bool enabled = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return enabled;
}

}  // namespace

int EditorUtils::AddModeButton(int mode) {
  static constexpr int kButtons[] = {0, 436, 437, 439, 448, 484, 449, 453, 454, 463};
  return mode >= 1 && mode <= 9 ? kButtons[mode] : 0;
}

const ST_LUA_METHOD<EditorUtils>* EditorUtils::LuaMethods() {
  static const ST_LUA_METHOD<EditorUtils> methods[] = {{nullptr, nullptr}};
  return methods;
}

EditorUtils::EditorUtils() {
  m_bEnabled = ReadEnableEditor();
  if (!m_bEnabled) return;
  SetWorldEditorEnabled(true);
  if (CInput* input = CSingleton<CInput>::m_instance) input->m_bEditorEnabled = true;
  ReadKeyNames();
  RegisterInLua("e");
  g_evRightDown.Subscribe(this, &EditorUtils::OnRightDown);
  m_bListening = true;
  m_Candidates.reserve(20);
  m_eAddMode = EAM_NONE;
  m_dLastPressMs = GetTickCount();
  m_bClockRunning = true;
}

EditorUtils::~EditorUtils() noexcept(false) {
  if (m_bListening) g_evRightDown.RemoveListener(this, &EditorUtils::OnRightDown);
  if (m_instance == this) m_instance = nullptr;
  delete m_pLinkLine;
  m_pLinkLine = nullptr;
}

EditorUtils* EditorUtils::Create() {
  Destroy();
  auto* utilities = new EditorUtils;
  m_instance = utilities;
  utilities->CreateLinkLine();
  return utilities;
}

void EditorUtils::Destroy() {
  EditorUtils* instance = m_instance;
  if (instance == nullptr) return;
  instance->DestroyLinkLine();
  m_instance = nullptr;
  delete instance;
}

void EditorUtils::ReadKeyNames() {
  lua_State* L = nScript::g_pLuaState;
  static constexpr const char* kTopNames[] = {"ToggleDialog", "LookDown"};
  static constexpr const char* kEditorNames[] = {"Move",     "Rotation",         "Scale", "JumpToSelect",
                                                 "AlignToContinent", "axesX", "axesY", "axesZ"};
  // A name that is missing or not a string gives 255, the code no key event carries.
  auto read = [L](int table, const char* name) -> std::uint8_t {
    if (!lua_istable(L, table)) return 255;
    nScript::CLuaGate::GetField(L, table, name);
    std::uint8_t code = 255;
    if (lua_type(L, -1) == LUA_TSTRING) code = CInput::KeyNameToCode(lua_tostring(L, -1));
    lua_pop(L, 1);
    return code;
  };
  nScript::CLuaGate::GetGlobal(L, "Input");
  const int input = lua_gettop(L);
  m_KeyCodes[EK_TOGGLE_DIALOG] = read(input, kTopNames[0]);
  m_KeyCodes[EK_LOOK_DOWN] = read(input, kTopNames[1]);
  if (lua_istable(L, input))
    nScript::CLuaGate::GetField(L, input, "Editor");
  else
    lua_pushnil(L);
  const int editor = lua_gettop(L);
  m_KeyCodes[EK_MOVE] = read(editor, kEditorNames[0]);
  m_KeyCodes[EK_ROTATION] = read(editor, kEditorNames[1]);
  m_KeyCodes[EK_SCALE] = read(editor, kEditorNames[2]);
  m_KeyCodes[EK_JUMP_TO_SELECT] = read(editor, kEditorNames[3]);
  m_KeyCodes[EK_ALIGN_TO_CONTINENT] = read(editor, kEditorNames[4]);
  m_KeyCodes[EK_AXES_X] = read(editor, kEditorNames[5]);
  m_KeyCodes[EK_AXES_Y] = read(editor, kEditorNames[6]);
  m_KeyCodes[EK_AXES_Z] = read(editor, kEditorNames[7]);
  lua_pop(L, 2);
}

void EditorUtils::RegisterInLua(const char* name) {
  if (nScript::g_pLuaState == nullptr) return;
  CLuaClass<EditorUtils>::RegisterObject(name, this);
}

void EditorUtils::Push() { CLuaClass<EditorUtils>::Push(this); }

void EditorUtils::CreateLinkLine() {
  delete m_pLinkLine;
  m_pLinkLine = nullptr;
  // Without a device (or its effects) there is nothing to draw on: linking then runs
  // without its line.
  if (g_pD3DDevice == nullptr || EffectManager::Instance() == nullptr) return;
  m_pLinkLine = new C3DLine(0, 0, 0, 0, 0, 0, 0xFFFFFFFFu);
}

void EditorUtils::DestroyLinkLine() {
  delete m_pLinkLine;
  m_pLinkLine = nullptr;
}

void EditorUtils::Render() {
  if (!m_bEnabled) return;
  if (m_pLinkLine != nullptr) m_pLinkLine->Render();
}

void EditorUtils::AddBox(DrawableBBox* box) { m_Boxes.push_back(box); }

void EditorUtils::RemoveBox(DrawableBBox* box) {
  m_Boxes.remove(box);
  // A box that goes takes its pick state with it.
  std::erase_if(m_Candidates, [box](const auto& candidate) { return candidate.second == box; });
  if (m_pSelected == box) m_pSelected = nullptr;
}

void EditorUtils::AddTown(CRenderObject3D* town) { m_Towns.push_back(town); }
void EditorUtils::RemoveTown(CRenderObject3D* town) { m_Towns.remove(town); }
void EditorUtils::AddSpare(void* item) { m_Spare.push_back(item); }
void EditorUtils::RemoveSpare(void* item) { m_Spare.remove(item); }

void EditorUtils::ForgetObject(CRenderObject3D* object) {
  if (object == nullptr) return;
  std::erase_if(m_UndoList, [object](const ST_EDITOR_UNDO& record) { return record.m_pObject == object; });
  // The records dropped may lie below the depth kept for a double click.
  s_nUndoDepthAtClick = std::min(s_nUndoDepthAtClick, m_UndoList.size());
  std::erase_if(m_Candidates, [object](const auto& candidate) {
    return candidate.second == nullptr || candidate.second->GetOwner() == object;
  });
  if (m_pSelected != nullptr && m_pSelected->GetOwner() == object) m_pSelected = nullptr;
  if (iEditorDialog* dialog = GetEditorDialog()) dialog->ForgetData(object);
}

void EditorUtils::DeselectSelected(bool notify) {
  if (m_pSelected != nullptr) m_pSelected->Deselect(notify);
}

void EditorUtils::HideDependentGroups() {
  if (iEditorDialog* dialog = GetEditorDialog()) dialog->ShowGroups(DEPENDENT_GROUPS, false);
}

DrawableBBox* EditorUtils::BoxOf(CRenderObject3D* object) const {
  if (object == nullptr) return nullptr;
  for (DrawableBBox* box : m_Boxes)
    if (box->GetOwner() == object) return box;
  return nullptr;
}

void EditorUtils::Select(ScriptableRenderObject3D* object) {
  if (m_pSelected != nullptr) {
    m_pSelected->Deselect(true);
    HideDependentGroups();
  }
  m_pSelected = BoxOf(object);
  if (m_pSelected != nullptr) {
    m_pSelected->Select(true);
  } else if (iEditorDialog* dialog = GetEditorDialog()) {
    dialog->SelectByData(TOWN_COMBO, nullptr);
  }
}

ScriptableRenderObject3D* EditorUtils::SelectedObject() const {
  return m_pSelected != nullptr ? dynamic_cast<ScriptableRenderObject3D*>(m_pSelected->GetOwner()) : nullptr;
}

ST_EDITOR_UNDO EditorUtils::RecordOf(CRenderObject3D* object) {
  ST_EDITOR_UNDO record;
  record.m_pObject = object;
  record.m_vPosition = object->m_vPosition;
  record.m_vRotation = object->m_vRotation;
  record.m_vScale = object->m_vScale;
  return record;
}

void EditorUtils::PushUndo(const ST_EDITOR_UNDO& record) {
  if (record.m_pObject == nullptr) return;
  m_UndoList.push_back(record);
  while (m_UndoList.size() > MAX_UNDO) m_UndoList.pop_front();
  s_nUndoDepthAtClick = std::min(s_nUndoDepthAtClick, m_UndoList.size());
}

void EditorUtils::ApplyUndo(const ST_EDITOR_UNDO& record) {
  CRenderObject3D* object = record.m_pObject;
  object->m_vPreviousPosition = object->m_vPosition;
  object->m_vPosition = record.m_vPosition;
  object->m_vRotation = record.m_vRotation;
  object->m_vScale = record.m_vScale;
  object->m_bPositionDirty = true;
  object->m_bRotationDirty = true;
  object->m_bScaleDirty = true;
}

void EditorUtils::Undo() {
  if (m_UndoList.empty()) return;
  const ST_EDITOR_UNDO record = m_UndoList.back();
  m_UndoList.pop_back();
  ApplyUndo(record);
}

// part: 0 position, 1 rotation, 2 scale; axis: 0 x, 1 y (height), 2 z.
void EditorUtils::SetComponent(int part, int axis, float value) {
  CRenderObject3D* object = m_pSelected != nullptr ? m_pSelected->GetOwner() : nullptr;
  if (object == nullptr) return;
  // A typed value that is no number must not reach the matrices.
  if (!std::isfinite(value)) return;
  if (part == 2 && value <= 0.0f) value = DrawableBBox::MIN_SCALE;
  PushUndo(RecordOf(object));
  switch (part) {
    case 0:
      Component(object->m_vPreviousPosition, axis) = Component(object->m_vPosition, axis);
      Component(object->m_vPosition, axis) = value;
      object->m_bPositionDirty = true;
      break;
    case 1:
      Component(object->m_vRotation, axis) = value;
      object->m_bRotationDirty = true;
      break;
    default:
      Component(object->m_vScale, axis) = value;
      object->m_bScaleDirty = true;
      break;
  }
}

void EditorUtils::SetPosX(float value) { SetComponent(0, 0, value); }
void EditorUtils::SetPosY(float value) { SetComponent(0, 1, value); }
void EditorUtils::SetPosZ(float value) { SetComponent(0, 2, value); }
void EditorUtils::SetRotX(float value) { SetComponent(1, 0, value); }
void EditorUtils::SetRotY(float value) { SetComponent(1, 1, value); }
void EditorUtils::SetRotZ(float value) { SetComponent(1, 2, value); }
void EditorUtils::SetScaleX(float value) { SetComponent(2, 0, value); }
void EditorUtils::SetScaleY(float value) { SetComponent(2, 1, value); }
void EditorUtils::SetScaleZ(float value) { SetComponent(2, 2, value); }
