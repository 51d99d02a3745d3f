// The editor window's controls that code outside the window names (render/EditorControlIds.h):
// each is one row of the window's table, of the kind and in the panel the code that fills
// it expects; a position row's three edit boxes follow one another in that panel. The
// numbers are the same on both sides by construction; this catches a name moved onto a
// label, a control of another kind or another panel.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "editor/EditorDialog.h"
#include "render/EditorControlIds.h"

namespace {

using Spec = EditorDialog::ST_CONTROL_SPEC;

// The table's rows by id; ids the table holds twice (three labels) are left out.
std::map<int, const Spec*> RowsById() {
  std::map<int, int> counts;
  for (const Spec& spec : EditorDialog::ControlTable()) ++counts[spec.m_nId];
  std::map<int, const Spec*> rows;
  for (const Spec& spec : EditorDialog::ControlTable())
    if (counts[spec.m_nId] == 1) rows[spec.m_nId] = &spec;
  return rows;
}

}  // namespace

TEST(EditorControlIds, EveryNamedControlIsARowOfItsKindInItsPanel) {
  constexpr int RADIO = EditorDialog::ECK_RADIO, COMBO = EditorDialog::ECK_COMBO, EDIT = EditorDialog::ECK_EDIT;
  constexpr int CHECK = EditorDialog::ECK_CHECKBOX, LIST = EditorDialog::ECK_LIST;
  struct Case {
    int id;
    int kind;
    int group;       // -1: always shown
    bool threeEdits;  // the first of a position row's x, height and z
  };
  const Case cases[] = {
      {EC_RADIO_MOVE, RADIO, -1, false},           {EC_RADIO_ROTATE, RADIO, -1, false},
      {EC_RADIO_SCALE, RADIO, -1, false},          {EC_RADIO_WORLD, RADIO, -1, false},
      {EC_RADIO_LOCAL, RADIO, -1, false},          {EC_RADIO_AXIS_X, RADIO, -1, false},
      {EC_RADIO_AXIS_HEIGHT, RADIO, -1, false},    {EC_RADIO_AXIS_DEPTH, RADIO, -1, false},
      {EC_TOWN_COMBO, COMBO, -1, false},           {EC_TOWN_POSITION_X, EDIT, 1, true},
      {EC_TOWN_TURN, EDIT, 1, false},              {EC_TOWN_SCALE, EDIT, 1, false},
      {EC_HOUSE_COMBO, COMBO, 2, false},           {EC_HOUSE_POSITION_X, EDIT, 3, true},
      {EC_HOUSE_TURN, EDIT, 3, false},             {EC_HOUSE_SCALE, EDIT, 3, false},
      {EC_GROUP_COMBO, COMBO, 4, false},           {EC_OBJECT_MODEL_COMBO, COMBO, 5, false},
      {EC_OBJECT_EFFECT_COMBO, COMBO, 5, false},   {EC_OBJECT_VIEW_DISTANCE, EDIT, 5, false},
      {EC_OBJECT_RANGE_COMBO, COMBO, 5, false},    {EC_OBJECT_POSITION_X, EDIT, 5, true},
      {EC_OBJECT_ROTATION_X, EDIT, 5, true},       {EC_OBJECT_SCALE_X, EDIT, 5, true},
      {EC_GIZMO_MODEL_COMBO, COMBO, 5, false},     {EC_GIZMO_REFLECT_CHECK, CHECK, 6, false},
      {EC_GIZMO_EFFECT_COMBO, COMBO, 6, false},    {EC_GIZMO_DISTANCE, EDIT, 6, false},
      {EC_GIZMO_RANGE_COMBO, COMBO, 6, false},     {EC_PSP_COMBO, COMBO, 7, false},
      {EC_PSP_POSITION_X, EDIT, 7, true},          {EC_PSP_DISTANCE, EDIT, 7, false},
      {EC_TREE_COMBO, COMBO, 8, false},            {EC_TREE_POSITION_X, EDIT, 8, true},
      {EC_TREE_POSITION_HEIGHT, EDIT, 8, false},   {EC_TREE_POSITION_Z, EDIT, 8, false},
      {EC_TREE_TURN, EDIT, 8, false},              {EC_NPC_COMBO, COMBO, 9, false},
      {EC_NPC_POSITION_X, EDIT, 9, true},          {EC_NPC_TURN, EDIT, 9, false},
      {EC_NPC_EFFECT_COMBO, COMBO, 9, false},      {EC_SKM_UNIT_COMBO, COMBO, 10, false},
      {EC_SKM_POSITION_X, EDIT, 10, true},         {EC_SKM_TURN, EDIT, 10, false},
      {EC_SKM_EFFECT_COMBO, COMBO, 10, false},     {EC_SKM_CLIP_LIST, LIST, 10, false},
      {EC_SAO_COMBO, COMBO, 11, false},            {EC_SAO_POSITION_X, EDIT, 11, true},
      {EC_SAO_TURN, EDIT, 11, false},              {EC_SAO_EFFECT_COMBO, COMBO, 11, false},
      {EC_ARMY_COMBO, COMBO, 12, false},           {EC_ARMY_X, EDIT, 12, false},
      {EC_ARMY_Z, EDIT, 12, false},                {EC_ARMY_RADIUS, EDIT, 12, false},
  };
  const std::map<int, const Spec*> rows = RowsById();
  std::set<int> named;
  for (const Case& c : cases) {
    EXPECT_TRUE(named.insert(c.id).second) << c.id << " has two names";
    for (int offset = 0; offset < (c.threeEdits ? 3 : 1); ++offset) {
      const int id = c.id + offset;
      const auto row = rows.find(id);
      ASSERT_NE(row, rows.end()) << id << " is not one row of the window";
      EXPECT_EQ(row->second->m_nKind, c.kind) << id;
      EXPECT_EQ(row->second->m_nGroup, c.group) << id;
    }
  }
}
