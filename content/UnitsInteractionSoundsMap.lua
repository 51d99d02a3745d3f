-- Blow sounds, by the attacker's attack material and then the target's defence material
-- (the AttackMaterial and DefenseMaterial of the unit tables, matched exactly).
local metal = { NearDistance = 10, FarDistance = 200, Sounds = { "BlowMetal1.wav", "BlowMetal2.wav" } }
local flesh = { NearDistance = 10, FarDistance = 200, Sounds = { "BlowFlesh1.wav", "BlowFlesh2.wav" } }

UnitsInteractionSoundsMap = {
  Blade = { Armor = metal, Flesh = flesh },
  Claw = { Armor = metal, Flesh = flesh },
}
