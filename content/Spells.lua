-- The battle spells: the spell book's table, their prices and the helpers their scripts share.
--
-- Spell[school][level][number] is what the spell book lists (school 1 fire, 2 water, 3 air,
-- 4 earth; level 1 to 4; number 1 to 4):
--   NameFile  the spell's name: its script is NameFile .. ".lua" (in this folder) and its
--             first five characters ("sp", the school letter, two digits) choose how the
--             battle treats it
--   Learned   true when the hero's army knows the spell (the book lists only those)
--   Caption   the spell's name as the player reads it
--   Text      one line telling what it does
-- Spell[name] (by the spell's name) holds Level, the price class the battle charges for
-- (GetSpellIntelligence below). Some spell scripts add their own functions to this entry.
--
-- To add a spell: give it a free place here, an entry by name with its Level, and a script
-- of that name (see spF01_FireStrike.lua for a spell that acts once, spW03_Regeneration.lua
-- for one that lasts on a troop).
Spell = Spell or {}

local FIRE, WATER, AIR, EARTH = 1, 2, 3, 4

-- Puts a spell in the book at (school, level, number) and by name with its level.
local function Learn(school, level, number, name, caption, text)
  Spell[school] = Spell[school] or {}
  Spell[school][level] = Spell[school][level] or {}
  Spell[school][level][number] = { NameFile = name, Learned = true, Caption = caption, Text = text }
  Spell[name] = Spell[name] or {}
  Spell[name].Level = level
end

Learn(FIRE, 1, 1, "spF01_FireStrike", "Fire Strike", "A bolt of flame burns one enemy troop.")
Learn(FIRE, 1, 4, "spF04_FireRain", "Fire Rain", "Fire falls on a place: every creature near it burns.")
Learn(WATER, 1, 3, "spW03_Regeneration", "Regeneration", "One of your troops heals at each of its next three turns.")
Learn(WATER, 4, 1, "spW10_Resurrection", "Resurrection", "The fallen of one of your troops rise again.")
Learn(AIR, 1, 3, "spA03_Mark", "Mark", "Marks one of your troops as bait: the enemy goes for it for three turns.")
Learn(AIR, 2, 1, "spA05_Teleport", "Teleport", "Moves one troop to any free place within reach.")
-- Air, level 2, number 3 is the air page's slot 6 of the code-built spell book: the one spell
-- that book lets the hero accept on the world map.
Learn(AIR, 2, 3, "spA07_Lightning", "Lightning", "A stroke from the sky hits every creature of one enemy troop.")

-- The Intelligence every creature of the casting troop pays for a spell of a level: one
-- point per level. The battle truncates the answer to a whole number.
function GetSpellIntelligence(level)
  level = tonumber(level)
  if level == nil or level ~= level or level < 1 then return 1 end
  return math.min(math.floor(level), 4)
end

-- Helpers for the spell scripts.
SpellFx = SpellFx or {}

-- Plays a sound of the content once (quietly nothing where sounds cannot play).
function SpellFx.Sound(name)
  if type(_PlaySound) == "function" then _PlaySound(name, 1) end
end

-- A burst of particles (a ".psp" file) at a place, left to burn out in the battle.
-- Answers the particle system, or nil where none can be made.
function SpellFx.Burst(file, x, y, z)
  if type(ParticleSystem) ~= "table" or type(ParticleSystem.new) ~= "function" then return nil end
  local ps = ParticleSystem:new(true)
  ps:LoadFromFile(file)
  ps:SetPos(x, y, z)
  ps:Start()
  return ps
end

-- The two glowing rings a lasting spell hangs over its troop's banner (PSMesh, PSDetMesh):
-- particle meshes on the small ring model "spRing" (spRing.gdl), started and shown. The battle keeps
-- them above the banner. Answers the two, or nils where none can be made.
function SpellFx.Rings(psp, detailPsp)
  if type(ParticleSystemMesh) ~= "table" or type(ParticleSystemMesh.new) ~= "function" then return nil, nil end
  local ring = ParticleSystemMesh:new("spRing", "Default", psp, false, true)
  local detail = ParticleSystemMesh:new("spRing", "Default", detailPsp, false, true)
  ring:Start()
  detail:Start()
  return ring, detail
end

-- Deletes what SpellFx.Rings made (either may be nil).
function SpellFx.DeleteRings(holder)
  if type(holder) ~= "table" then return end
  if holder.PSMesh ~= nil then holder.PSMesh:Delete() end
  if holder.PSDetMesh ~= nil then holder.PSDetMesh:Delete() end
  holder.PSMesh, holder.PSDetMesh = nil, nil
end

-- The creatures of the troop a spell aims at, as the battle describes it in
-- TacticLevel.SpellTargetTroop ({cursorUnit, Unit = {creatures}, Type, StandardInfo}).
function SpellFx.TargetCreatures()
  local info = type(TacticLevel) == "table" and TacticLevel.SpellTargetTroop or nil
  local list = {}
  if type(info) ~= "table" or type(info.Unit) ~= "table" then return list end
  for k = 1, 10 do
    local creature = info.Unit[k]
    if creature ~= nil then list[#list + 1] = creature end
  end
  return list
end

-- The battle's creatures as far as the battle has shown them to the scripts: every troop is
-- described in TacticLevel.CurrentTroop when its turn begins, and the battle's bar hears of
-- it right after (GUIScene.TacticLevel:NextTroop). Spells aimed at a place (Fire Rain) look
-- for their victims here. The list starts empty with every battle (the bar's Load), so no
-- creature of an ended battle is ever touched. Keyed by the creature's own battle values
-- table, which stays the same while the battle hands out new handles of the creature.
SpellFx.Known = {}

-- The ring lists of the lasting spells (SpellFx.HangRings): the rings of an ended battle
-- went with it, so every battle starts them empty too.
SpellFx.RingLists = SpellFx.RingLists or {}

function SpellFx.Forget()
  SpellFx.Known = {}
  for list in pairs(SpellFx.RingLists) do
    for i = #list, 1, -1 do list[i] = nil end
  end
end

function SpellFx.Remember(info)
  if type(info) ~= "table" or type(info.Unit) ~= "table" then return end
  for k = 1, 10 do
    local creature = info.Unit[k]
    if creature ~= nil then
      local ok, params = pcall(function() return creature:BattleInfo() end)
      if ok and type(params) == "table" then SpellFx.Known[params] = creature end
    end
  end
end

-- The known creatures still alive within radius of (x, z): {creature, distance} each.
function SpellFx.CreaturesNear(x, z, radius)
  local found = {}
  if type(x) ~= "number" or type(z) ~= "number" or type(radius) ~= "number" then return found end
  for params, creature in pairs(SpellFx.Known) do
    if type(params.Health) == "number" and params.Health > 0 then
      local p = creature:GetPos()
      local dx, dz = p[1] - x, p[3] - z
      local d = math.sqrt(dx * dx + dz * dz)
      if d <= radius then found[#found + 1] = { creature = creature, distance = d } end
    end
  end
  return found
end

if type(GUIScene) == "table" and type(GUIScene.TacticLevel) == "table" then
  local bar = GUIScene.TacticLevel
  local barLoad, barNextTroop = bar.Load, bar.NextTroop
  bar.Load = function(self, ...)
    SpellFx.Forget()
    return barLoad(self, ...)
  end
  bar.NextTroop = function(self, ...)
    if type(TacticLevel) == "table" then SpellFx.Remember(TacticLevel.CurrentTroop) end
    return barNextTroop(self, ...)
  end
end

-- The casting troop's creatures (TacticLevel.CurrentTroop.Unit, the banner's bearer first).
function SpellFx.Casters()
  local current = type(TacticLevel) == "table" and TacticLevel.CurrentTroop or nil
  local list = {}
  if type(current) ~= "table" or type(current.Unit) ~= "table" then return list end
  for k = 1, 10 do
    local creature = current.Unit[k]
    if creature ~= nil then list[#list + 1] = creature end
  end
  return list
end

-- Where the casting troop stands (its first creature), or nil.
function SpellFx.CasterPlace()
  local caster = SpellFx.Casters()[1]
  if caster == nil then return nil end
  local p = caster:GetPos()
  return p[1], p[3]
end

-- Whether a creature still stands (its battle values' Health above 0).
function SpellFx.Alive(creature)
  local params = creature:BattleInfo()
  return type(params) == "table" and type(params.Health) == "number" and params.Health > 0
end

-- Strikes a creature with damage: the number rises, the creature flinches (or falls) as the
-- blow lands delay steps (1/30 s) from now, facing the place (x, z) the blow came from.
function SpellFx.Strike(creature, damage, x, z, delay)
  creature:SetSubHealth(damage)
  creature:PlayDefense(x or -100000, z or -100000, delay)
end

-- What a spell that strikes one whole troop once does (Fire Strike, Lightning). The spell's
-- table holds DamagePerCaster, MaxDamage, Delay (steps from the cast to the blow), Particles
-- (the ".psp" burst over each victim) and Sound; its Damage, SetHealthBar and Begin call
-- these three.
function SpellFx.TroopStrikeDamage(spell)
  local casters = math.max(1, #SpellFx.Casters())
  return math.min(spell.MaxDamage, spell.DamagePerCaster * casters)
end

function SpellFx.TroopStrikeHealthBar(spell)
  local damage = SpellFx.TroopStrikeDamage(spell)
  for _, creature in ipairs(SpellFx.TargetCreatures()) do creature:SetHealthBar(damage) end
end

function SpellFx.TroopStrikeBegin(spell)
  local damage = SpellFx.TroopStrikeDamage(spell)
  local x, z = SpellFx.CasterPlace()
  for _, creature in ipairs(SpellFx.TargetCreatures()) do
    if SpellFx.Alive(creature) then
      SpellFx.Strike(creature, damage, x, z, spell.Delay)
      local p = creature:GetPos()
      SpellFx.Burst(spell.Particles, p[1], p[2], p[3])
    end
  end
  SpellFx.Sound(spell.Sound)
end

-- The battle's index of the troop a spell aims at, counted from 0 within its side, and
-- whether it is an enemy troop; nil when the battle cannot tell. The turn engine names
-- troops 1.. (the hero's first): the aimed troop is the one whose first creature's battle
-- values are those of a creature of TacticLevel.SpellTargetTroop.
function SpellFx.TargetTroopIndex()
  local engine = type(GUIScene) == "table" and type(GUIScene.TacticLevel) == "table" and GUIScene.TacticLevel.engine
                 or nil
  if engine == nil or engine.GetBP == nil or engine.IsHeroTroop == nil then return nil end
  local mine = {}
  for _, creature in ipairs(SpellFx.TargetCreatures()) do mine[creature:BattleInfo()] = true end
  local heroes = 0
  for i = 1, 22 do
    local hero = engine:IsHeroTroop(i) == true
    local bp = engine:GetBP(i)
    if type(bp) == "table" and mine[bp] then
      if hero then return heroes, false end
      return i - heroes - 1, true
    end
    if hero then heroes = heroes + 1 end
  end
  return nil
end

-- The rings of a lasting spell over each troop that bears it. A lasting spell's script table
-- is one for all the troops that bear the spell, while each troop has its own rings; when
-- the battle ends a spell (its Delete), the rings that go are those over the troop the
-- battle described last (TacticLevel.SpellTargetTroop, built for the troop whose spell
-- runs or is replaced), else over the banner of CurStandardInfo.
-- holder: the table the battle reads the newest rings from (PSMesh, PSDetMesh); live: the
-- list of every pair still shown.
function SpellFx.HangRings(holder, live, psp, detailPsp)
  SpellFx.RingLists[live] = true
  local ring, detail = SpellFx.Rings(psp, detailPsp)
  holder.PSMesh, holder.PSDetMesh = ring, detail
  if ring ~= nil then live[#live + 1] = { PSMesh = ring, PSDetMesh = detail } end
end

function SpellFx.DropRings(holder, live)
  if #live == 0 then return end
  local info = type(TacticLevel) == "table" and TacticLevel.SpellTargetTroop or nil
  local place = type(info) == "table" and type(info.StandardInfo) == "table" and info.StandardInfo or CurStandardInfo
  local best, bestDistance = #live, math.huge
  if type(place) == "table" and type(place.x) == "number" and type(place.z) == "number" then
    for i, pair in ipairs(live) do
      local x, _, z = pair.PSMesh:GetPos()
      local d = (x - place.x) * (x - place.x) + (z - place.z) * (z - place.z)
      if d < bestDistance then best, bestDistance = i, d end
    end
  end
  local pair = table.remove(live, best)
  if holder.PSMesh == pair.PSMesh then holder.PSMesh, holder.PSDetMesh = nil, nil end
  SpellFx.DeleteRings(pair)
end
