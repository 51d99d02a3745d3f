-- Lightning (a spell that acts once): a stroke from the sky hits every creature of one enemy
-- troop. It stands in the air page's slot 6 of the code-built spell book (air, level 2,
-- number 3), the one spell that book lets the hero accept on the world map. The battle runs
-- this script when the spell is chosen and calls the functions of SpellAct.spA07_Lightning,
-- each with the table as its only argument:
--   Type          1: the spell is aimed at a creature of an enemy troop
--   SetHealthBar  while the player aims: shows the damage on the aimed troop's health bars
--   Begin         the cast: the aimed troop is TacticLevel.SpellTargetTroop (its creatures
--                 in Unit), the casting troop TacticLevel.CurrentTroop
SpellAct = SpellAct or {}
SpellAct.spA07_Lightning = {
  Type = 1,
  -- Damage to every creature of the struck troop for each creature of the casting troop, and
  -- the most a creature can take from one stroke (a level 2 spell: more than Fire Strike).
  DamagePerCaster = 10,
  MaxDamage = 50,
  -- Steps (1/30 s) from the cast to the moment the stroke lands.
  Delay = 10,

  -- The burst over each struck creature, and the sound of the blow.
  Particles = "particles/Sparks.psp",
  Sound = "FireStrike.wav",

  -- The blow itself is shared with the other troop strikes (SpellFx in Spells.lua).
  Damage = function(self) return SpellFx.TroopStrikeDamage(self) end,
  SetHealthBar = function(self) SpellFx.TroopStrikeHealthBar(self) end,
  Begin = function(self) SpellFx.TroopStrikeBegin(self) end,
}
