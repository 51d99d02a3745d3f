-- The test shader scene: many copies of the creature model "torso" (effect "creature"),
-- to try effects and measure drawing. The scene runs this script once when it is built
-- (with Lua's math library open) and then reads these globals:
--
--   begFrame  the frame every copy starts at; truncated, and kept within the model's
--             frames ("torso" has 30: 0 .. 29)
--   countMesh how many copies to show, the one the camera looks at included; truncated,
--             and it must lie between 1 and 10001 (any other value stops the scene)
--   curLOD    the level of detail of every copy; truncated, and kept within the model's
--             levels (0 is the finest)
--   CalcPos   function(elapsedMs): computes the next position and leaves it in the globals
--             x, y and z (numbers). The scene calls it once for each further copy, in
--             order, when it is built (copy 1 gets the first position, copy 2 the next ...)
--             and then once every update for the copy the camera looks at.
--   x, y, z   the position CalcPos left; before the first call, the place of the copy the
--             camera looks at.
--
-- Keys in the scene: W/S zoom in and out, A/D turn, Q/Z lift the camera, the right mouse
-- button held turns the camera with the mouse, 1 .. 0 choose the level of detail 0 .. 9,
-- Space starts and stops the animation, the arrows step the frames, Page Up/Page Down turn
-- the model, Escape leaves.

-- The number of copies and the layout keep values that were set before the script ran (the
-- developer console or a benchmark may set them); otherwise these defaults hold.
begFrame = 0
countMesh = countMesh or 100
curLOD = 0

-- Where the copies go: "grid" lays them out in rows of `gridColumns`, `spacing` units
-- apart, centred on the origin; "spiral" winds them outwards round the origin.
layout = layout or "grid"
spacing = spacing or 2.5
gridColumns = gridColumns or 10

-- The copy the camera looks at stands at the origin until the first update.
x, y, z = 0, 0, 0

-- Copies placed so far (the copy the camera looks at is number 0).
local placed = 0

function CalcPos(elapsedMs)
  placed = placed + 1
  if placed >= countMesh then
    -- Every copy has its place: the calls of each update keep the viewed copy at the origin.
    x, y, z = 0, 0, 0
    return
  end
  if layout == "spiral" then
    -- An arithmetic spiral: each copy a little further round and further out.
    local angle = placed * 0.5
    local radius = spacing * math.sqrt(placed)
    x, y, z = radius * math.cos(angle), 0, radius * math.sin(angle)
  else
    local rows = math.ceil(countMesh / gridColumns)
    local column = placed % gridColumns
    local row = math.floor(placed / gridColumns)
    x = (column - (gridColumns - 1) / 2) * spacing
    y = 0
    z = (row - (rows - 1) / 2) * spacing
  end
end
