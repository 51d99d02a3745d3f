// The editor utilities' frame: mouse buttons, keys, the click timing, picking with
// cycling, cancel, align to the ground, the camera jump and the pick ray.
#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/GraphicSettings.h"
#include "core/Input.h"
#include "core/UtilityFunctions.h"
#include "editor/EditorUtils.h"
#include "gui/Cursor.h"
#include "render/3DLine.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "render/iHeightMap.h"
#include "world/WorldLevel.h"

namespace {

// These codes index m_KeyState and are compared with the key events. The right-hand keys are the
// left-hand codes plus 128: 29 + 128 = 157 for Ctrl, 56 + 128 = 184 for Alt.
constexpr std::uint8_t KEY_ESC = 1;
constexpr std::uint8_t KEY_BACKSPACE = 14;
constexpr std::uint8_t KEY_Z = 44;
constexpr std::uint8_t KEY_CTRL_LEFT = 29;
constexpr std::uint8_t KEY_CTRL_RIGHT = 157;
constexpr std::uint8_t KEY_ALT_LEFT = 56;
constexpr std::uint8_t KEY_ALT_RIGHT = 184;
constexpr std::uint8_t KEY_DEL = 211;
constexpr std::uint8_t NO_KEY = 255;

constexpr int RADIO_MOVE = EC_RADIO_MOVE;
constexpr int RADIO_ROTATE = EC_RADIO_ROTATE;
constexpr int RADIO_SCALE = EC_RADIO_SCALE;
constexpr int RADIO_AXIS_X = EC_RADIO_AXIS_X;
constexpr int RADIO_AXIS_Y = EC_RADIO_AXIS_HEIGHT;
constexpr int RADIO_AXIS_Z = EC_RADIO_AXIS_DEPTH;
constexpr int TOWN_COMBO = EC_TOWN_COMBO;

// May be null, so the callers here test it before they use it.
CInput* Input() { return CSingleton<CInput>::m_instance; }

}  // namespace

// Bit 0x80 of the key's state byte means down. This is the state the frame ends with; a test tied
// to one key event needs WasKeyHeldAt instead.
bool EditorUtils::IsKeyHeld(std::uint8_t code) const {
  const CInput* input = Input();
  return input != nullptr && (input->m_KeyState[code] & 0x80) != 0;
}

bool EditorUtils::WasKeyHeldAt(std::uint8_t code, std::size_t event) const {
  const CInput* input = Input();
  if (input == nullptr) return false;
  bool held = (input->m_KeyState[code] & 0x80) != 0;
  // Walks back from the frame's newest event to the one just after `event`; before a release the
  // key was down, before a press it was up. With Ctrl down (0), Z down (1), Z up (2), Ctrl up (3)
  // and event 1, the final state is up, i = 3 turns it to held, i = 2 is another key, so the
  // result is held.
  for (std::size_t i = input->m_Keys.GetCount(); i-- > event + 1;)
    if (input->m_Keys[i].key == code) held = input->m_Keys[i].isDown == 0;
  return held;
}

bool EditorUtils::IsRightHeld() const {
  const CInput* input = Input();
  return input != nullptr && input->m_bRightDown;
}

bool EditorUtils::IsMiddleHeld() const {
  const CInput* input = Input();
  return input != nullptr && input->m_bMiddleDown;
}

// An injected source takes the place of the game's cursor entirely, even when it reports false.
// Without either, x and y stay as the caller set them.
bool EditorUtils::GetCursor(float& x, float& y) const {
  if (m_Cursor) return m_Cursor(x, y);
  const CCursor* cursor = CSingleton<CCursor>::m_instance;
  if (cursor == nullptr) return false;
  x = cursor->m_vPosition.x;
  y = cursor->m_vPosition.y;
  return true;
}

// With no dialog or an unknown cursor the answer is false, so the press goes to the world.
bool EditorUtils::IsPressOnDialog() const {
  const iEditorDialog* dialog = GetEditorDialog();
  float x = 0.0f, y = 0.0f;
  if (dialog == nullptr || !GetCursor(x, y)) return false;
  return dialog->IsPointOver(static_cast<int>(x), static_cast<int>(y));
}

// Id 0 means no button, which is what add mode 0 maps to.
void EditorUtils::PressButton(int id) {
  if (id == 0) return;
  if (iEditorDialog* dialog = GetEditorDialog()) dialog->Press(id);
}

// Buttons go first, so that the link test and the keys after them work on the selection and link
// state this frame's presses left behind.
void EditorUtils::Update(float elapsedMs) {
  if (!m_bEnabled) return;
  CUpdateObject::Update(elapsedMs);
  HandleMouseEvents();
  if (m_bLinking && IsMiddleHeld()) UpdateLink();
  HandleKeyEvents();
}

void EditorUtils::HandleMouseEvents() {
  CInput* input = Input();
  if (input == nullptr) return;
  // Events are handled in the order they came; the index goes along because the press time is
  // looked up by it.
  for (std::size_t i = 0; i < input->m_Buttons.GetCount(); ++i) {
    switch (input->m_Buttons[i]) {
      case NInput::BC_LEFT_DOWN:
        // A press on the editor window is the window's.
        if (!IsPressOnDialog()) HandleMouseDown(i);
        break;
      // Unlike the press, the release is not tested against the editor window, so a drag that ends
      // over the dialog is still committed.
      case NInput::BC_LEFT_UP:
        if (IsRightHeld() || m_eAddMode != EAM_NONE) break;
        if (m_pSelected != nullptr) m_pSelected->CommitChange();
        break;
      case NInput::BC_MIDDLE_DOWN:
        if (!IsPressOnDialog()) BeginLink();
        break;
      // Ends the link wherever the cursor is, the dialog included.
      case NInput::BC_MIDDLE_UP:
        EndLink();
        break;
      default:
        break;
    }
  }
}

void EditorUtils::HandleKeyEvents() {
  CInput* input = Input();
  if (input == nullptr) return;
  for (std::size_t i = 0; i < input->m_Keys.GetCount(); ++i) {
    const NInput::ST_KEY_TYPE& key = input->m_Keys[i];
    if (key.isDown != 0) OnKeyDown(key.key, i);
  }
}

// The first match in the chain wins, so a code bound to two actions runs only the earlier one.
// Most configured keys come before the fixed ones, but the jump key comes last: bound to Z it
// still jumps, except with Ctrl held, when Z undoes.
void EditorUtils::OnKeyDown(std::uint8_t code, std::size_t event) {
  // 255 is what an unknown key name gave: it stands for no key.
  if (code == NO_KEY || code == 0) return;
  auto is = [this, code](E_KEY key) { return m_KeyCodes[key] == code; };
  iEditorDialog* dialog = GetEditorDialog();
  if (is(EK_TOGGLE_DIALOG)) {
    if (dialog != nullptr) dialog->SetMinimized(!dialog->IsMinimized());
  } else if (is(EK_LOOK_DOWN)) {
    if (CCamera* camera = CSingleton<CCamera>::m_instance) {
      // Stops a tenth of a degree short of the vertical, where a look-at view with a vertical up
      // vector is undefined.
      camera->GetRotation()->x = -89.9f;
      camera->m_bOrbitChanged = true;
    }
  } else if (is(EK_MOVE)) {
    PressButton(RADIO_MOVE);
  } else if (is(EK_ROTATION)) {
    PressButton(RADIO_ROTATE);
  } else if (is(EK_SCALE)) {
    PressButton(RADIO_SCALE);
  } else if (is(EK_AXES_X)) {
    PressButton(RADIO_AXIS_X);
  } else if (is(EK_AXES_Y)) {
    PressButton(RADIO_AXIS_Y);
  } else if (is(EK_AXES_Z)) {
    PressButton(RADIO_AXIS_Z);
  } else if (code == KEY_ESC) {
    // In an add mode Escape presses that mode's own dialog button, which leaves the mode, so the
    // dialog and the mode stay in step.
    if (m_eAddMode == EAM_NONE)
      Cancel();
    else
      PressButton(AddModeButton(m_eAddMode));
  } else if (is(EK_ALIGN_TO_CONTINENT)) {
    AlignSelectedToGround();
  } else if ((code == KEY_BACKSPACE && (WasKeyHeldAt(KEY_ALT_LEFT, event) || WasKeyHeldAt(KEY_ALT_RIGHT, event))) ||
             (code == KEY_Z && (WasKeyHeldAt(KEY_CTRL_LEFT, event) || WasKeyHeldAt(KEY_CTRL_RIGHT, event)))) {
    Undo();
  } else if (code == KEY_DEL) {
    if (m_pSelected != nullptr) DeleteSelected();
  } else if (is(EK_JUMP_TO_SELECT)) {
    JumpToSelect();
  }
}

void EditorUtils::OnRightDown(nEvent::NullInfo& /*info*/) { Cancel(); }

void EditorUtils::HandleMouseDown(std::size_t event) {
  const CInput* input = Input();
  double now = 0.0;
  if (m_Clock)
    now = m_Clock();
  else if (input != nullptr)
    now = input->GetButtonTime(event);
  m_dClickIntervalMs = now - m_dLastPressMs;
  // Stored for double clicks too, so each press is measured against the one just before it.
  // Presses at 1000, 1150 and 1300 ms make a single click and then two double clicks, which is
  // what lets PickAtCursor cycle; a gap of exactly 200 ms is a single click again.
  m_dLastPressMs = now;
  // A clock that went back (a new time source) makes no double click.
  const bool doubleClick = m_dClickIntervalMs >= 0.0 && m_dClickIntervalMs < DOUBLE_CLICK_MS;
  if (doubleClick) {
    // Takes back what the first click did (a drag): the records pushed since, newest
    // first. Records dropped meanwhile leave fewer to take back.
    const std::size_t depth = std::min(s_nUndoDepthAtClick, m_UndoList.size());
    while (m_UndoList.size() > depth) Undo();
  } else {
    // Only a single click moves this mark, so a whole run of double clicks goes back to the depth
    // before the first press.
    s_nUndoDepthAtClick = m_UndoList.size();
  }
  // Tested after the timing above, so a press with the right button held still counts as the first
  // half of a double click.
  if (IsRightHeld()) return;
  // The copy is made before the drag or the placing below, which then work with whatever selection
  // it leaves.
  if (m_pSelected != nullptr && (IsKeyHeld(KEY_CTRL_LEFT) || IsKeyHeld(KEY_CTRL_RIGHT))) CloneSelected(nullptr);
  if (m_eAddMode == EAM_NONE) {
    if (!doubleClick) {
      if (m_pSelected != nullptr) m_pSelected->BeginDrag();
    } else {
      PickAtCursor();
    }
    return;
  }
  CWorldLevel* level = CWorldLevel::GetCurrent();
  D3DXVECTOR3 point(0, 0, 0);
  // A click that misses the continent places nothing and leaves the add mode on.
  if (level == nullptr || !level->PickContinentPoint(point)) return;
  // Kept in a local so that the button pressed below belongs to the mode that placed, even if
  // placing changes the member.
  const int mode = m_eAddMode;
  PlaceByMode(mode, point);
  PressButton(AddModeButton(mode));
}

// Candidates are kept largest first and taken from the back. Squared diagonals 9, 4 and 25 sort to
// 25, 9, 4: the first double click selects 4, the next ones on the same pixel 9 and 25. The list
// is then empty, so another double click collects the boxes again and restarts at 4. Any cursor
// movement also starts afresh.
void EditorUtils::PickAtCursor() {
  float x = 0.0f, y = 0.0f;
  if (!GetCursor(x, y)) return;
  if (x != m_fLastPickX || y != m_fLastPickY || m_Candidates.empty()) {
    DeselectSelected(true);
    HideDependentGroups();
    if (m_Candidates.empty())
      m_pSelected = nullptr;
    else
      m_Candidates.clear();
    m_fLastPickX = x;
    m_fLastPickY = y;
    const D3DXVECTOR3 cursor(x, y, 0.0f);
    for (DrawableBBox* box : m_Boxes)
      if (box->HitTestRay(cursor)) m_Candidates.emplace_back(0.0f, box);
    if (m_Candidates.empty()) {
      m_pSelected = nullptr;
    } else {
      // Squared lengths sort the same way as lengths, so no root is needed. Among equal sizes the
      // stable sort keeps the order of m_Boxes, and the later box is picked first.
      for (auto& candidate : m_Candidates) candidate.first = candidate.second->GetDiagonalSq();
      std::stable_sort(m_Candidates.begin(), m_Candidates.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
      m_pSelected = m_Candidates.back().second;
      m_Candidates.pop_back();
    }
  } else {
    DeselectSelected(true);
    m_pSelected = m_Candidates.back().second;
    m_Candidates.pop_back();
  }
  if (m_pSelected != nullptr) {
    m_pSelected->Select(true);
  } else if (iEditorDialog* dialog = GetEditorDialog()) {
    dialog->SelectByData(TOWN_COMBO, nullptr);
  }
}

void EditorUtils::Cancel() {
  if (m_pSelected != nullptr) m_pSelected->RevertDrag();
  if (m_bLinking) {
    // Six zeros shrink the line to a single point, so nothing of it is left to see.
    if (m_pLinkLine != nullptr) m_pLinkLine->SetPoints(0, 0, 0, 0, 0, 0);
    if (!m_Candidates.empty()) m_Candidates.back().second->Deselect(false);
    m_bLinking = false;
  }
}

bool EditorUtils::HasSomethingToCancel() const {
  return m_eAddMode != EAM_NONE || m_bLinking || (m_pSelected != nullptr && m_pSelected->IsDragging());
}

void EditorUtils::AlignSelectedToGround() {
  if (m_pSelected == nullptr || m_pSelected->GetType() != DrawableBBox::EOT_OBJECT) return;
  CRenderObject3D* object = m_pSelected->GetOwner();
  if (object == nullptr) return;
  // Recorded before anything changes, since the record has to hold the old transform.
  PushUndo(RecordOf(object));
  D3DXMATRIX world;
  object->GetWorldMatrix(world);
  const D3DXVECTOR3 position(world._41, world._42, world._43);
  // Adds up the yaw of object, house and town in degrees: 30 + 90 + 180 gives 300. The sum is the
  // world yaw as long as the parents turn about the y axis only.
  float yaw = object->m_vRotation.y;
  if (CRenderObject3D* house = object->GetParent()) {
    yaw += house->m_vRotation.y;
    if (CRenderObject3D* town = house->GetParent()) yaw += town->m_vRotation.y;
  }
  D3DXMATRIX rotation, translation, transform;
  D3DXMatrixRotationY(&rotation, yaw * 0.017453292f);
  D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
  // Row vectors: the rotation applies first, then the translation, so the object turns about its
  // own origin.
  D3DXMatrixMultiply(&transform, &rotation, &translation);
  D3DXVECTOR3 corners[4];
  const D3DXVECTOR3* worldCorners = m_pSelected->GetWorldCorners();
  // The corners are made relative to the object's position, which is passed separately and is also
  // in the transform.
  for (int i = 0; i < 4; ++i) corners[i] = worldCorners[i] - position;
  float pitch = 0.0f, roll = 0.0f, height = 0.0f;
  AlignToTerrain(corners, position, transform, &pitch, &roll, &height);
  // A pitch or roll that is not finite must not reach the object, where it would spoil its matrix.
  if (!std::isfinite(pitch) || !std::isfinite(roll)) return;
  object->m_vRotation.x = pitch;
  object->m_vRotation.z = roll;
  object->m_bRotationDirty = true;
  object->m_vPreviousPosition.y = object->m_vPosition.y;
  // Zero is a height in the parent's frame, not in the world; the old value is kept in
  // m_vPreviousPosition first.
  object->m_vPosition.y = 0.0f;
  object->m_bPositionDirty = true;
}

// Works in two steps: an orbit around the selection finds the eye point, then that eye becomes the
// target of an orbit with distance 0. The camera so stands at the viewpoint and turns on the spot
// instead of circling the object.
void EditorUtils::JumpToSelect() {
  CCamera* camera = CSingleton<CCamera>::m_instance;
  if (m_pSelected == nullptr || camera == nullptr) return;
  const D3DXVECTOR3* corners = m_pSelected->GetWorldCorners();
  D3DXVECTOR3 target((corners[0].x + corners[3].x) * 0.5f, 0.0f, (corners[0].z + corners[3].z) * 0.5f);
  // The world map's camera keeps its target's height above the ground and adds the ground
  // itself: the target then sits on the ground at 0, and the eye that becomes the target
  // loses the ground under it, or both would stand twice the ground's height up.
  const bool aboveGround = camera->m_bNeedTgHeight;
  if (!aboveGround) {
    const float ground = iHeightMap::GetTerrainHeight(target.x, target.z);
    target.y = ground == iHeightMap::OUTSIDE ? 0.0f : ground;
  }
  // Twice the box's diagonal: a squared diagonal of 100 gives a distance of 20. The max keeps a
  // negative value out of the root.
  const float distance = 2.0f * std::sqrt(std::max(0.0f, m_pSelected->GetDiagonalSq()));
  camera->SetOrbit(target, D3DXVECTOR3(-45.0f, 0.0f, 0.0f), distance);
  // The eye read next is only valid once the camera has worked out the new orbit.
  camera->UpdateNow();
  D3DXVECTOR3 eye = camera->m_vPosition;
  if (aboveGround) eye.y -= iHeightMap::GetTerrainHeight(eye.x, eye.z);
  camera->SetOrbit(eye, *camera->GetRotation(), 0.0f);
}

// When the camera, cursor, screen size or matrices are unusable, the result stays the default ray
// from the world origin along +z.
void EditorUtils::GetMouseRay(D3DXVECTOR3& origin, D3DXVECTOR3& direction) const {
  origin = D3DXVECTOR3(0, 0, 0);
  direction = D3DXVECTOR3(0, 0, 1);
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  float x = 0.0f, y = 0.0f;
  const float width = static_cast<float>(g_nScreenWidth);
  const float height = static_cast<float>(g_nScreenHeight);
  if (camera == nullptr || !GetCursor(x, y) || width <= 0.0f || height <= 0.0f) return;
  const D3DXMATRIX& projection = camera->GetProjection();
  if (projection._11 == 0.0f || projection._22 == 0.0f) return;
  // Turns pixels into the range -1 to 1 and undoes the projection's scale at depth 1. On an 800 x
  // 600 screen the pixel (600, 150) gives 0.5 and 0.5 before the divisions; y is negated because
  // pixels count downwards.
  const D3DXVECTOR3 view((2.0f * x / width - 1.0f) / projection._11,
                         -(2.0f * y / height - 1.0f) / projection._22, 1.0f);
  D3DXMATRIX inverse;
  if (D3DXMatrixInverse(&inverse, nullptr, &camera->GetView()) == nullptr) return;
  // Only the rotation rows are applied, because a direction must not be moved; the fourth row of
  // the inverse view is the camera's position and becomes the origin.
  direction = D3DXVECTOR3(view.x * inverse._11 + view.y * inverse._21 + view.z * inverse._31,
                          view.x * inverse._12 + view.y * inverse._22 + view.z * inverse._32,
                          view.x * inverse._13 + view.y * inverse._23 + view.z * inverse._33);
  origin = D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
}

bool EditorUtils::UnprojectCursor(D3DXVECTOR3& out) const {
  // The cursor on the near plane: the ray's origin plus its direction, which reaches the
  // view-space depth 1; the near plane lies at the camera's near distance.
  D3DXVECTOR3 origin, direction;
  GetMouseRay(origin, direction);
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  // The direction covers one unit of depth, so scaling it by the near distance ends on the near
  // plane; without a positive near distance, depth 1 is used.
  const float nearZ = camera != nullptr && camera->m_fZNear > 0.0f ? camera->m_fZNear : 1.0f;
  out = origin + direction * nearZ;
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}
