-- The battle's rules that the program asks of the scripts. A modder changes the damage, the
-- number of blows it takes to kill and the distances a unit walks and shoots here.
--
-- Creatures reach these functions as their BattleParams tables (Unit.<name>.BattleParams as
-- the unit list of the troop gives them): Health, Speed, Damage, RangeAttackDamage,
-- RangeAttackAbility, Intelligence. Missing or mistyped values count as 0.
TacticAI = TacticAI or {}

local function Number(t, key)
  local v = type(t) == "table" and t[key] or nil
  if type(v) ~= "number" or v ~= v then return 0 end
  return v
end

-- The damage one creature deals with a blow ("attack") or a shot ("shoot").
local function BlowDamage(params, kind)
  if kind == "shoot" then return Number(params, "RangeAttackDamage") end
  return Number(params, "Damage")
end

TacticAI.AttackCalculation = {}

-- attackers: array of the attackers' tables; target: the target's table; kind: "attack" or
-- "shoot"; heroAlone: true when the hero strikes on its own.
-- Returns the damage. A negative answer -n is a critical blow of n: the program shows it
-- with the critical text and predicts only n / 2 of it beforehand. Here the hero alone
-- strikes critically, twice as hard.
function TacticAI.AttackCalculation:CalcAndRetAttack(attackers, target, kind, heroAlone)
  local damage = 0
  for _, attacker in ipairs(attackers) do
    damage = damage + BlowDamage(attacker, kind)
  end
  damage = math.floor(damage)
  if heroAlone and damage > 0 then return -2 * damage end
  return damage
end

-- How many creatures like attacker it takes to kill target with kind: at least 1.
function TacticAI.AttackCalculation:CalcQnUnitToDead(attacker, target, kind)
  local damage = BlowDamage(attacker, kind)
  local health = Number(target, "Health")
  if damage <= 0 then return 1 end
  return math.max(1, math.ceil(health / damage))
end

-- Cells a unit walks in one turn: its Speed, at least 1.
function GetMoveDistanceInHex(params)
  return math.max(1, math.floor(Number(params, "Speed")))
end

-- Cells over which a unit shoots: 0 for a unit that cannot shoot, otherwise the whole field.
function GetRangeAttackDistanceInHex(params)
  if type(params) ~= "table" or params.RangeAttackAbility ~= true then return 0 end
  return 1000
end

-- The enemy's order for the troop whose turn it is. The program calls it every frame of the
-- enemy's turn until it gets an order it knows.
--   engine: the turn engine; its methods take a troop's number: LifeTroop(n) (has living
--           creatures), IsHeroTroop(n), IsEnemy(n), QnLive(n) (living creatures),
--           NameTroop(n) (unit name), GetBP(n) (the BattleParams of its first creature),
--           FactHealth(n) (the health its living creatures have left), SpellCasted(n, name)
--           (that spell lies on the troop), CalcWD(n) / CalcWRD(n) (the weight of a blow /
--           a shot of the acting troop on troop n: the damage it would deal per attacker
--           and per point of its Damage / RangeAttackDamage, 0 when it cannot or should not
--           strike that troop, e.g. while another troop could be wiped out at once).
--   total:  the number of troops of both armies; troops are numbered from 1, the hero's
--           troops first, then the enemy's (in the order of TacticLevel.EnemyArmyTroops).
--   index:  the number of the troop that acts.
-- The answer: { w = weight, num = number of the aimed troop, t = "attack" | "shoot" | "magic",
-- name = spell name for "magic" }. w = 0 or num = 0 passes the turn. "attack" and "shoot"
-- must aim at a hero troop; when the troop cannot reach or shoot it, the program walks the
-- troop toward it instead and the turn ends there.
--
-- Here, in this order:
--   1. A troop whose BattleParams name a spell (Spell = "spF01_FireStrike") casts it while
--      its Intelligence pays the cost (GetSpellIntelligence of the spell's Level; a spell
--      without a cost is never cast, or it would be cast every turn), on the living hero
--      troop with the most health left that the spell does not lie on yet. Every creature
--      of the troop pays the cost for each cast.
--   2. A troop with RangeAttackAbility shoots, any other strikes: the hero troop with the
--      largest weight (CalcWRD for a shot, CalcWD for a blow) is the target; an archer
--      that cannot shoot (an enemy beside it) weighs blows instead.
--   3. When no troop weighs anything (nobody in reach), the troop heads for the living hero
--      troop with the fewest living creatures (the lowest number on a tie), the one that is
--      easiest to wipe out.
-- A modder may weigh targets differently here.

-- The spell the acting troop casts now, or nil.
local function SpellToCast(engine, index)
  if engine.GetBP == nil then return nil end
  local params = engine:GetBP(index)
  if type(params) ~= "table" or type(params.Spell) ~= "string" then return nil end
  local entry = type(Spell) == "table" and Spell[params.Spell] or nil
  if type(entry) ~= "table" or type(GetSpellIntelligence) ~= "function" then return nil end
  local cost = GetSpellIntelligence(entry.Level)
  if type(cost) ~= "number" or cost ~= cost or cost <= 0 then return nil end
  if Number(params, "Intelligence") < cost then return nil end
  return params.Spell
end

-- The living hero troop with the most health left that the spell does not lie on; 0 for none.
local function SpellTarget(engine, heroCount, name)
  local target, most = 0, 0
  for n = 1, heroCount do
    if engine:LifeTroop(n) and not engine:SpellCasted(n, name) then
      local health = engine:FactHealth(n)
      if health > most then target, most = n, health end
    end
  end
  return target
end

-- The hero troop of the largest weight by the method ("CalcWD" or "CalcWRD"); 0, 0 for none.
local function Heaviest(engine, heroCount, method)
  if engine[method] == nil then return 0, 0 end
  local target, best = 0, 0
  for n = 1, heroCount do
    if engine:LifeTroop(n) then
      local w = engine[method](engine, n)
      if type(w) == "number" and w > best then target, best = n, w end
    end
  end
  return target, best
end

function TacticAI:EnemyTurn(engine, total, index)
  local heroCount = 0
  for n = 1, total do
    if engine:IsHeroTroop(n) then heroCount = heroCount + 1 end
  end

  local spell = SpellToCast(engine, index)
  if spell ~= nil then
    local target = SpellTarget(engine, heroCount, spell)
    if target ~= 0 then return { w = 1, num = target, t = "magic", name = spell } end
  end

  local troops = TacticLevel and TacticLevel.EnemyArmyTroops or {}
  local troop = troops[index - heroCount]
  local params = type(troop) == "table" and troop.BattleParams or nil
  local kind = "attack"
  if type(params) == "table" and params.RangeAttackAbility == true then kind = "shoot" end

  local target, weight = 0, 0
  if kind == "shoot" then target, weight = Heaviest(engine, heroCount, "CalcWRD") end
  if target == 0 then
    target, weight = Heaviest(engine, heroCount, "CalcWD")
    if target ~= 0 then kind = "attack" end
  end
  if target ~= 0 then return { w = weight, num = target, t = kind } end

  local fewest = math.huge
  for n = 1, heroCount do
    if engine:LifeTroop(n) then
      local live = engine:QnLive(n)
      if live < fewest then target, fewest = n, live end
    end
  end
  if target == 0 then return { w = 0, num = 0 } end
  return { w = 1, num = target, t = kind }
end
