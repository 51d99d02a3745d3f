-- Mark (a spell that lasts three battle turns on one of your troops): the troop is marked
-- as bait, and the enemy weighs it higher while the mark lasts. A red ring glows over its
-- banner. Marking the same troop again starts the mark afresh.
-- The battle runs this script whenever the spell is cast and calls the functions of
-- Spell.spA03_Mark (the spell book's entry of this spell, content/Spells.lua) with the table
-- as their only argument:
--   Begin   the cast (the troop is TacticLevel.SpellTargetTroop)
--   Delete  the mark ends
--   MainObject.Finish  PSMesh and PSDetMesh: the rings Begin made, which the battle keeps
--                      over the banner
Spell = Spell or {}
local spell = Spell.spA03_Mark or {}
Spell.spA03_Mark = spell
spell.Level = spell.Level or 1
spell.MainObject = spell.MainObject or { Finish = {} }
spell.Rings = spell.Rings or {}

spell.Begin = function(self)
  SpellFx.HangRings(self.MainObject.Finish, self.Rings, "particles/MarkRing.psp", "particles/MarkSpark.psp")
end

spell.Delete = function(self)
  SpellFx.DropRings(self.MainObject.Finish, self.Rings)
end
