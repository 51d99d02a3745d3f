-- The units of the battle, by name: what a creature of a troop looks like and how it fights.
-- A troop names its unit (Unit.<name>); each creature of it plays the clip sets of
-- Unit.<name>.Animation and starts with a copy of Unit.<name>.BattleParams.
--
-- Animation: the clip sets of the battle. Each set is a list of entries
--   {model, first frame, key frame, last frame, weight}
-- drawn at random by weight whenever the set starts a new clip. The model is a skinned
-- figure "mesh.skm;levels;track.ska" (the battle's figures are the "battle..." models, the
-- world map's figures made three times as large); the frames are those of its track (the
-- clip list <mesh>.clips beside the model gives each clip's range). The key frame is the moment that
-- matters: the blow lands (Attack), the arrow leaves the hand (RangeAttack), the hit is
-- felt and the number shown (Defense, DeathTactical), the spell goes off (CastTactical).
--   WaitTactical  standing in its cell (the first clip starts at a random frame)
--   MoveTactical  walking from cell to cell: the one set whose entries loop,
--                 {model, first frame, loop start, loop end, last frame, weight}; the walk
--                 plays its start, the loop as often as the way needs, then its end, and
--                 the track's root motion (the model's .trk) carries the creature along
--   Attack        a blow at a neighbour
--   RangeAttack   a shot; units that cannot shoot play a blow here
--   Defense       struck but alive
--   DeathTactical struck down; the creature stays on the last frame
--   CastTactical  casting a spell (a unit may name its set Cast instead)
--   Victory       the end of a won battle
-- Every set must be given: the battle makes all of them for every creature.
--
-- BattleParams: the numbers and names the battle and tacticAI.lua read.
--   Health               hit points of one creature
--   Speed                cells walked in one turn (0: one cell)
--   Damage               damage of one blow
--   RangeAttackDamage    damage of one shot
--   RangeAttackAbility   true for a unit that shoots
--   Intelligence         what the troop's creatures pay spells with: each creature of a
--                        casting troop pays the spell's price (GetSpellIntelligence,
--                        Spells.lua); the spell book offers the spells the first creature
--                        can pay for
--   Spell                (enemy units) the spell the unit casts in the enemy's turn, by name
--                        (tacticAI.lua): the caster keeps casting while its Intelligence pays
--   Blood                sprays of a hit: {delay in steps of 1/30 s, height above the hit
--                        point, angle in degrees (90: straight back toward the attacker; 0
--                        and 180 turn it a quarter turn one way or the other in the upright
--                        plane of the blow), particle file}
--   RangeAttackObjectID  the sub-object of the RangeAttack model that flies as the arrow (a
--                        rigid part of the model; see docs/content-pipeline.md)
--   AttackMaterial       what its blows strike with, and
--   DefenseMaterial      what it is struck on: together they choose the blow's sound
--                        (UnitsInteractionSoundsMap.lua)
--   RangeAttackObjectPSP particle file of the arrow's trail ("" for a unit that cannot shoot)
-- A missing number counts as 0; the three names must be there (an empty string is a name).
Unit = Unit or {}

local BLOOD = "particles/Blood.psp"
local TRAIL = "particles/ArrowTrail.psp"

-- The battle clips of a figure of the heroes' rig (the heroes and the archer share it):
-- idle 0-60, walk 61-91, attack 92-122 (blow at 107), defence 194-224 (hit at 203), death
-- 225-270 (hit at 231), cast 271-307 (spell at 289), victory 308-368. The frames between
-- 123 and 193 are the world map's rank change and step back.
local function FigureAnimation(model)
  return {
    WaitTactical = { {model, 0, 30, 60, 1} },
    MoveTactical = { {model, 61, 61, 91, 91, 1} },
    Attack = { {model, 92, 107, 122, 1} },
    RangeAttack = { {model, 92, 107, 122, 1} },
    Defense = { {model, 194, 203, 224, 1} },
    DeathTactical = { {model, 225, 231, 270, 1} },
    CastTactical = { {model, 271, 289, 307, 1} },
    Victory = { {model, 308, 338, 368, 1} },
  }
end

-- The hero of each class, as he stands in his own army (the classes of Hero.lua).
local function HeroUnit(model, params)
  params.RangeAttackAbility = false
  params.RangeAttackDamage = 0
  params.RangeAttackObjectID = 0
  params.RangeAttackObjectPSP = ""
  params.Blood = { {0, 0.0, 90, BLOOD} }
  return { Animation = FigureAnimation(model), BattleParams = params }
end

Unit.Warrior = HeroUnit("battleWarrior.skm;1;battleWarrior.ska", {
  Health = 120, Speed = 3, Damage = 30, Intelligence = 6, AttackMaterial = "Blade", DefenseMaterial = "Armor",
})
Unit.Mage = HeroUnit("battleMage.skm;1;battleMage.ska", {
  Health = 70, Speed = 3, Damage = 15, Intelligence = 12, AttackMaterial = "Blade", DefenseMaterial = "Flesh",
})
Unit.Valkyr = HeroUnit("battleValkyrie.skm;1;battleValkyrie.ska", {
  Health = 100, Speed = 4, Damage = 25, Intelligence = 8, AttackMaterial = "Blade", DefenseMaterial = "Armor",
})

-- The archer: the heroes' clips, and its shot 369-414 with the arrow leaving the hand at
-- 396. The arrow is sub-object 1 of its model (0 is the body and the bow).
local archer = "battleArcher.skm;1;battleArcher.ska"
Unit.Archer = {
  Animation = FigureAnimation(archer),
  BattleParams = {
    Health = 40, Speed = 3, Damage = 5, RangeAttackDamage = 12, RangeAttackAbility = true, Intelligence = 4,
    Blood = { {0, 0.0, 90, BLOOD} },
    RangeAttackObjectID = 1,
    AttackMaterial = "Blade", DefenseMaterial = "Flesh",
    RangeAttackObjectPSP = TRAIL,
  },
}
Unit.Archer.Animation.RangeAttack = { {archer, 369, 396, 414, 1} }

-- The swordsman: a foot soldier of the hero's army in the warrior's figure. It cannot shoot.
Unit.Swordsman = {
  Animation = FigureAnimation("battleWarrior.skm;1;battleWarrior.ska"),
  BattleParams = {
    Health = 55, Speed = 3, Damage = 9, RangeAttackDamage = 0, RangeAttackAbility = false, Intelligence = 3,
    Blood = { {0, 0.0, 90, BLOOD} },
    RangeAttackObjectID = 0,
    AttackMaterial = "Blade", DefenseMaterial = "Armor",
    RangeAttackObjectPSP = "",
  },
}

-- The wolf: idle 0-60, walk 61-91, attack 92-122 (bite at 110), death 123-153 (hit at 126),
-- defence 154-184 (hit at 163), cast (a howl) 185-221 (at its height at 203), victory
-- 222-282. Its world map sets (armys.lua) stay as they are.
local wolf = "battleWolf.skm;1;battleWolf.ska"
Unit.Wolf = Unit.Wolf or {}
Unit.Wolf.Animation = Unit.Wolf.Animation or {}
local wolfAnimation = Unit.Wolf.Animation
wolfAnimation.WaitTactical = { {wolf, 0, 30, 60, 1} }
wolfAnimation.MoveTactical = { {wolf, 61, 61, 91, 91, 1} }
wolfAnimation.Attack = { {wolf, 92, 110, 122, 1} }
wolfAnimation.RangeAttack = { {wolf, 92, 110, 122, 1} }
wolfAnimation.Defense = { {wolf, 154, 163, 184, 1} }
wolfAnimation.DeathTactical = { {wolf, 123, 126, 153, 1} }
wolfAnimation.CastTactical = { {wolf, 185, 203, 221, 1} }
wolfAnimation.Victory = { {wolf, 222, 252, 282, 1} }
Unit.Wolf.BattleParams = {
  Health = 30, Speed = 4, Damage = 8, RangeAttackDamage = 0, RangeAttackAbility = false, Intelligence = 0,
  -- Two sprays: one at the hit, one a little higher and later, at a steeper angle.
  Blood = { {0, 0.0, 90, BLOOD}, {3, 0.3, 60, BLOOD} },
  RangeAttackObjectID = 0,
  AttackMaterial = "Claw", DefenseMaterial = "Flesh",
  RangeAttackObjectPSP = "",
}

-- The shaman of the forest pack: a wolf-kin caster in the mage's figure (the heroes' clips).
-- It bites weakly and burns the hero's troops with Fire Strike while its Intelligence lasts
-- (Fire Strike costs 1: six casts).
Unit.Shaman = {
  Animation = FigureAnimation("battleMage.skm;1;battleMage.ska"),
  BattleParams = {
    Health = 45, Speed = 3, Damage = 6, RangeAttackDamage = 0, RangeAttackAbility = false, Intelligence = 6,
    Spell = "spF01_FireStrike",
    Blood = { {0, 0.0, 90, BLOOD} },
    RangeAttackObjectID = 0,
    AttackMaterial = "Blade", DefenseMaterial = "Flesh",
    RangeAttackObjectPSP = "",
  },
}
-- The shaman's figure among its pack's figures on the world map (the sets of armys.lua's
-- wolf): it walks, stands watching an approaching hero, and falls. Its standing clip names
-- the track by its second name, as the wolf's does, so that it stops walking when it stops.
local shamanWorld = "heroMage.skm;1;heroMage.ska"
local shamanStand = "heroMage.skm;1;heroMageStand.ska"
Unit.Shaman.Animation.MoveWorld = { {shamanWorld, 61, 61, 91, 91, 1} }
Unit.Shaman.Animation.Stop = { {shamanStand, 0, 10, 50, 60, 1} }
Unit.Shaman.Animation.Death = { {shamanWorld, 225, 270, 1} }

-- The numbers that rise over a struck creature: font, size, colour of a blow and of a
-- killing blow, rise in pixels per second, life in seconds, and OffsetHeight, how far above
-- twice the creature's height the number starts.
HealthUpper = HealthUpper or {}
HealthUpper.Font = HealthUpper.Font or "fCenturyGothic"
HealthUpper.Size = HealthUpper.Size or 28
HealthUpper.ColorNormal = HealthUpper.ColorNormal or "colorYellow.tga"
HealthUpper.ColorDeath = HealthUpper.ColorDeath or "mdlRed.tga"
HealthUpper.SpeedUp = HealthUpper.SpeedUp or 40
HealthUpper.TimeLife = HealthUpper.TimeLife or 1.5
HealthUpper.OffsetHeight = HealthUpper.OffsetHeight or 0.5
