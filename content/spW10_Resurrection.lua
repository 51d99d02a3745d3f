-- Resurrection (a spell that acts once, aimed at a creature of one of your troops): the
-- fallen of that troop rise again, the last to fall first. The casting troop gives
-- HealthPerCaster of life for each of its creatures; each risen creature takes up to its
-- full health from it (TacticLevel.Scene:RessurectTroop). The rising shows the
-- "spRessurection.psp" light; the spell sounds "resurrection.wav".
SpellAct = SpellAct or {}
SpellAct.spW10_Resurrection = {
  Type = 3,
  HealthPerCaster = 40,
  MaxHealth = 200,
  Delay = 10,   -- steps (1/30 s) before the first creature rises

  Begin = function(self)
    local level = type(TacticLevel) == "table" and TacticLevel.Scene or nil
    if level == nil then return end
    local index = SpellFx.TargetTroopIndex()
    if index == nil then
      -- The battle cannot tell the aimed troop: the most stricken of the army rises.
      local most = 0
      local dead = level:GetDeadTroops()
      for _, entry in ipairs(type(dead) == "table" and dead or {}) do
        if type(entry) == "table" and tonumber(entry.qn) ~= nil and entry.qn > most then
          most, index = entry.qn, tonumber(entry.liter)
        end
      end
    end
    if index == nil then return end
    local health = math.min(self.MaxHealth, self.HealthPerCaster * math.max(1, #SpellFx.Casters()))
    level:RessurectTroop(index, health, self.Delay)
    SpellFx.Sound("resurrection.wav")
  end,
}
