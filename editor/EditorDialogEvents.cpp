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
#include "world/GizmoContourObject.h"
#include "world/Npc.h"
#include "world/TownAnims.h"

namespace {

// The kinds of selected objects the panels act on (the selection box's type).
constexpr int SEL_OBJECT = DrawableBBox::EOT_OBJECT;
constexpr int SEL_TREE = DrawableBBox::EOT_TREE;
constexpr int SEL_SKM = DrawableBBox::EOT_SKM;
constexpr int SEL_PARTICLES = DrawableBBox::EOT_PARTICLES;
constexpr int SEL_ARMY = DrawableBBox::EOT_ARMY;

using Setter = void (EditorUtils::*)(float);

struct ST_EDIT_SETTER {
  int m_nId;
  Setter m_pSetter;
};

// The edit boxes that change one component of the selected object.
constexpr ST_EDIT_SETTER EDIT_SETTERS[] = {
    {321, &EditorUtils::SetPosX},   {324, &EditorUtils::SetPosX},   {345, &EditorUtils::SetPosX},
    {368, &EditorUtils::SetPosX},   {377, &EditorUtils::SetPosX},   {388, &EditorUtils::SetPosX},
    {401, &EditorUtils::SetPosX},   {468, &EditorUtils::SetPosX},   {477, &EditorUtils::SetPosX},
    {322, &EditorUtils::SetPosY},   {325, &EditorUtils::SetPosY},   {346, &EditorUtils::SetPosY},
    {369, &EditorUtils::SetPosY},   {378, &EditorUtils::SetPosY},   {389, &EditorUtils::SetPosY},
    {402, &EditorUtils::SetPosY},   {478, &EditorUtils::SetPosY},   {323, &EditorUtils::SetPosZ},
    {326, &EditorUtils::SetPosZ},   {347, &EditorUtils::SetPosZ},   {370, &EditorUtils::SetPosZ},
    {379, &EditorUtils::SetPosZ},   {390, &EditorUtils::SetPosZ},   {403, &EditorUtils::SetPosZ},
    {469, &EditorUtils::SetPosZ},   {479, &EditorUtils::SetPosZ},   {349, &EditorUtils::SetRotX},
    {327, &EditorUtils::SetRotY},   {328, &EditorUtils::SetRotY},   {350, &EditorUtils::SetRotY},
    {381, &EditorUtils::SetRotY},   {392, &EditorUtils::SetRotY},   {405, &EditorUtils::SetRotY},
    {481, &EditorUtils::SetRotY},   {351, &EditorUtils::SetRotZ},   {441, &EditorUtils::SetScaleX},
    {443, &EditorUtils::SetScaleX}, {353, &EditorUtils::SetScaleX}, {354, &EditorUtils::SetScaleY},
    {355, &EditorUtils::SetScaleZ},
};

// The Add buttons and the add mode each stands for.
struct ST_ADD_BUTTON {
  int m_nId;
  int m_nMode;
};
constexpr ST_ADD_BUTTON ADD_BUTTONS[] = {{436, EAM_TOWN}, {437, EAM_HOUSE}, {439, EAM_OBJECT},
                                         {448, EAM_NPC},  {484, EAM_SAO},   {449, EAM_TREE},
                                         {453, EAM_SKM},  {454, EAM_PSP},   {463, EAM_ARMY}};

std::string Text(const char* utf8) { return Cp1251FromUtf8(utf8); }

// A typed number: optional spaces, an optional sign, a decimal number (point only, whatever
// the locale), optional spaces. Anything else, or a value that is not finite, is refused.
bool ParseNumber(const std::string& text, float& value) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return false;
  const std::size_t end = text.find_last_not_of(" \t") + 1;
  if (text[begin] == '+') ++begin;
  if (begin >= end) return false;
  double parsed = 0.0;
  const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, parsed);
  if (error != std::errc() || stop != text.data() + end) return false;
  if (!std::isfinite(parsed) || std::fabs(parsed) > 3.0e38) return false;
  value = static_cast<float>(parsed);
  return true;
}

// The name before its last '.', or the whole name without one.
std::string WithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The selected box's owner when the selection is of that kind (any kind for -1).
template <class T>
T* SelectedOf(int kind) {
  EditorUtils* utils = EditorUtils::Instance();
  if (utils == nullptr) return nullptr;
  DrawableBBox* box = utils->GetSelected();
  if (box == nullptr || (kind >= 0 && box->GetType() != kind)) return nullptr;
  return dynamic_cast<T*>(box->GetOwner());
}

}  // namespace

std::string EditorDialog::Prompt(E_PROMPT prompt) {
  // By E_PROMPT, in its order.
  static constexpr const char* kPrompts[] = {
      "Выберите город", "Выберите дом",    "Выберите группу",          "Выберите NPC",
      "Выберите SAO",   "Выберите дерево", "Выберите объект анимации", "Выберите анимацию"};
  const auto index = static_cast<std::size_t>(prompt);
  return index < std::size(kPrompts) ? Text(kPrompts[index]) : std::string();
}

void EditorDialog::OnKitEvent(unsigned event, int id, CDXUTControl* /*control*/, void* user) {
  if (user != nullptr) static_cast<EditorDialog*>(user)->OnGUIEvent(event, id);
}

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
    case 329:
    case 330:
    case 331:
    case 332:
    case 333:
    case 433:
    case 434:
    case 435:
      OnGizmoRadio(id);
      break;
    case 319:
    case 462:
    case 320: {
      auto* object = dynamic_cast<ScriptableRenderObject3D*>(static_cast<CRenderObject3D*>(GetSelectedData(id)));
      if (object != nullptr) {
        if (utils != nullptr) utils->Select(object);
      } else {
        ShowGroups(id == 320 ? 3 : 1, false);
      }
      break;
    }
    case 438:
      OnGroupChosen();
      break;
    case 337:
      OnModelChosen();
      break;
    case 357:
      ShowGroups(6, GetText(357) != "nil");
      break;
    case 342:
      if (auto* object = SelectedOf<GizmoContourObject>(SEL_OBJECT)) object->SetReflected(IsChecked(342));
      break;
    case 343:
    case 445:
      OnRangeChosen(id);
      break;
    case 460:
      OnObjectUpdate();
      break;
    case 387:
      SelectByText(394, "Creature.ef");
      break;
    case 476:
      SelectByText(483, "Creature.ef");
      break;
    case 394:
    case 483:
      OnObjectEffect(id);
      break;
    case 456:
      if (auto* particles = SelectedOf<NParticleSystem::CParticleSystem>(SEL_PARTICLES)) {
        particles->LoadFromFile(GetText(367));
      }
      break;
    case 457:
      if (auto* tree = SelectedOf<EditorTree>(SEL_TREE)) tree->SetTreeName(GetText(376));
      break;
    case 400:
      OnAnimModelChosen();
      break;
    case 450:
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

void EditorDialog::OnEditEntered(int id) {
  float value = 0.0f;
  if (!ParseNumber(GetText(id), value)) return;
  if (id == 455) {
    if (auto* particles = SelectedOf<NParticleSystem::CParticleSystem>(SEL_PARTICLES)) {
      particles->SetUpdateDistanceSq(value * value);
    }
    return;
  }
  if (id == 470) {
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

void EditorDialog::OnGizmoRadio(int id) {
  if (id >= 329 && id <= 331) {
    s_nGizmoMode = id - 329;
    SetChecked(s_FrameRadio[s_nGizmoMode], true);
    SetChecked(s_AxisRadio[s_nGizmoMode], true);
  } else if (id == 332 || id == 333) {
    s_FrameRadio[s_nGizmoMode] = id;
  } else {
    s_AxisRadio[s_nGizmoMode] = id;
  }
}

void EditorDialog::OnAddButton(int id, int mode) {
  EditorUtils* utils = EditorUtils::Instance();
  CDXUTButton* button = GetButton(id);
  if (utils == nullptr || button == nullptr) return;
  const bool disarm = utils->GetAddMode() == mode;
  button->SetText(disarm ? "Add" : "Click");
  if (CDXUTElement* element = button->GetElement(0)) {
    element->m_FontColor.Init(disarm ? IDLE_BUTTON_COLOUR : ARMED_BUTTON_COLOUR, 0xC8808080u, 0u);
  }
  utils->SetAddMode(disarm ? EAM_NONE : mode);
}

void EditorDialog::OnGroupChosen() {
  const std::string group = GetText(438);
  if (group == Prompt(EP_GROUP)) {
    ShowPanel(5, false);
  } else if (group == "NPC") {
    ShowPanel(9, true);
    FillFromGlobalKeys(387, Prompt(EP_NPC), "NPC");
  } else if (group == "SAO") {
    ShowPanel(11, true);
    FillFromGlobalKeys(476, Prompt(EP_SAO), "SAO");
  } else if (group == "TREES") {
    ShowPanel(8, true);
    std::vector<std::string> items{Prompt(EP_TREE)};
    for (std::string& kind : TreeKinds()) items.push_back(std::move(kind));
    FillComboBox(376, items);
  } else if (group == "SKMS") {
    ShowPanel(10, true);
    RemoveAllItems(450);
    FillFromGlobalKeys(400, Prompt(EP_ANIM_MODEL), "Unit");
  } else if (group == "PSPS") {
    ShowPanel(7, true);
  } else {
    ShowPanel(5, true);
    CDXUTComboBox* models = Combo(337);
    models->RemoveAllItems();
    const auto folder = m_ObjectFiles.find(group);
    if (folder != m_ObjectFiles.end()) {
      for (const std::string& name : folder->second) {
        if (name.find("Gizmo") == std::string::npos) models->AddItem(name, nullptr);
      }
    }
    if (models->GetNumItems() > 0) {
      OnGUIEvent(0, 337);
    } else {
      ShowPanel(5, false);
      SelectByText(438, Prompt(EP_GROUP));
    }
  }
}

void EditorDialog::OnModelChosen() {
  const std::string model = GetText(337);
  const std::size_t dot = model.rfind('.');
  const std::string gizmo =
      dot == std::string::npos ? model + "Gizmo" : model.substr(0, dot) + "Gizmo" + model.substr(dot);

  static const std::vector<std::string> none;
  const auto folder = m_ObjectFiles.find(GetText(438));
  const std::vector<std::string>& files = folder != m_ObjectFiles.end() ? folder->second : none;
  CDXUTComboBox* gizmos = Combo(357);
  gizmos->RemoveAllItems();
  gizmos->AddItem(std::string("nil"), nullptr);
  bool found = false;
  for (const std::string& name : files) {
    if (name.find("Gizmo") == std::string::npos) continue;
    gizmos->AddItem(name, nullptr);
    found = found || name == gizmo;
  }
  SelectByText(340, "Objects01.ef");
  if (found) {
    SelectByText(359, "Objects01.ef");
    SelectByText(357, gizmo);
    ShowGroups(6, true);
  } else {
    SelectByIndex(357, 0);
    ShowGroups(6, false);
  }
}

void EditorDialog::OnRangeChosen(int comboId) {
  auto* object = SelectedOf<GizmoContourObject>(SEL_OBJECT);
  if (object == nullptr) return;
  if (comboId == 343) {
    object->SetViewRange(GetText(343));
  } else {
    object->SetLodRange(GetText(445));
  }
  // The panel shows the object's new values.
  if (EditorUtils* utils = EditorUtils::Instance()) utils->Select(object);
}

void EditorDialog::OnObjectUpdate() {
  auto* object = SelectedOf<GizmoContourObject>(SEL_OBJECT);
  if (object == nullptr) return;
  object->LoadModels(WithoutExtension(GetText(337)), WithoutExtension(GetText(340)),
                     WithoutExtension(GetText(357)), WithoutExtension(GetText(359)));
  // The models' box is made again: the new box becomes the selection when the old one
  // went with the old models.
  EditorUtils* utils = EditorUtils::Instance();
  if (utils != nullptr && utils->GetSelected() == nullptr) utils->Select(object);
}

void EditorDialog::OnObjectEffect(int comboId) {
  CRenderObject3D* object = SelectedOf<CRenderObject3D>(-1);
  if (object == nullptr) return;
  const std::string name = WithoutExtension(GetText(comboId));
  if (name.empty()) return;
  if (auto* npc = dynamic_cast<CNpc*>(object)) {
    npc->LoadEffect(name);
  } else {
    object->LoadEffect(name, true);
  }
}

void EditorDialog::OnAnimModelChosen() {
  RemoveAllItems(451);
  RemoveAllItems(450);
  const std::string model = GetText(400);
  if (model == Prompt(EP_ANIM_MODEL)) return;
  std::vector<std::string> items{Prompt(EP_ANIMATION)};
  for (std::string& name : AnimationNames(model)) items.push_back(std::move(name));
  FillComboBox(451, items);
  SetText(417, "1");
}

void EditorDialog::OnAnimItemChosen() {
  CDXUTListBox* list = List(450);
  const DXUTListBoxItem* item = list->GetSelectedItem();
  if (item == nullptr) return;
  const std::string text = WideToAnsi(item->m_strText);
  std::string model, animation;
  float weight = 0.0f;
  if (!SplitAnimItem(text, model, animation, weight)) return;
  SelectByText(451, animation);
  SetText(417, text.substr(text.rfind(", ") + 2));
}

void EditorDialog::OnAnimAdd() {
  CDXUTComboBox* animations = Combo(451);
  if (animations->GetNumItems() == 0) return;
  const std::string animation = GetText(451);
  if (animation == Prompt(EP_ANIMATION)) return;
  float weight = 0.0f;
  if (!ParseNumber(GetText(417), weight)) return;
  AddItem(450, MakeAnimItem(GetText(400), animation, weight), nullptr);
}

void EditorDialog::OnAnimReplace() {
  DXUTListBoxItem* item = List(450)->GetSelectedItem();
  if (item == nullptr) return;
  CDXUTComboBox* animations = Combo(451);
  if (animations->GetNumItems() == 0) return;
  const std::string animation = GetText(451);
  if (animation == Prompt(EP_ANIMATION)) return;
  float weight = 0.0f;
  if (!ParseNumber(GetText(417), weight)) return;
  item->SetText(MakeAnimItem(GetText(400), animation, weight));
}

nScript::Table EditorDialog::MakeAnimArray(const std::vector<std::string>& items) {
  nScript::Table anims(nScript::Table::ECreate::New);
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
  if (object == nullptr || !ScriptableRenderObject3D::IsBound(object->m_EditorTable)) return;
  object->m_EditorTable.SetTable("Anim", MakeAnimArray(GetItems(450)));
  object->LoadAnims();
}
