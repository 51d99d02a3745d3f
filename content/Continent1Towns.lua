-- The towns of continent 1, read when the world level builds its houses (and by the town
-- information tables). Town[name] = {
--   Pos = {x, y, z},      where the town stands (y above the ground)
--   Rot = degrees,        its turn about the vertical
--   Contour = model,      optional: the model whose first node outlines the town's ground
--                         (inside it the hero is "in town"); the model named with
--                         "Collision" appended blocks the hero
--   Houses = { name = house, ... } }
-- A house = { Pos = {x, y, z} and Rot (relative to the town), and its lists, each entry
-- placed relative to the house:
--   Objs  = scenery: {model, {gizmo model, gizmo effect, gizmo range} or nil, {x, y, z},
--           {rotation x, y, z in degrees}, {scale x, y, z}, view range, reflected, effect}
--           (ranges are names of GizmoRanges; a gizmo model's node "Contour" blocks the
--           hero; an effect named "FXMoveTC..." scrolls the textures)
--   Npcs  = people: {name in NPC, {x, y, z}, rotation, effect}
--   Saos  = scripted figures: {name in SAO, {x, y, z}, rotation, effect, {scale x, y, z}}
--   Trees = {tree name, {x, y, z}, rotation}
--   Skms  = animated decorations: {Effect = name, Pos = {x, y, z}, Rot = degrees,
--           Anim = {{unit name in Unit, animation name, number}, ...}}
--   Psps  = particle systems: {file, {x, y, z}, update distance} }
DoFile("GizmoRanges")

-- The buildings stand three times the size of their models.
local S = {3, 3, 3}
local UPRIGHT = {0, 0, 0}
local EFFECT = "ObjectsNoDiffuse"
-- A house model with its gizmo: the low house from afar and the outline that blocks.
local HOUSE_GIZMO = function() return {"HouseGizmo", EFFECT, "medium"} end

Town = {
  Riverford = {
    Pos = {-500, 0, 170},
    Rot = 0,
    Contour = "TownContour",
    Houses = {
      -- The smith's house: smoke from its chimney, the smith at his anvil and a dog. The
      -- people stand on its south side, the one that faces the square and the gate. A
      -- figure's front is its -z, so a turn of 180 would show Brenna's back to the hero who
      -- comes from there: -35 turns her to face the square and the gate (south by east).
      Smithy = {
        Pos = {-14, 0, 8},
        Rot = 20,
        Objs = {
          {"House", HOUSE_GIZMO(), {0, 0, 0}, UPRIGHT, S, "far", false, EFFECT},
        },
        Npcs = {
          {"Brenna", {0, 0, -9}, -35, "Creature"},
        },
        Trees = {
          {"Fir1", {-8, 0, -6}, 0},
          {"Birch2", {8, 0, -7}, 40},
        },
        Skms = {
          {Effect = "Creature", Pos = {-6, 0, -8}, Rot = 90, Anim = {{"Smith", "Hammer", 1}, {"Smith", "Rest", 1}}},
          {Effect = "Creature", Pos = {-11, 0, -4}, Rot = 90, Anim = {{"Dog", "Sit", 1}}},
        },
        Psps = {
          -- The chimney's top: the house model's chimney at (0.8, 3.4, -0.52), times 3.
          {"particles/Smoke.psp", {2.4, 10.5, -1.6}, 300},
        },
      },
      -- The mill by the water, seen again in it (reflected), with a shed that blocks the
      -- way without a far model.
      Mill = {
        Pos = {16, 0, 4},
        Rot = 90,
        Objs = {
          {"House", HOUSE_GIZMO(), {0, 0, 0}, UPRIGHT, S, "far", true, EFFECT},
          {"House", {"HouseContour", EFFECT, "near"}, {0, 0, -14}, {0, 90, 0}, {2, 2, 2}, "medium", false, EFFECT},
        },
        Npcs = {
          {"Miller", {0, 0, 9}, 180, "Creature"},
        },
        Trees = {
          {"Fir2", {10, 0, 8}, 15},
        },
      },
      -- The guardhouse by the town gate (20 units behind it).
      Guardhouse = {
        Pos = {0, 0, -18},
        Rot = 0,
        Objs = {
          {"House", HOUSE_GIZMO(), {0, 0, 0}, UPRIGHT, S, "far", false, EFFECT},
          -- The banner on the square, at the town's centre (18 units in front of the house).
          {"Banner", nil, {0, 0, 18}, UPRIGHT, S, "medium", false, "Standard"},
        },
        Saos = {
          {"saoTownGate", {0, 0, -20}, 180, "Creature", {2, 2, 2}},
        },
        Psps = {
          {"particles/Smoke.psp", {2.4, 10.5, -1.6}, 300},
        },
      },
    },
  },
}
