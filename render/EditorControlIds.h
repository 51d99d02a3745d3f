#pragma once
// The numbers of the editor window's controls that code outside the window reaches it by:
// the window makes its controls under these numbers (editor/EditorDialogControls.cpp) and
// its handlers react to them, and the selection boxes, the world objects' panels and the
// editor utilities fill and read them through iEditorDialog (render/EditorMode.h). One
// table, so that a control cannot be renumbered on one side only.
//
// In the position rows the three edit boxes are x, height and z: the first id and the two
// after it (CEditorFields::SetVector).
enum E_EDITOR_CONTROL : int {
  // Always shown: the gizmo's mode, frame and axis radio buttons, the town list.
  EC_RADIO_MOVE = 329,
  EC_RADIO_ROTATE = 330,
  EC_RADIO_SCALE = 331,
  EC_RADIO_WORLD = 332,
  EC_RADIO_LOCAL = 333,
  EC_RADIO_AXIS_X = 433,
  EC_RADIO_AXIS_HEIGHT = 434,
  EC_RADIO_AXIS_DEPTH = 435,
  EC_TOWN_COMBO = 319,

  // The town's and the house's rows.
  EC_TOWN_POSITION_X = 321,
  EC_TOWN_TURN = 327,
  EC_TOWN_SCALE = 441,
  EC_HOUSE_COMBO = 320,
  EC_HOUSE_POSITION_X = 324,
  EC_HOUSE_TURN = 328,
  EC_HOUSE_SCALE = 443,

  // The group of templates every object panel shares.
  EC_GROUP_COMBO = 438,

  // The static object's panel and its gizmo.
  EC_OBJECT_MODEL_COMBO = 337,
  EC_OBJECT_EFFECT_COMBO = 340,
  EC_OBJECT_VIEW_DISTANCE = 447,
  EC_OBJECT_RANGE_COMBO = 343,
  EC_OBJECT_POSITION_X = 345,
  EC_OBJECT_ROTATION_X = 349,
  EC_OBJECT_SCALE_X = 353,
  EC_GIZMO_MODEL_COMBO = 357,
  EC_GIZMO_REFLECT_CHECK = 342,
  EC_GIZMO_EFFECT_COMBO = 359,
  EC_GIZMO_DISTANCE = 361,
  EC_GIZMO_RANGE_COMBO = 445,

  // The particle system's panel.
  EC_PSP_COMBO = 367,
  EC_PSP_POSITION_X = 368,
  EC_PSP_DISTANCE = 455,

  // The tree's panel.
  EC_TREE_COMBO = 376,
  EC_TREE_POSITION_X = 377,
  EC_TREE_POSITION_HEIGHT = 378,
  EC_TREE_POSITION_Z = 379,
  EC_TREE_TURN = 381,

  // The NPC's panel.
  EC_NPC_COMBO = 387,
  EC_NPC_POSITION_X = 388,
  EC_NPC_TURN = 392,
  EC_NPC_EFFECT_COMBO = 394,

  // The town decoration's (skinned figure's) panel.
  EC_SKM_UNIT_COMBO = 400,
  EC_SKM_POSITION_X = 401,
  EC_SKM_TURN = 405,
  EC_SKM_EFFECT_COMBO = 407,
  EC_SKM_CLIP_LIST = 450,

  // The scripted object's panel.
  EC_SAO_COMBO = 476,
  EC_SAO_POSITION_X = 477,
  EC_SAO_TURN = 481,
  EC_SAO_EFFECT_COMBO = 483,

  // The army marker's row.
  EC_ARMY_COMBO = 462,
  EC_ARMY_X = 468,
  EC_ARMY_Z = 469,
  EC_ARMY_RADIUS = 470,
};
