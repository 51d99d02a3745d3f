-- The battle's table. The world level runs this script when it starts; the battle reads and
-- fills it. armyWhoAttack is the enemy army that attacked the hero (nil outside a battle):
-- an army sets it when it starts the battle, and a saved game restores it.
TacticLevel = {
  armyWhoAttack = nil,
}

-- Placing of the armies at a battle's start. Cells are {column, row} of the hex field, the
-- centre cell being {0, 0}; the hero's army stands south (negative rows), the enemy north.
-- Each troop stands in the pattern OffsUnit around its head cell; the enemy's side uses the
-- pattern turned round. A field of radius 120 holds every slot below.
--
-- The letter of a slot also orders troops of equal speed in battle: F to J give 1, 3, .., 9,
-- A to E 11, .., 19, M to Q 2, .., 10, R to V 12, .., 20; any other letter 0.

-- Creature k of a troop (from 1) stands {dcol, drow} from the head cell: a block of three
-- columns and three rows with the tenth creature beside it.
TacticLevel.OffsUnit = {
  { 0, 0 }, { -1, 0 }, { 1, 0 },
  { 0, -1 }, { -1, -1 }, { 1, -1 },
  { 0, -2 }, { -1, -2 }, { 1, -2 },
  { 2, 0 },
}

-- The hero's slots, one per troop of the hero's army in order (the first troop is the hero's
-- own): the front line, then the line behind it, then one on the left wing.
local heroSlots = {
  { liter = "F", headPos = { 0, -3 } },
  { liter = "G", headPos = { -4, -3 } },
  { liter = "H", headPos = { 4, -3 } },
  { liter = "I", headPos = { -8, -3 } },
  { liter = "J", headPos = { 8, -3 } },
  { liter = "M", headPos = { 0, -7 } },
  { liter = "N", headPos = { -4, -7 } },
  { liter = "O", headPos = { 4, -7 } },
  { liter = "P", headPos = { -8, -7 } },
  { liter = "Q", headPos = { 8, -7 } },
  { liter = "K", headPos = { -12, -3 } },
}

-- Entry i is the slot of the hero's troop i; troops without creatures leave theirs empty.
function TacticLevel:PlacingHeroTroop()
  local result = {}
  for i, slot in ipairs(heroSlots) do
    result[i] = { liter = slot.liter, headPos = { slot.headPos[1], slot.headPos[2] } }
  end
  return result
end

-- The enemy's slots in the order they are filled (entries 11 to 20).
TacticLevel.OrderPlace = {
  [11] = "A", [12] = "B", [13] = "C", [14] = "D", [15] = "E",
  [16] = "R", [17] = "S", [18] = "T", [19] = "U", [20] = "V",
}

-- Per letter: the enemy troop standing there (from 1; 900 or more leaves the slot empty, as
-- does a number beyond the enemy's troops) and its head cell.
TacticLevel.PlaceTroop = {
  A = { uiTroop = 1, headPos = { 0, 3 } },
  B = { uiTroop = 2, headPos = { -4, 3 } },
  C = { uiTroop = 3, headPos = { 4, 3 } },
  D = { uiTroop = 4, headPos = { -8, 3 } },
  E = { uiTroop = 5, headPos = { 8, 3 } },
  R = { uiTroop = 6, headPos = { 0, 7 } },
  S = { uiTroop = 7, headPos = { -4, 7 } },
  T = { uiTroop = 8, headPos = { 4, 7 } },
  U = { uiTroop = 9, headPos = { -8, 7 } },
  V = { uiTroop = 10, headPos = { 8, 7 } },
}
