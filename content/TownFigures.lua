-- The town's animated figures: the clips a house's Skms entries name. A Skms entry reads
--   { Effect = "Creature", Pos = {x, y, z}, Rot = degrees about y,
--     Anim = { {"Smith", "Hammer", 1}, {"Smith", "Rest", 1} } }
-- and plays, at random by weight, every clip of Unit[name].Animation[animation] for each of
-- its Anim entries ({unit, animation, a number the world editor shows}). The value of an
-- animation is one clip or a list of clips; a clip is
--   {figure, first frame, last frame, weight}                          (played once) or
--   {figure, first frame, loop start, loop end, last frame, weight}   (a looping clip)
-- on the frames of the figure's track (see its ".clips" file beside the model).
Unit = Unit or {}

-- The smith at his anvil: hammer 0-30, rest 31-91. He strikes three times as often as he
-- rests.
local smith = "townSmith.skm;1;townSmith.ska"
Unit.Smith = Unit.Smith or {}
Unit.Smith.Animation = Unit.Smith.Animation or {}
Unit.Smith.Animation.Hammer = { {smith, 0, 30, 3} }
Unit.Smith.Animation.Rest = {smith, 31, 91, 1}

-- The smith's dog, sitting by the forge: wag 0-30, look 31-91.
local dog = "townDog.skm;1;townDog.ska"
Unit.Dog = Unit.Dog or {}
Unit.Dog.Animation = Unit.Dog.Animation or {}
Unit.Dog.Animation.Sit = {
  {dog, 0, 30, 2},   -- wags its tail
  {dog, 31, 91, 1},  -- looks round
}
