-- The keys of the world map, by key name (the names of the key list: "W", "Up", "PgDown",
-- "Space", ...). The world level reads them when it starts; change a name here to move a key.
-- Keep them apart from the fixed keys of the world map: F5 quick save, F8 quick load,
-- Escape game menu, 1/2/3 camera views, M map, B spell book, J notes (not in the editor,
-- where J hides the boxes), U army, I inventory (L, F1 and F4 are kept free).
Input = {
  -- The free camera: forward/back along the view, left/right across it, up/down away from
  -- and toward the looked-at point (between Camera.WorldLevel.MinDistanse and MaxDistanse).
  CameraForward = "Up",
  CameraBack = "Down",
  CameraLeft = "Left",
  CameraRight = "Right",
  CameraUp = "PgUp",
  CameraDown = "PgDown",
  -- The battle uses CameraForward/Back/Left/Right too (the screen edges move it as well), and
  -- flies the camera to the acting troop with this key.
  ToCurrentTroop = "T",
  CameraToggle = "C",   -- kept for the camera modes; the world map does not use it yet
  HeroToCamera = "H",   -- kept for bringing the camera back to the hero
  -- The hero's own walk. Back, left and right also stop a walk to a clicked target.
  HeroForward = "W",
  HeroBack = "S",
  HeroLeft = "A",
  HeroRight = "D",
  -- The battle: the acting troop waits (acts again after the others) or ends its turn.
  Wait = "W",
  Skip = "Space",

  -- The world editor (EditorUtils.lua turns it on). Its window shows or folds away, and the
  -- camera looks straight down at the ground.
  ToggleDialog = "F2",
  LookDown = "F3",
  -- The editor's own keys, read only with the editor on: the gizmo's mode (move, turn,
  -- scale) and axis (X, Y and - since Ctrl+Z is undo - V for Z), the camera onto the
  -- selected object, and the selected scenery object set onto the ground. The editor also
  -- has fixed keys: Escape leaves an add mode, Delete deletes the selection, Ctrl+Z or
  -- Alt+Backspace undoes, Ctrl+click clones, J hides the boxes while held.
  Editor = {
    Move = "Q",
    Rotation = "E",
    Scale = "R",
    JumpToSelect = "F",
    AlignToContinent = "G",
    axesX = "X",
    axesY = "Y",
    axesZ = "V",
  },
}
