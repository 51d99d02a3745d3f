-- Fire Strike (a spell that acts once): a bolt of flame burns every creature of one enemy
-- troop. The battle runs this script when the spell is chosen and calls the functions of
-- SpellAct.spF01_FireStrike, each with the table as its only argument:
--   Type          1: the spell is aimed at a creature of an enemy troop
--   SetHealthBar  while the player aims: shows the damage on the aimed troop's health bars
--   Begin         the cast: the aimed troop is TacticLevel.SpellTargetTroop (its creatures
--                 in Unit), the casting troop TacticLevel.CurrentTroop
-- The enemy's shaman casts it too (its battle values name it: Spell = "spF01_FireStrike");
-- it then burns a troop of the hero.
SpellAct = SpellAct or {}
SpellAct.spF01_FireStrike = {
  Type = 1,
  -- Damage to every creature of the struck troop for each creature of the casting troop, and
  -- the most a creature can take from one strike.
  DamagePerCaster = 8,
  MaxDamage = 40,
  -- Steps (1/30 s) from the cast to the moment the flame lands.
  Delay = 15,

  -- The burst over each struck creature, and the sound of the blow.
  Particles = "particles/FireStrike.psp",
  Sound = "FireStrike.wav",

  -- The blow itself is shared with the other troop strikes (SpellFx in Spells.lua).
  Damage = function(self) return SpellFx.TroopStrikeDamage(self) end,
  SetHealthBar = function(self) SpellFx.TroopStrikeHealthBar(self) end,
  Begin = function(self) SpellFx.TroopStrikeBegin(self) end,
}
