// What the editor window's controls do (the kit's event callback and the program's own
// calls with event 0).
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "editor/AnimItemText.h"
#include "editor/EditorArmy.h"
#include "editor/EditorDialog.h"
#include "editor/EditorTree.h"
#include "editor/EditorUtils.h"
#include "gui/DXUTWideText.h"
#include "mesh/ParticleSystem.h"
#include "platform/TextEncoding.h"
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "world/GizmoContourObject.h"
#include "world/Npc.h"
#include "world/TownAnims.h"

namespace {

// The kinds of selected objects the panels act on (the selection box's type).
constexpr int SEL_OBJECT = DrawableBBox::EOT_OBJECT;
// Kinds passed to SelectedOf must not be negative, since it reads a negative kind as any.
constexpr int SEL_TREE = DrawableBBox::EOT_TREE;
constexpr int SEL_SKM = DrawableBBox::EOT_SKM;
constexpr int SEL_PARTICLES = DrawableBBox::EOT_PARTICLES;
constexpr int SEL_ARMY = DrawableBBox::EOT_ARMY;

using Setter = void (EditorUtils::*)(float);

// Pairs an edit box with the one-float setter that its number goes to. OnEditEntered searches
// these pairs, so a new box of this sort needs only a row and no code. The "+ 1" and "+ 2" rows
// count on the ids of a row's boxes being consecutive, in the order x, height, z; the tree's boxes
// have names of their own instead.
struct ST_EDIT_SETTER {
  int m_nId;
  Setter m_pSetter;
};

// The edit boxes that change one component of the selected object.
constexpr ST_EDIT_SETTER EDIT_SETTERS[] = {
    {EC_TOWN_POSITION_X, &EditorUtils::SetPosX}, {EC_HOUSE_POSITION_X, &EditorUtils::SetPosX},
    {EC_OBJECT_POSITION_X, &EditorUtils::SetPosX}, {EC_PSP_POSITION_X, &EditorUtils::SetPosX},
    {EC_TREE_POSITION_X, &EditorUtils::SetPosX}, {EC_NPC_POSITION_X, &EditorUtils::SetPosX},
    {EC_SKM_POSITION_X, &EditorUtils::SetPosX}, {EC_ARMY_X, &EditorUtils::SetPosX},
    {EC_SAO_POSITION_X, &EditorUtils::SetPosX}, {EC_TOWN_POSITION_X + 1, &EditorUtils::SetPosY},
    {EC_HOUSE_POSITION_X + 1, &EditorUtils::SetPosY}, {EC_OBJECT_POSITION_X + 1, &EditorUtils::SetPosY},
    {EC_PSP_POSITION_X + 1, &EditorUtils::SetPosY}, {EC_TREE_POSITION_HEIGHT, &EditorUtils::SetPosY},
    {EC_NPC_POSITION_X + 1, &EditorUtils::SetPosY}, {EC_SKM_POSITION_X + 1, &EditorUtils::SetPosY},
    {EC_SAO_POSITION_X + 1, &EditorUtils::SetPosY}, {EC_TOWN_POSITION_X + 2, &EditorUtils::SetPosZ},
    {EC_HOUSE_POSITION_X + 2, &EditorUtils::SetPosZ}, {EC_OBJECT_POSITION_X + 2, &EditorUtils::SetPosZ},
    {EC_PSP_POSITION_X + 2, &EditorUtils::SetPosZ}, {EC_TREE_POSITION_Z, &EditorUtils::SetPosZ},
    {EC_NPC_POSITION_X + 2, &EditorUtils::SetPosZ}, {EC_SKM_POSITION_X + 2, &EditorUtils::SetPosZ},
    {EC_ARMY_Z, &EditorUtils::SetPosZ}, {EC_SAO_POSITION_X + 2, &EditorUtils::SetPosZ},
    {EC_OBJECT_ROTATION_X, &EditorUtils::SetRotX}, {EC_TOWN_TURN, &EditorUtils::SetRotY},
    {EC_HOUSE_TURN, &EditorUtils::SetRotY}, {EC_OBJECT_ROTATION_X + 1, &EditorUtils::SetRotY},
    {EC_TREE_TURN, &EditorUtils::SetRotY}, {EC_NPC_TURN, &EditorUtils::SetRotY},
    {EC_SKM_TURN, &EditorUtils::SetRotY}, {EC_SAO_TURN, &EditorUtils::SetRotY},
    {EC_OBJECT_ROTATION_X + 2, &EditorUtils::SetRotZ}, {EC_TOWN_SCALE, &EditorUtils::SetScaleX},
    {EC_HOUSE_SCALE, &EditorUtils::SetScaleX}, {EC_OBJECT_SCALE_X, &EditorUtils::SetScaleX},
    {EC_OBJECT_SCALE_X + 1, &EditorUtils::SetScaleY}, {EC_OBJECT_SCALE_X + 2, &EditorUtils::SetScaleZ},
};

// The Add buttons and the add mode each stands for.
struct ST_ADD_BUTTON {
  // The control id as it stands in the control table, and unique here, because the first match
  // wins.
  int m_nId;
  int m_nMode;
};
// An id in this list is handled before the switch in OnGUIEvent, so it can't have a case there.
// Button 452 is also captioned "Add" but is absent on purpose: it adds a line to the animation
// list and arms no mode.
constexpr ST_ADD_BUTTON ADD_BUTTONS[] = {{436, EAM_TOWN}, {437, EAM_HOUSE}, {439, EAM_OBJECT},
                                         {448, EAM_NPC},  {484, EAM_SAO},   {449, EAM_TREE},
                                         {453, EAM_SKM},  {454, EAM_PSP},   {463, EAM_ARMY}};

// For literals in this file, which are UTF-8, while the controls' text is Windows-1251. Comparing
// with GetText needs both sides in the same encoding.
std::string Text(const char* utf8) { return Cp1251FromUtf8(utf8); }

// A typed number: optional spaces, an optional sign, a decimal number (point only, whatever
// the locale), optional spaces. Anything else, or a value that is not finite, is refused.
bool ParseNumber(const std::string& text, float& value) {
  // For " +1.5 " begin is 1 and end is 5; the plus moves begin to 2, and from_chars then has to
  // read "1.5" right up to end. The caller's value is written only on success.
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return false;
  const std::size_t end = text.find_last_not_of(" \t") + 1;
  // from_chars takes a leading minus but not a plus, so the plus is stepped over here.
  if (text[begin] == '+') ++begin;
  // Catches a plus with nothing after it.
  if (begin >= end) return false;
  double parsed = 0.0;
  const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, parsed);
  // Stopping early means there was something after the number: "1,5" stops at the comma and is
  // refused rather than read as 1.
  if (error != std::errc() || stop != text.data() + end) return false;
  // from_chars also accepts "inf" and "nan", which the first test refuses. The limit lies just
  // under the largest float, about 3.4e38, so the cast below stays in range.
  if (!std::isfinite(parsed) || std::fabs(parsed) > 3.0e38) return false;
  value = static_cast<float>(parsed);
  return true;
}

// The name before its last '.', or the whole name without one.
std::string WithoutExtension(const std::string& name) {
  // "Objects01.ef" gives "Objects01", and only the last dot counts, so "a.b.c" gives "a.b". A name
  // without a dot, such as "nil", passes through whole.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The selected box's owner when the selection is of that kind (any kind for -1).
template <class T>
T* SelectedOf(int kind) {
  // Null stands for every way of having no fitting object: no editor, nothing selected, another
  // kind, or an owner that is not a T. Callers therefore need only one test.
  EditorUtils* utils = EditorUtils::Instance();
  if (utils == nullptr) return nullptr;
  DrawableBBox* box = utils->GetSelected();
  if (box == nullptr || (kind >= 0 && box->GetType() != kind)) return nullptr;
  return dynamic_cast<T*>(box->GetOwner());
}

}  // namespace

// The prompts are also markers: handlers compare a combo's text with them to tell that nothing has
// been chosen. Lists must be filled with the text returned here, or those comparisons stop
// matching.
std::string EditorDialog::Prompt(E_PROMPT prompt) {
  // By E_PROMPT, in its order.
  static constexpr const char* kPrompts[] = {
      "Выберите город", "Выберите дом",    "Выберите группу",          "Выберите NPC",
      "Выберите SAO",   "Выберите дерево", "Выберите объект анимации", "Выберите анимацию"};
  // The cast turns a negative value into a very large index, so the one comparison below covers
  // both ends of the range.
  const auto index = static_cast<std::size_t>(prompt);
  return index < std::size(kPrompts) ? Text(kPrompts[index]) : std::string();
}

// The kit passes back the pointer it was registered with. It must have been an EditorDialog
// pointer when it became void*, because the cast back is unchecked.
void EditorDialog::OnKitEvent(unsigned event, int id, CDXUTControl* /*control*/, void* user) {
  if (user != nullptr) static_cast<EditorDialog*>(user)->OnGUIEvent(event, id);
}

// Sorts an event by its control in a fixed order: edit boxes, then Add buttons, then the switch.
// The event code matters only for edit boxes; the other controls act on whatever event arrives,
// which is what lets the program call this with 0.
void EditorDialog::OnGUIEvent(unsigned event, int id) {
  if (Edit(id) != nullptr) {
    // Edit boxes act on Enter only: typing and leaving a box changes nothing.
    if (event == EVENT_EDITBOX_STRING) OnEditEntered(id);
    return;
  }
  for (const ST_ADD_BUTTON& button : ADD_BUTTONS) {
    if (button.m_nId == id) {
      OnAddButton(id, button.m_nMode);
      return;
    }
  }
  EditorUtils* utils = EditorUtils::Instance();
  switch (id) {
    case EC_RADIO_MOVE:
    case EC_RADIO_ROTATE:
    case EC_RADIO_SCALE:
    case EC_RADIO_WORLD:
    case EC_RADIO_LOCAL:
    case EC_RADIO_AXIS_X:
    case EC_RADIO_AXIS_HEIGHT:
    case EC_RADIO_AXIS_DEPTH:
      OnGizmoRadio(id);
      break;
    case EC_TOWN_COMBO:
    case EC_ARMY_COMBO:
    case EC_HOUSE_COMBO: {
      // The data is a void*, so it is first cast to CRenderObject3D and only then checked for the
      // scriptable type. A prompt with null data gives null and takes the else branch.
      auto* object = dynamic_cast<ScriptableRenderObject3D*>(static_cast<CRenderObject3D*>(GetSelectedData(id)));
      if (object != nullptr) {
        if (utils != nullptr) utils->Select(object);
      } else {
        // Without an object the house combo uses group 3, and the town and army combos use group
        // 1.
        ShowGroups(id == EC_HOUSE_COMBO ? 3 : 1, false);
      }
      break;
    }
    case EC_GROUP_COMBO:
      OnGroupChosen();
      break;
    case EC_OBJECT_MODEL_COMBO:
      OnModelChosen();
      break;
    case EC_GIZMO_MODEL_COMBO:
      // "nil" is the entry OnModelChosen puts first for having no gizmo model; any other choice
      // shows the gizmo's own controls.
      ShowGroups(6, GetText(EC_GIZMO_MODEL_COMBO) != "nil");
      break;
    case EC_GIZMO_REFLECT_CHECK:
      if (auto* object = SelectedOf<GizmoContourObject>(SEL_OBJECT))
        object->SetReflected(IsChecked(EC_GIZMO_REFLECT_CHECK));
      break;
    case EC_OBJECT_RANGE_COMBO:
    case EC_GIZMO_RANGE_COMBO:
      OnRangeChosen(id);
      break;
    // The object panel's Update button. The models and effects chosen in the combos are read and
    // loaded here, not when they are picked.
    case 460:
      OnObjectUpdate();
      break;
    case EC_NPC_COMBO:
      // Picking a creature puts its effect combo on the usual effect, from which another can then
      // be chosen.
      SelectByText(EC_NPC_EFFECT_COMBO, "Creature.ef");
      break;
    case EC_SAO_COMBO:
      SelectByText(EC_SAO_EFFECT_COMBO, "Creature.ef");
      break;
    case EC_NPC_EFFECT_COMBO:
    case EC_SAO_EFFECT_COMBO:
      OnObjectEffect(id);
      break;
    case 456:
      // 456 is the Update button of the particle panel: the selected system is loaded again from
      // the chosen file name.
      if (auto* particles = SelectedOf<NParticleSystem::CParticleSystem>(SEL_PARTICLES)) {
        particles->LoadFromFile(GetText(EC_PSP_COMBO));
      }
      break;
    case 457:
      // 457 is the tree panel's Update button and changes the selected tree's kind in place.
      if (auto* tree = SelectedOf<EditorTree>(SEL_TREE)) tree->SetTreeName(GetText(EC_TREE_COMBO));
      break;
    case EC_SKM_UNIT_COMBO:
      OnAnimModelChosen();
      break;
    case EC_SKM_CLIP_LIST:
      OnAnimItemChosen();
      break;
    case 452:
      OnAnimAdd();
      break;
    case 458:
      OnAnimReplace();
      break;
    case 459:
      OnAnimStore();
      break;
    case 444:
      FillObjectLists();
      break;
    default:
      break;
  }
}

// Applies a typed number to the selection. Text that ParseNumber refuses changes nothing. The two
// boxes whose numbers don't go through an EditorUtils setter are handled first, and an id found
// nowhere is ignored, as with the weight box 417, which is read when a clip is added or replaced.
void EditorDialog::OnEditEntered(int id) {
  float value = 0.0f;
  if (!ParseNumber(GetText(id), value)) return;
  if (id == EC_PSP_DISTANCE) {
    if (auto* particles = SelectedOf<NParticleSystem::CParticleSystem>(SEL_PARTICLES)) {
      // The box holds a plain distance and the setter wants its square: 50 is passed on as 2500.
      particles->SetUpdateDistanceSq(value * value);
    }
    return;
  }
  if (id == EC_ARMY_RADIUS) {
    if (auto* army = SelectedOf<EditorArmy>(SEL_ARMY)) army->SetRadius(value);
    return;
  }
  EditorUtils* utils = EditorUtils::Instance();
  if (utils == nullptr) return;
  for (const ST_EDIT_SETTER& setter : EDIT_SETTERS) {
    if (setter.m_nId == id) {
      (utils->*setter.m_pSetter)(value);
      return;
    }
  }
}

// Each gizmo mode remembers its own frame and axis. Choosing a mode checks the two radio buttons
// stored for it, while choosing a frame or axis stores it for the current mode only.
void EditorDialog::OnGizmoRadio(int id) {
  if (id >= EC_RADIO_MOVE && id <= EC_RADIO_SCALE) {
    // The mode is an index into both arrays, 0 for Move, so the ids of the three mode buttons must
    // be consecutive.
    s_nGizmoMode = id - EC_RADIO_MOVE;
    SetChecked(s_FrameRadio[s_nGizmoMode], true);
    SetChecked(s_AxisRadio[s_nGizmoMode], true);
  } else if (id == EC_RADIO_WORLD || id == EC_RADIO_LOCAL) {
    s_FrameRadio[s_nGizmoMode] = id;
  } else {
    // What is left is an axis button, since OnGUIEvent passes only the mode, frame and axis ids.
    s_AxisRadio[s_nGizmoMode] = id;
  }
}

// Works as a toggle. The first press arms the mode and shows "Click"; pressing again while that
// mode is still set goes back to "Add" and EAM_NONE.
void EditorDialog::OnAddButton(int id, int mode) {
  EditorUtils* utils = EditorUtils::Instance();
  CDXUTButton* button = GetButton(id);
  if (utils == nullptr || button == nullptr) return;
  // Read before SetAddMode changes it, since the caption, the colour and the new mode all depend
  // on the old one.
  const bool disarm = utils->GetAddMode() == mode;
  button->SetText(disarm ? "Add" : "Click");
  if (CDXUTElement* element = button->GetElement(0)) {
    element->m_FontColor.Init(disarm ? IDLE_BUTTON_COLOUR : ARMED_BUTTON_COLOUR, 0xC8808080u, 0u);
  }
  utils->SetAddMode(disarm ? EAM_NONE : mode);
}

// Five group names open a panel of their own, the prompt closes the object panel, and any other
// text is taken as a folder of object files.
void EditorDialog::OnGroupChosen() {
  const std::string group = GetText(EC_GROUP_COMBO);
  if (group == Prompt(EP_GROUP)) {
    ShowPanel(5, false);
  } else if (group == "NPC") {
    ShowPanel(9, true);
    FillFromGlobalKeys(EC_NPC_COMBO, Prompt(EP_NPC), "NPC");
  } else if (group == "SAO") {
    ShowPanel(11, true);
    FillFromGlobalKeys(EC_SAO_COMBO, Prompt(EP_SAO), "SAO");
  } else if (group == "TREES") {
    ShowPanel(8, true);
    // The prompt goes first, so the list opens with an entry that is no real kind of tree.
    std::vector<std::string> items{Prompt(EP_TREE)};
    for (std::string& kind : TreeKinds()) items.push_back(std::move(kind));
    FillComboBox(EC_TREE_COMBO, items);
  } else if (group == "SKMS") {
    ShowPanel(10, true);
    // Clips listed for an earlier choice must not be stored on another object.
    RemoveAllItems(EC_SKM_CLIP_LIST);
    FillFromGlobalKeys(EC_SKM_UNIT_COMBO, Prompt(EP_ANIM_MODEL), "Unit");
  } else if (group == "PSPS") {
    ShowPanel(7, true);
  } else {
    ShowPanel(5, true);
    CDXUTComboBox* models = Combo(EC_OBJECT_MODEL_COMBO);
    models->RemoveAllItems();
    const auto folder = m_ObjectFiles.find(group);
    if (folder != m_ObjectFiles.end()) {
      for (const std::string& name : folder->second) {
        // Files with "Gizmo" in their name are left out here and offered in the second combo by
        // OnModelChosen.
        if (name.find("Gizmo") == std::string::npos) models->AddItem(name, nullptr);
      }
    }
    if (models->GetNumItems() > 0) {
      // Runs OnModelChosen through the normal path, so the gizmo and effect combos match the
      // refilled model list.
      OnGUIEvent(0, EC_OBJECT_MODEL_COMBO);
    } else {
      // An unknown folder, or one with only gizmo files, has no model to offer, so the panel
      // closes and the group returns to its prompt.
      ShowPanel(5, false);
      SelectByText(EC_GROUP_COMBO, Prompt(EP_GROUP));
    }
  }
}

// Looks in the same folder for the model's gizmo partner, whose name has "Gizmo" before the
// extension: "Stone.x" goes with "StoneGizmo.x", and "Stone" with "StoneGizmo".
void EditorDialog::OnModelChosen() {
  const std::string model = GetText(EC_OBJECT_MODEL_COMBO);
  const std::size_t dot = model.rfind('.');
  const std::string gizmo =
      dot == std::string::npos ? model + "Gizmo" : model.substr(0, dot) + "Gizmo" + model.substr(dot);

  // An empty list that outlives the call, so files can be a reference in both cases and nothing is
  // copied.
  static const std::vector<std::string> none;
  const auto folder = m_ObjectFiles.find(GetText(EC_GROUP_COMBO));
  const std::vector<std::string>& files = folder != m_ObjectFiles.end() ? folder->second : none;
  CDXUTComboBox* gizmos = Combo(EC_GIZMO_MODEL_COMBO);
  gizmos->RemoveAllItems();
  // Must be first, because the branch without a partner selects index 0 to mean no gizmo.
  gizmos->AddItem(std::string("nil"), nullptr);
  bool found = false;
  for (const std::string& name : files) {
    if (name.find("Gizmo") == std::string::npos) continue;
    gizmos->AddItem(name, nullptr);
    found = found || name == gizmo;
  }
  SelectByText(EC_OBJECT_EFFECT_COMBO, "Objects01.ef");
  if (found) {
    SelectByText(EC_GIZMO_EFFECT_COMBO, "Objects01.ef");
    SelectByText(EC_GIZMO_MODEL_COMBO, gizmo);
    ShowGroups(6, true);
  } else {
    SelectByIndex(EC_GIZMO_MODEL_COMBO, 0);
    ShowGroups(6, false);
  }
}

void EditorDialog::OnRangeChosen(int comboId) {
  auto* object = SelectedOf<GizmoContourObject>(SEL_OBJECT);
  if (object == nullptr) return;
  if (comboId == EC_OBJECT_RANGE_COMBO) {
    object->SetViewRange(GetText(EC_OBJECT_RANGE_COMBO));
  } else {
    object->SetLodRange(GetText(EC_GIZMO_RANGE_COMBO));
  }
  // The panel shows the object's new values.
  if (EditorUtils* utils = EditorUtils::Instance()) utils->Select(object);
}

// Names go to LoadModels without their extensions; "nil" has none and is passed on as it is.
void EditorDialog::OnObjectUpdate() {
  auto* object = SelectedOf<GizmoContourObject>(SEL_OBJECT);
  if (object == nullptr) return;
  object->LoadModels(WithoutExtension(GetText(EC_OBJECT_MODEL_COMBO)),
                     WithoutExtension(GetText(EC_OBJECT_EFFECT_COMBO)),
                     WithoutExtension(GetText(EC_GIZMO_MODEL_COMBO)),
                     WithoutExtension(GetText(EC_GIZMO_EFFECT_COMBO)));
  // The models' box is made again: the new box becomes the selection when the old one
  // went with the old models.
  EditorUtils* utils = EditorUtils::Instance();
  if (utils != nullptr && utils->GetSelected() == nullptr) utils->Select(object);
}

void EditorDialog::OnObjectEffect(int comboId) {
  // Any kind is accepted, since the NPC and SAO combos share this handler.
  CRenderObject3D* object = SelectedOf<CRenderObject3D>(-1);
  if (object == nullptr) return;
  const std::string name = WithoutExtension(GetText(comboId));
  if (name.empty()) return;
  // CNpc is tried first because its LoadEffect is called with the name alone; other objects take a
  // second argument.
  if (auto* npc = dynamic_cast<CNpc*>(object)) {
    npc->LoadEffect(name);
  } else {
    object->LoadEffect(name, true);
  }
}

// Both lists are cleared before the prompt is tested, so going back to the prompt leaves them
// empty. OnAnimAdd relies on an empty 451 to mean that no model is chosen.
void EditorDialog::OnAnimModelChosen() {
  RemoveAllItems(451);
  RemoveAllItems(EC_SKM_CLIP_LIST);
  const std::string model = GetText(EC_SKM_UNIT_COMBO);
  if (model == Prompt(EP_ANIM_MODEL)) return;
  std::vector<std::string> items{Prompt(EP_ANIMATION)};
  for (std::string& name : AnimationNames(model)) items.push_back(std::move(name));
  FillComboBox(451, items);
  // A new model starts with weight 1 in the weight box.
  SetText(417, "1");
}

void EditorDialog::OnAnimItemChosen() {
  CDXUTListBox* list = List(EC_SKM_CLIP_LIST);
  const DXUTListBoxItem* item = list->GetSelectedItem();
  if (item == nullptr) return;
  const std::string text = WideToAnsi(item->m_strText);
  std::string model, animation;
  float weight = 0.0f;
  if (!SplitAnimItem(text, model, animation, weight)) return;
  SelectByText(451, animation);
  // Copies the weight as written after the last comma and space, so an item ending in ", 0.5" puts
  // "0.5" in the box with no rounding from the parsed float.
  SetText(417, text.substr(text.rfind(", ") + 2));
}

// Adds a line only when a model has filled the animation list, a real animation is chosen and the
// weight is a number. The same clip may be added twice.
void EditorDialog::OnAnimAdd() {
  CDXUTComboBox* animations = Combo(451);
  if (animations->GetNumItems() == 0) return;
  const std::string animation = GetText(451);
  if (animation == Prompt(EP_ANIMATION)) return;
  float weight = 0.0f;
  if (!ParseNumber(GetText(417), weight)) return;
  AddItem(EC_SKM_CLIP_LIST, MakeAnimItem(GetText(EC_SKM_UNIT_COMBO), animation, weight), nullptr);
}

void EditorDialog::OnAnimReplace() {
  DXUTListBoxItem* item = List(EC_SKM_CLIP_LIST)->GetSelectedItem();
  if (item == nullptr) return;
  CDXUTComboBox* animations = Combo(451);
  if (animations->GetNumItems() == 0) return;
  const std::string animation = GetText(451);
  if (animation == Prompt(EP_ANIMATION)) return;
  float weight = 0.0f;
  if (!ParseNumber(GetText(417), weight)) return;
  // The text is changed in the selected item itself, so the clip keeps its place in the list.
  item->SetText(MakeAnimItem(GetText(EC_SKM_UNIT_COMBO), animation, weight));
}

nScript::Table EditorDialog::MakeAnimArray(const std::vector<std::string>& items) {
  nScript::Table anims(nScript::Table::ECreate::New);
  // Script arrays start at 1. The index moves on only when a line has been stored, so a line that
  // can't be split leaves no gap: of three lines with a bad second, the others get 1 and 2.
  int index = 1;
  for (const std::string& text : items) {
    std::string model, animation;
    float weight = 0.0f;
    if (!SplitAnimItem(text, model, animation, weight)) continue;
    nScript::Table entry(nScript::Table::ECreate::New);
    entry.SetString(1, model.c_str());
    entry.SetString(2, animation.c_str());
    entry.SetNumber(3, weight);
    anims.SetTable(index++, entry);
  }
  return anims;
}

void EditorDialog::OnAnimStore() {
  auto* object = SelectedOf<TownAnims>(SEL_SKM);
  // The script table must be bound before anything is written into it.
  if (object == nullptr || !ScriptableRenderObject3D::IsBound(object->m_EditorTable)) return;
  // Written before LoadAnims, which is given no list of its own.
  object->m_EditorTable.SetTable("Anim", MakeAnimArray(GetItems(EC_SKM_CLIP_LIST)));
  object->LoadAnims();
}
