// The editor window's controls: the one table they are made from, their looks and the
// sample items some combo boxes hold until the lists are filled.
#include <string>

#include "editor/EditorDialog.h"
#include "platform/TextEncoding.h"
#include "render/EditorControlIds.h"

namespace {

// Colours are ARGB with the alpha in the top byte, so 0x80FFFFFF is white at 128 of 255, about
// half opaque. The light looks in ApplyLook use it for edit boxes, the check box, the list and one
// kind of combo box.
constexpr DWORD LIGHT_TEXT = 0x80FFFFFFu;
// The same half alpha over a dark grey, 0x60 in each channel. ApplyLook gives it to the edit boxes
// it also disables, so they differ from the ones that can be typed into.
constexpr DWORD GREY_TEXT = 0x80606060u;
// Alpha 0xFF makes this fully opaque, unlike the two colours above. It is the normal text colour
// of the combo looks other than the light one.
constexpr DWORD BLACK_TEXT = 0xFF000000u;
// Mid grey at alpha 0xC8, which is 200 of 255. OnAddButton writes the same number out when it
// recolours a button, so a change here has to be made there too or an Add button changes its
// disabled colour after the first press.
constexpr DWORD DISABLED_TEXT = 0xC8808080u;
// Alpha 0 makes the text of a hidden control fully transparent.
constexpr DWORD HIDDEN_TEXT = 0u;

// The first element's text colour in the normal, disabled and hidden states.
void SetFirstTextColour(CDXUTControl* control, DWORD normal) {
  // Only element 0 is recoloured. Any further elements a control has keep the colours the kit gave
  // them.
  CDXUTElement* element = control->GetElement(0);
  // A control without that element is left as it is. Init receives all three state colours
  // together, so the disabled and hidden ones are passed again even though only the normal one
  // varies between looks.
  if (element != nullptr) element->m_FontColor.Init(normal, DISABLED_TEXT, HIDDEN_TEXT);
}

}  // namespace

// The table is a local static, built on the first call and kept until the program ends. Rows are
// turned into controls from top to bottom. An id need not be unique among labels: 338, 408 and 446
// each stand on two static texts, so a label with such an id can't be told apart by its id. Ids of
// controls that are looked up, such as edit and combo boxes, must stay unique. A group and a kind
// list are independent: a control may be in both, in one or in neither.
const std::vector<EditorDialog::ST_CONTROL_SPEC>& EditorDialog::ControlTable() {
  // id, kind, caption, x, y, width, height, group (-1 always shown), kind list (-1 none),
  // radio button group, checked, looks, sample items. The ids that code outside the window
  // uses are named in render/EditorControlIds.h. In the position rows the three edit
  // boxes are x, height and z, laid out x, z, height from left to right under the labels
  // "X", "Y" and "Z".
  static const std::vector<ST_CONTROL_SPEC> table = {
      {EC_RADIO_MOVE, ECK_RADIO, "Move", 5, 30, 70, 22, -1, -1, 2, true, EL_DEFAULT, ES_NONE},
      {EC_RADIO_ROTATE, ECK_RADIO, "Rotate", 85, 30, 70, 22, -1, -1, 2, false, EL_DEFAULT, ES_NONE},
      {EC_RADIO_SCALE, ECK_RADIO, "Scale", 165, 30, 70, 22, -1, -1, 2, false, EL_DEFAULT, ES_NONE},
      {EC_RADIO_WORLD, ECK_RADIO, "WORLD", 290, 15, 75, 24, -1, -1, 1, false, EL_DEFAULT, ES_NONE},
      {EC_RADIO_LOCAL, ECK_RADIO, "LOCAL", 290, 40, 75, 24, -1, -1, 1, true, EL_DEFAULT, ES_NONE},
      {EC_RADIO_AXIS_X, ECK_RADIO, "X", 365, 28, 40, 24, -1, -1, 3, true, EL_DEFAULT, ES_NONE},
      {EC_RADIO_AXIS_HEIGHT, ECK_RADIO, "Z", 445, 28, 40, 24, -1, -1, 3, false, EL_DEFAULT, ES_NONE},
      {EC_RADIO_AXIS_DEPTH, ECK_RADIO, "Y", 405, 28, 40, 24, -1, -1, 3, false, EL_DEFAULT, ES_NONE},
      {334, ECK_STATIC, "AXIS", 365, 8, 120, 20, -1, -1, 0, false, EL_DEFAULT, ES_NONE},
      {307, ECK_STATIC, "TOWN", 5, 73, 50, 22, -1, -1, 0, false, EL_DEFAULT, ES_NONE},
      {EC_TOWN_COMBO, ECK_COMBO, "", 61, 73, 328, 30, -1, -1, 0, false, EL_COMBO, ES_TOWN_PROMPT},
      {436, ECK_BUTTON, "Add", 395, 78, 50, 22, -1, -1, 0, false, EL_YELLOW, ES_NONE},
      {444, ECK_BUTTON, "Reparse", 755, 10, 70, 22, -1, -1, 0, false, EL_DEFAULT, ES_NONE},
      {309, ECK_STATIC, "Pos", 455, 94, 35, 22, 1, -1, 0, false, EL_DEFAULT, ES_NONE},
      {311, ECK_STATIC, "X", 495, 73, 65, 18, 1, -1, 0, false, EL_DEFAULT, ES_NONE},
      {312, ECK_STATIC, "Z", 635, 73, 65, 18, 1, -1, 0, false, EL_DEFAULT, ES_NONE},
      {313, ECK_STATIC, "Y", 565, 73, 65, 18, 1, -1, 0, false, EL_DEFAULT, ES_NONE},
      {317, ECK_STATIC, "Rot", 705, 94, 35, 22, 1, -1, 0, false, EL_DEFAULT, ES_NONE},
      {440, ECK_STATIC, "Scl", 805, 94, 30, 22, 1, -1, 0, false, EL_DEFAULT, ES_NONE},
      {EC_TOWN_POSITION_X, ECK_EDIT, "", 495, 94, 65, 22, 1, -1, 0, false, EL_EDIT, ES_NONE},
      {322, ECK_EDIT, "", 635, 94, 65, 22, 1, -1, 0, false, EL_EDIT_DISABLED, ES_NONE},
      {323, ECK_EDIT, "", 565, 94, 65, 22, 1, -1, 0, false, EL_EDIT, ES_NONE},
      {EC_TOWN_TURN, ECK_EDIT, "", 740, 94, 60, 22, 1, -1, 0, false, EL_EDIT, ES_NONE},
      {EC_TOWN_SCALE, ECK_EDIT, "", 835, 94, 60, 22, 1, -1, 0, false, EL_EDIT, ES_NONE},
      {308, ECK_STATIC, "HOUSE", 5, 122, 50, 22, 2, -1, 0, false, EL_DEFAULT, ES_NONE},
      {EC_HOUSE_COMBO, ECK_COMBO, "", 61, 122, 328, 30, 2, -1, 0, false, EL_COMBO, ES_NONE},
      {437, ECK_BUTTON, "Add", 395, 127, 50, 22, 2, -1, 0, false, EL_YELLOW, ES_NONE},
      {310, ECK_STATIC, "Pos", 455, 143, 35, 22, 3, -1, 0, false, EL_DEFAULT, ES_NONE},
      {314, ECK_STATIC, "X", 495, 122, 65, 18, 3, -1, 0, false, EL_DEFAULT, ES_NONE},
      {315, ECK_STATIC, "Z", 635, 122, 65, 18, 3, -1, 0, false, EL_DEFAULT, ES_NONE},
      {316, ECK_STATIC, "Y", 565, 122, 65, 18, 3, -1, 0, false, EL_DEFAULT, ES_NONE},
      {318, ECK_STATIC, "Rot", 705, 143, 35, 22, 3, -1, 0, false, EL_DEFAULT, ES_NONE},
      {442, ECK_STATIC, "Scl", 805, 143, 30, 22, 3, -1, 0, false, EL_DEFAULT, ES_NONE},
      {335, ECK_STATIC, "GUIScene", 5, 162, 80, 22, 3, -1, 0, false, EL_DEFAULT, ES_NONE},
      {336, ECK_CHECKBOX, "Parameters", 90, 162, 120, 22, 3, -1, 0, false, EL_DEFAULT, ES_NONE},
      {EC_HOUSE_POSITION_X, ECK_EDIT, "", 495, 143, 65, 22, 3, -1, 0, false, EL_EDIT, ES_NONE},
      {325, ECK_EDIT, "", 635, 143, 65, 22, 3, -1, 0, false, EL_EDIT_DISABLED, ES_NONE},
      {326, ECK_EDIT, "", 565, 143, 65, 22, 3, -1, 0, false, EL_EDIT, ES_NONE},
      {EC_HOUSE_TURN, ECK_EDIT, "", 740, 143, 60, 22, 3, -1, 0, false, EL_EDIT, ES_NONE},
      {EC_HOUSE_SCALE, ECK_EDIT, "", 835, 143, 60, 22, 3, -1, 0, false, EL_EDIT, ES_NONE},
      {338, ECK_STATIC, "GROUP", 5, 220, 50, 22, 4, 0, 0, false, EL_DEFAULT, ES_NONE},
      {EC_GROUP_COMBO, ECK_COMBO, "", 57, 220, 328, 30, 4, 0, 0, false, EL_COMBO_TALL, ES_NONE},
      {338, ECK_STATIC, "OBJECT", 5, 270, 50, 22, 5, 0, 0, false, EL_DEFAULT, ES_NONE},
      {439, ECK_BUTTON, "Add", 395, 220, 60, 33, 5, 0, 0, false, EL_YELLOW, ES_NONE},
      {EC_OBJECT_MODEL_COMBO, ECK_COMBO, "", 57, 270, 328, 30, 5, 0, 0, false, EL_COMBO_TALL, ES_TWO},
      {339, ECK_STATIC, "Effect", 395, 270, 45, 22, 5, 0, 0, false, EL_DEFAULT, ES_NONE},
      {EC_OBJECT_EFFECT_COMBO, ECK_COMBO, "", 445, 270, 200, 30, 5, 0, 0, false, EL_COMBO, ES_TWO},
      {446, ECK_STATIC, "Crop", 655, 270, 35, 22, 5, 0, 0, false, EL_DEFAULT, ES_NONE},
      {EC_OBJECT_VIEW_DISTANCE, ECK_EDIT, "", 695, 270, 50, 22, 5, 0, 0, false, EL_EDIT_DISABLED_KIT, ES_NONE},
      {EC_OBJECT_RANGE_COMBO, ECK_COMBO, "", 755, 270, 120, 30, 5, 0, 0, false, EL_COMBO_RANGE, ES_NONE},
      {344, ECK_STATIC, "Pos", 5, 320, 35, 22, 5, 0, 0, false, EL_DEFAULT, ES_NONE},
      {EC_OBJECT_POSITION_X, ECK_EDIT, "", 45, 320, 60, 22, 5, 0, 0, false, EL_EDIT, ES_NONE},
      {346, ECK_EDIT, "", 110, 320, 60, 22, 5, 0, 0, false, EL_EDIT, ES_NONE},
      {347, ECK_EDIT, "", 175, 320, 60, 22, 5, 0, 0, false, EL_EDIT, ES_NONE},
      {348, ECK_STATIC, "Rot", 240, 320, 35, 22, 5, 0, 0, false, EL_DEFAULT, ES_NONE},
      {EC_OBJECT_ROTATION_X, ECK_EDIT, "", 280, 320, 60, 22, 5, 0, 0, false, EL_EDIT, ES_NONE},
      {350, ECK_EDIT, "", 345, 320, 60, 22, 5, 0, 0, false, EL_EDIT, ES_NONE},
      {351, ECK_EDIT, "", 410, 320, 60, 22, 5, 0, 0, false, EL_EDIT, ES_NONE},
      {352, ECK_STATIC, "Scale", 475, 320, 45, 22, 5, 0, 0, false, EL_DEFAULT, ES_NONE},
      {EC_OBJECT_SCALE_X, ECK_EDIT, "", 525, 320, 60, 22, 5, 0, 0, false, EL_EDIT, ES_NONE},
      {354, ECK_EDIT, "", 590, 320, 60, 22, 5, 0, 0, false, EL_EDIT, ES_NONE},
      {355, ECK_EDIT, "", 655, 320, 60, 22, 5, 0, 0, false, EL_EDIT, ES_NONE},
      {356, ECK_STATIC, "Gizmo", 5, 370, 50, 22, 5, 0, 0, false, EL_DEFAULT, ES_NONE},
      {EC_GIZMO_MODEL_COMBO, ECK_COMBO, "", 57, 370, 328, 30, 5, 0, 0, false, EL_COMBO, ES_TWO},
      {460, ECK_BUTTON, "Update", 465, 220, 60, 33, 5, 0, 0, false, EL_YELLOW, ES_NONE},
      {EC_GIZMO_REFLECT_CHECK, ECK_CHECKBOX, "Reflect", 395, 370, 80, 22, 6, 0, 0, false, EL_LIGHT, ES_NONE},
      {358, ECK_STATIC, "Effect", 480, 370, 45, 22, 6, 0, 0, false, EL_DEFAULT, ES_NONE},
      {EC_GIZMO_EFFECT_COMBO, ECK_COMBO, "", 530, 370, 200, 30, 6, 0, 0, false, EL_COMBO, ES_TWO},
      {360, ECK_STATIC, "Range", 740, 370, 45, 22, 6, 0, 0, false, EL_DEFAULT, ES_NONE},
      {EC_GIZMO_DISTANCE, ECK_EDIT, "", 790, 370, 50, 22, 6, 0, 0, false, EL_EDIT_DISABLED_KIT, ES_NONE},
      {EC_GIZMO_RANGE_COMBO, ECK_COMBO, "", 850, 370, 120, 30, 6, 0, 0, false, EL_COMBO_LIGHT, ES_NONE},
      {362, ECK_STATIC, "PSP", 5, 270, 50, 22, 7, 1, 0, false, EL_DEFAULT, ES_NONE},
      {364, ECK_STATIC, "X", 395, 300, 60, 18, 7, 3, 0, false, EL_DEFAULT, ES_NONE},
      {365, ECK_STATIC, "Z", 525, 300, 60, 18, 7, 3, 0, false, EL_DEFAULT, ES_NONE},
      {366, ECK_STATIC, "Y", 460, 300, 60, 18, 7, 3, 0, false, EL_DEFAULT, ES_NONE},
      {EC_PSP_COMBO, ECK_COMBO, "", 57, 270, 328, 30, 7, 1, 0, false, EL_COMBO, ES_FIVE},
      {EC_PSP_POSITION_X, ECK_EDIT, "", 395, 320, 60, 22, 7, 3, 0, false, EL_EDIT, ES_NONE},
      {369, ECK_EDIT, "", 525, 320, 60, 22, 7, 3, 0, false, EL_EDIT, ES_NONE},
      {370, ECK_EDIT, "", 460, 320, 60, 22, 7, 3, 0, false, EL_EDIT, ES_NONE},
      {454, ECK_BUTTON, "Add", 395, 220, 60, 33, 7, -1, 0, false, EL_YELLOW, ES_NONE},
      {446, ECK_STATIC, "Crop", 590, 300, 50, 18, 7, 0, 0, false, EL_DEFAULT, ES_NONE},
      {EC_PSP_DISTANCE, ECK_EDIT, "", 590, 320, 60, 22, 7, 0, 0, false, EL_EDIT_KIT_BORDER, ES_NONE},
      {456, ECK_BUTTON, "Update", 465, 220, 60, 33, 7, -1, 0, false, EL_YELLOW, ES_NONE},
      {371, ECK_STATIC, "TREE", 5, 270, 50, 22, 8, 2, 0, false, EL_DEFAULT, ES_NONE},
      {372, ECK_STATIC, "Pos", 5, 320, 35, 22, 8, 3, 0, false, EL_DEFAULT, ES_NONE},
      {373, ECK_STATIC, "X", 45, 300, 60, 18, 8, 3, 0, false, EL_DEFAULT, ES_NONE},
      {374, ECK_STATIC, "Z", 175, 300, 60, 18, 8, 3, 0, false, EL_DEFAULT, ES_NONE},
      {375, ECK_STATIC, "Y", 110, 300, 60, 18, 8, 3, 0, false, EL_DEFAULT, ES_NONE},
      {EC_TREE_COMBO, ECK_COMBO, "", 57, 270, 328, 30, 8, 2, 0, false, EL_COMBO, ES_FIVE},
      {EC_TREE_POSITION_X, ECK_EDIT, "", 45, 320, 60, 22, 8, 3, 0, false, EL_EDIT, ES_NONE},
      {EC_TREE_POSITION_HEIGHT, ECK_EDIT, "", 175, 320, 60, 22, 8, 3, 0, false, EL_EDIT, ES_NONE},
      {EC_TREE_POSITION_Z, ECK_EDIT, "", 110, 320, 60, 22, 8, 3, 0, false, EL_EDIT, ES_NONE},
      {380, ECK_STATIC, "Rot", 240, 320, 35, 22, 8, 2, 0, false, EL_DEFAULT, ES_NONE},
      {EC_TREE_TURN, ECK_EDIT, "", 280, 320, 60, 22, 8, 2, 0, false, EL_EDIT, ES_NONE},
      {449, ECK_BUTTON, "Add", 395, 220, 60, 33, 8, -1, 0, false, EL_YELLOW, ES_NONE},
      {457, ECK_BUTTON, "Update", 465, 220, 60, 33, 8, -1, 0, false, EL_YELLOW, ES_NONE},
      {382, ECK_STATIC, "NPC", 5, 270, 50, 22, 9, 3, 0, false, EL_DEFAULT, ES_NONE},
      {383, ECK_STATIC, "Pos", 5, 320, 35, 22, 9, 3, 0, false, EL_DEFAULT, ES_NONE},
      {384, ECK_STATIC, "X", 45, 300, 60, 18, 9, 3, 0, false, EL_DEFAULT, ES_NONE},
      {385, ECK_STATIC, "Z", 175, 300, 60, 18, 9, 3, 0, false, EL_DEFAULT, ES_NONE},
      {386, ECK_STATIC, "Y", 110, 300, 60, 18, 9, 3, 0, false, EL_DEFAULT, ES_NONE},
      {EC_NPC_COMBO, ECK_COMBO, "", 57, 270, 328, 30, 9, 3, 0, false, EL_COMBO, ES_FIVE},
      {EC_NPC_POSITION_X, ECK_EDIT, "", 45, 320, 60, 22, 9, 3, 0, false, EL_EDIT, ES_NONE},
      {389, ECK_EDIT, "", 175, 320, 60, 22, 9, 3, 0, false, EL_EDIT, ES_NONE},
      {390, ECK_EDIT, "", 110, 320, 60, 22, 9, 3, 0, false, EL_EDIT, ES_NONE},
      {391, ECK_STATIC, "Rot", 240, 320, 35, 22, 9, 3, 0, false, EL_DEFAULT, ES_NONE},
      {EC_NPC_TURN, ECK_EDIT, "", 280, 320, 60, 22, 9, 3, 0, false, EL_EDIT, ES_NONE},
      {393, ECK_STATIC, "Effect", 395, 270, 45, 22, 9, 3, 0, false, EL_DEFAULT, ES_NONE},
      {EC_NPC_EFFECT_COMBO, ECK_COMBO, "", 445, 270, 200, 30, 9, 3, 0, false, EL_COMBO, ES_TWO},
      {448, ECK_BUTTON, "Add", 395, 220, 60, 33, 9, -1, 0, false, EL_YELLOW, ES_NONE},
      {395, ECK_STATIC, "SKM", 5, 270, 50, 22, 10, -1, 0, false, EL_DEFAULT, ES_NONE},
      {396, ECK_STATIC, "Pos", 5, 320, 35, 22, 10, 3, 0, false, EL_DEFAULT, ES_NONE},
      {397, ECK_STATIC, "X", 45, 300, 60, 18, 10, 3, 0, false, EL_DEFAULT, ES_NONE},
      {398, ECK_STATIC, "Z", 175, 300, 60, 18, 10, 3, 0, false, EL_DEFAULT, ES_NONE},
      {399, ECK_STATIC, "Y", 110, 300, 60, 18, 10, 3, 0, false, EL_DEFAULT, ES_NONE},
      {EC_SKM_UNIT_COMBO, ECK_COMBO, "", 57, 270, 328, 30, 10, -1, 0, false, EL_COMBO, ES_FIVE},
      {EC_SKM_POSITION_X, ECK_EDIT, "", 45, 320, 60, 22, 10, 3, 0, false, EL_EDIT, ES_NONE},
      {402, ECK_EDIT, "", 175, 320, 60, 22, 10, 3, 0, false, EL_EDIT, ES_NONE},
      {403, ECK_EDIT, "", 110, 320, 60, 22, 10, 3, 0, false, EL_EDIT, ES_NONE},
      {404, ECK_STATIC, "Rot", 240, 320, 35, 22, 10, -1, 0, false, EL_DEFAULT, ES_NONE},
      {EC_SKM_TURN, ECK_EDIT, "", 280, 320, 60, 22, 10, -1, 0, false, EL_EDIT, ES_NONE},
      {406, ECK_STATIC, "Effect", 395, 270, 45, 22, 10, -1, 0, false, EL_DEFAULT, ES_NONE},
      {EC_SKM_EFFECT_COMBO, ECK_COMBO, "", 445, 270, 200, 30, 10, -1, 0, false, EL_COMBO, ES_OBJECTS01},
      {408, ECK_STATIC, "Anim", 400, 370, 40, 22, 10, -1, 0, false, EL_DEFAULT, ES_NONE},
      {453, ECK_BUTTON, "Add", 395, 220, 60, 33, 10, -1, 0, false, EL_YELLOW, ES_NONE},
      {451, ECK_COMBO, "", 445, 370, 200, 30, 10, -1, 0, false, EL_COMBO_LIGHT, ES_NONE},
      {408, ECK_STATIC, "%", 650, 370, 20, 22, 10, -1, 0, false, EL_DEFAULT, ES_NONE},
      {417, ECK_EDIT, "", 670, 370, 50, 22, 10, -1, 0, false, EL_EDIT, ES_NONE},
      {EC_SKM_CLIP_LIST, ECK_LIST, "", 95, 370, 300, 150, 10, -1, 0, false, EL_LIGHT, ES_NONE},
      {452, ECK_BUTTON, "Add", 725, 370, 50, 22, 10, -1, 0, false, EL_YELLOW, ES_NONE},
      {458, ECK_BUTTON, "Update", 780, 370, 60, 22, 10, -1, 0, false, EL_YELLOW, ES_NONE},
      {459, ECK_BUTTON, "Update", 465, 220, 60, 33, 10, -1, 0, false, EL_YELLOW, ES_NONE},
      {471, ECK_STATIC, "SAO", 5, 270, 50, 22, 11, 3, 0, false, EL_DEFAULT, ES_NONE},
      {472, ECK_STATIC, "Pos", 5, 320, 35, 22, 11, 3, 0, false, EL_DEFAULT, ES_NONE},
      {473, ECK_STATIC, "X", 45, 300, 60, 18, 11, 3, 0, false, EL_DEFAULT, ES_NONE},
      {474, ECK_STATIC, "Z", 175, 300, 60, 18, 11, 3, 0, false, EL_DEFAULT, ES_NONE},
      {475, ECK_STATIC, "Y", 110, 300, 60, 18, 11, 3, 0, false, EL_DEFAULT, ES_NONE},
      {EC_SAO_COMBO, ECK_COMBO, "", 57, 270, 328, 30, 11, 3, 0, false, EL_COMBO, ES_FIVE},
      {EC_SAO_POSITION_X, ECK_EDIT, "", 45, 320, 60, 22, 11, 3, 0, false, EL_EDIT, ES_NONE},
      {478, ECK_EDIT, "", 175, 320, 60, 22, 11, 3, 0, false, EL_EDIT, ES_NONE},
      {479, ECK_EDIT, "", 110, 320, 60, 22, 11, 3, 0, false, EL_EDIT, ES_NONE},
      {480, ECK_STATIC, "Rot", 240, 320, 35, 22, 11, 3, 0, false, EL_DEFAULT, ES_NONE},
      {EC_SAO_TURN, ECK_EDIT, "", 280, 320, 60, 22, 11, 3, 0, false, EL_EDIT, ES_NONE},
      {482, ECK_STATIC, "Effect", 395, 270, 45, 22, 11, 3, 0, false, EL_DEFAULT, ES_NONE},
      {EC_SAO_EFFECT_COMBO, ECK_COMBO, "", 445, 270, 200, 30, 11, 3, 0, false, EL_COMBO, ES_TWO},
      {484, ECK_BUTTON, "Add", 395, 220, 60, 33, 11, -1, 0, false, EL_YELLOW, ES_NONE},
      {461, ECK_STATIC, "Army", 5, 122, 50, 22, 12, -1, 0, false, EL_DEFAULT, ES_NONE},
      {464, ECK_STATIC, "Pos", 455, 143, 35, 22, 12, -1, 0, false, EL_DEFAULT, ES_NONE},
      {465, ECK_STATIC, "X", 495, 122, 65, 18, 12, -1, 0, false, EL_DEFAULT, ES_NONE},
      {466, ECK_STATIC, "Y", 565, 122, 65, 18, 12, -1, 0, false, EL_DEFAULT, ES_NONE},
      {467, ECK_STATIC, "Radius", 635, 122, 65, 18, 12, -1, 0, false, EL_DEFAULT, ES_NONE},
      {EC_ARMY_COMBO, ECK_COMBO, "", 61, 122, 328, 30, 12, -1, 0, false, EL_DEFAULT, ES_NONE},
      {EC_ARMY_X, ECK_EDIT, "", 495, 143, 65, 22, 12, -1, 0, false, EL_EDIT, ES_NONE},
      {EC_ARMY_Z, ECK_EDIT, "", 565, 143, 65, 22, 12, -1, 0, false, EL_EDIT, ES_NONE},
      {EC_ARMY_RADIUS, ECK_EDIT, "100", 635, 143, 65, 22, 12, -1, 0, false, EL_EDIT, ES_NONE},
      {463, ECK_BUTTON, "Add", 395, 127, 50, 22, 12, -1, 0, false, EL_YELLOW, ES_NONE},
  };
  // Returned by reference, so callers share the one table and no row is copied. The rows keep
  // plain pointers to their captions, which is sound because each caption is a string literal.
  return table;
}

// Turns each row into a control in four steps: make it, give it its look, add its sample items,
// then file its pointer under its group and kind list. Visibility is settled only after the loop,
// when the lists are complete. It appends to the lists without clearing them, so a second call
// would file a second set of controls beside the first.
void EditorDialog::CreateControls() {
  for (const ST_CONTROL_SPEC& spec : ControlTable()) {
    // The pointer is used by each of the later steps without a test, so every kind of row has to
    // yield a control here.
    CDXUTControl* control = AddFromSpec(spec);
    // The look is applied to the pointer and not looked up by id, so rows that share an id still
    // get their own look.
    ApplyLook(control, spec);
    // This step finds the control again through its id, so it can only run once the control has
    // been added. It is called for each row, and rows that are not combo boxes leave it at once.
    AddSamples(spec.m_nId, spec.m_nSamples);
    // A group of -1 means the control is in no group and group calls never touch it, as with the
    // gizmo radio buttons. The index is not checked against the container: the rows use groups 1
    // to 12, so m_Groups must have a slot 12, and a new panel number needs room there first.
    if (spec.m_nGroup >= 0) m_Groups[static_cast<std::size_t>(spec.m_nGroup)].push_back(control);
    // Kind lists cut across groups. List 3, for example, holds position boxes of groups 7, 8, 9,
    // 10 and 11. The rows use lists 0 to 3, and here too the index is unchecked.
    if (spec.m_nKindList >= 0) m_KindLists[static_cast<std::size_t>(spec.m_nKindList)].push_back(control);
  }
  // Hides every control that is in a kind list, whatever its group.
  for (const auto& list : m_KindLists) SetVisibility(list, false);
  // Runs last, so for a control that is in both a group and a kind list, whatever this call sets
  // stands over the hiding above.
  ShowGroups(1, false);
}

// Picks the kit call by the row's kind and returns the new control. Fields that a kind has no use
// for are ignored: a combo or list box gets no caption, and the checked flag counts only for check
// boxes and radio buttons.
CDXUTControl* EditorDialog::AddFromSpec(const ST_CONTROL_SPEC& spec) {
  // Captions are stored as UTF-8 and the kit is handed Windows-1251 text. Plain ASCII such as
  // "Move" comes out the same, but a Cyrillic caption would not, so the conversion must stay even
  // though the present captions are ASCII.
  const std::string caption = Cp1251FromUtf8(spec.m_pCaption);
  const int id = spec.m_nId;
  const int x = spec.m_nX, y = spec.m_nY, w = spec.m_nWidth, h = spec.m_nHeight;
  switch (spec.m_nKind) {
    case ECK_BUTTON:
      return AddButton(id, caption, x, y, w, h);
    case ECK_CHECKBOX:
      // The row's checked flag is the starting state. The two check boxes in the table,
      // "Parameters" and "Reflect", both start clear.
      return AddCheckBox(id, caption, x, y, w, h, spec.m_bChecked);
    case ECK_RADIO:
      // Buttons that share a group number exclude one another. Group 1 is WORLD and LOCAL, 2 is
      // Move, Rotate and Scale, 3 is the axes, and in each group one row is marked as checked, so
      // the window opens with LOCAL, Move and X chosen.
      return AddRadioButton(id, static_cast<UINT>(spec.m_nButtonGroup), caption, x, y, w, h, spec.m_bChecked);
    case ECK_COMBO:
      // A combo box starts without text of its own; what it first shows comes from AddSamples or
      // from a later fill.
      return AddComboBox(id, x, y, w, h);
    case ECK_EDIT:
      // For an edit box the caption is its starting text. It is empty in the rows except for the
      // army radius, which opens with "100".
      return AddEditBox(id, caption, x, y, w, h);
    case ECK_LIST:
      return AddListBox(id, x, y, w, h);
    default:
      // Static texts have no case of their own and arrive here, as would a kind with no case
      // above, so a new kind left out of the switch would turn up as a label.
      return AddStatic(id, caption, x, y, w, h);
  }
}

// Sets colours, border, drop height and enabled state by the row's look. The look has to fit the
// kind: edit looks belong on ECK_EDIT rows and combo looks on ECK_COMBO rows.
void EditorDialog::ApplyLook(CDXUTControl* control, const ST_CONTROL_SPEC& spec) {
  // Both casts are tried for every control and at most one fits, so for a label or button both are
  // null. The cases below use them untested, which holds only while a row's look matches its kind.
  auto* edit = dynamic_cast<CDXUTEditBox*>(control);
  auto* combo = dynamic_cast<CDXUTComboBox*>(control);
  switch (spec.m_nLook) {
    case EL_EDIT:
      // A border of 2 replaces the kit's own width. The two looks with KIT in their name differ
      // from their partners only in leaving that width alone.
      edit->SetBorderWidth(2);
      SetFirstTextColour(control, LIGHT_TEXT);
      break;
    case EL_EDIT_KIT_BORDER:
      SetFirstTextColour(control, LIGHT_TEXT);
      break;
    case EL_EDIT_DISABLED:
      edit->SetBorderWidth(2);
      SetFirstTextColour(control, GREY_TEXT);
      // Disabling is separate from the colour: the grey is only the normal state's colour, and
      // this call is what stops the box from taking input. The height boxes of the town and the
      // house are made this way.
      control->SetEnabled(false);
      break;
    case EL_EDIT_DISABLED_KIT:
      SetFirstTextColour(control, GREY_TEXT);
      control->SetEnabled(false);
      break;
    case EL_COMBO:
      SetFirstTextColour(control, BLACK_TEXT);
      // The drop height is that of the opened list in pixels, not of the closed box, which comes
      // from the row's height.
      combo->SetDropHeight(100);
      break;
    case EL_COMBO_TALL:
      SetFirstTextColour(control, BLACK_TEXT);
      // Twice the usual drop height, used for the group and object model lists.
      combo->SetDropHeight(200);
      break;
    case EL_COMBO_LIGHT:
      SetFirstTextColour(control, LIGHT_TEXT);
      combo->SetDropHeight(100);
      break;
    case EL_COMBO_RANGE:
      SetFirstTextColour(control, BLACK_TEXT);
      combo->SetDropHeight(100);
      // Only the object's range combo gets this narrower scroll bar, 10 pixels of a box 120 wide.
      combo->SetScrollBarWidth(10);
      break;
    case EL_LIGHT:
      SetFirstTextColour(control, LIGHT_TEXT);
      break;
    case EL_YELLOW:
      // This constant is also what OnAddButton puts back when an Add button is released, so both
      // places show the same idle colour.
      SetFirstTextColour(control, IDLE_BUTTON_COLOUR);
      break;
    default:
      // EL_DEFAULT ends here and leaves the control just as the kit made it.
      break;
  }
}

// Gives a combo box the starting items named by the row. ES_TWO, for example, adds "Combobox item"
// and "Placeholder". The town, house and army combos must not be given ES_TWO or ES_FIVE:
// OnGUIEvent treats their item data as object pointers and runs a dynamic_cast on them, which
// would read memory at the marker values.
void EditorDialog::AddSamples(int id, int samples) {
  // Items that mark a list nothing has filled yet; their data are recognisable values that
  // no object has, never dereferenced.
  struct Sample {
    // Plain ASCII, so it is the same in UTF-8 and Windows-1251 and is added below without
    // conversion.
    const char* text;
    // Kept as an integer because a constant table can't hold a made-up pointer directly; it is
    // cast when the item is added.
    std::uintptr_t data;
  };
  // The order matters, since a count takes items from the front. ES_FIVE uses all five, so a
  // larger count needs more entries here first.
  static const Sample samplesTable[] = {{"Combobox item", 0x11111111u},
                                        {"Placeholder", 0x12121212u},
                                        {"One more", 0x13131313u},
                                        {"I can't get enough", 0x14141414u},
                                        {"Ok, last one, I promise", 0x15151515u}};
  CDXUTComboBox* combo = Combo(id);
  // Rows of any other kind stop here, which is why CreateControls can call this for each row.
  if (combo == nullptr) return;
  int count = 0;
  switch (samples) {
    case ES_TWO:
      count = 2;
      break;
    case ES_FIVE:
      count = 5;
      break;
    case ES_TOWN_PROMPT:
      // One prompt with null data. Null is what OnGUIEvent needs here: choosing the prompt then
      // finds no object and calls ShowGroups instead of selecting something. The text is the same
      // as the first entry of Prompt.
      combo->AddItem(Cp1251FromUtf8("Выберите город"), nullptr);
      return;
    case ES_OBJECTS01:
      combo->AddItem(std::string("Objects01"), nullptr);
      // A single effect name, added without data.
      return;
    default:
      // ES_NONE leaves the combo box empty.
      return;
  }
  for (int i = 0; i < count; ++i) {
    // The item carries the marker as its data pointer. It may be compared but not followed.
    combo->AddItem(std::string(samplesTable[i].text), reinterpret_cast<void*>(samplesTable[i].data));
  }
}
