#pragma once
// The troop tables of the battle tests and the battle fuzz target, as Lua.

// MakeTroop(unit, n, params): a troop table of n creatures, each with its own copy of params.
inline const char* const kTroopTestFixtures = R"(
Unit = Unit or {}
LocalTexts = LocalTexts or { tCriticalHit = "Critical" }
function TroopParams(overrides)
  local p = { Health = 10, Speed = 4, Damage = 3, RangeAttackDamage = 2, RangeAttackAbility = false,
              Intelligence = 1, RangeAttackObjectID = 0, AttackMaterial = "claw", DefenseMaterial = "fur",
              RangeAttackObjectPSP = "" }
  for k, v in pairs(overrides or {}) do p[k] = v end
  return p
end
function MakeTroop(unit, n, overrides)
  local t = { Unit = unit, BattleParams = TroopParams(overrides), Units = {} }
  for i = 1, n do t.Units[i] = { BattleParams = TroopParams(overrides) } end
  return t
end
)";
