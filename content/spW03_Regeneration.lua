-- Regeneration (a spell that lasts on one of your troops): at each of the troop's next
-- MainObjectTable.QnTurn turns every creature of it heals Heal points (never beyond its full
-- health). Two rings glow over the troop's banner while it lasts. Casting it again on the
-- same troop starts it afresh.
-- The battle runs this script whenever the spell is chosen and calls the functions of
-- SpellAct.spW03_Regeneration with the table as their only argument:
--   Type           3: aimed at a creature of one of your troops
--   Begin          the cast; answering true would end the spell at once
--   BeginUnitMain  at each turn of the troop; the troop is TacticLevel.SpellTargetTroop
--   Delete         the spell ends
--   CastValue      what the unit panel shows beside the spell
--   MainObjectTable.QnTurn            how many of the troop's turns it lasts
--   MainObjectTable.FinishHeartTable  PSMesh and PSDetMesh: the rings Begin made, which the
--                                     battle keeps over the banner
-- Before Begin and each BeginUnitMain the battle sets CurStandardInfo {x, y, z, height} to
-- the troop's banner.
SpellAct = SpellAct or {}
local spell = SpellAct.spW03_Regeneration or {}
SpellAct.spW03_Regeneration = spell
spell.Type = 3
spell.Heal = 12
spell.MainObjectTable = spell.MainObjectTable or { FinishHeartTable = {} }
spell.MainObjectTable.QnTurn = 3
spell.Rings = spell.Rings or {}   -- the rings of every troop that bears the spell

spell.Begin = function(self)
  SpellFx.HangRings(self.MainObjectTable.FinishHeartTable, self.Rings, "particles/RegenerationRing.psp",
                    "particles/RegenerationSpark.psp")
  return false
end

spell.BeginUnitMain = function(self)
  for _, creature in ipairs(SpellFx.TargetCreatures()) do
    if SpellFx.Alive(creature) then creature:AddHealth(self.Heal) end
  end
end

spell.Delete = function(self)
  SpellFx.DropRings(self.MainObjectTable.FinishHeartTable, self.Rings)
end

spell.CastValue = function(self)
  return self.Heal
end
