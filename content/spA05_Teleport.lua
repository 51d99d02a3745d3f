-- Teleport (a spell aimed in two clicks): the first click picks a troop of yours, whose
-- creatures glow ("spTeleport1.psp") while the cells it may go to light up; the second click
-- on one of those cells sends the troop there, each creature arriving after `delay` steps
-- (1/30 s) in a swirl ("spTeleport2.psp"). The battle reads from SpellAct.spA05_Teleport:
--   CalcRadius  called after the first click: sets `radius`, how many cells away the troop
--               may go
--   radius      (cells) and delay (steps)
--   Begin       called when the troop leaves
-- The battle itself charges nothing for a teleport: Begin takes the price from every
-- creature of the casting troop, as the battle does for the other spells.
SpellAct = SpellAct or {}
SpellAct.spA05_Teleport = {
  Type = 3,
  radius = 5,
  delay = 15,

  -- Further for a larger casting troop: 5 cells, one more for every two casters beyond the
  -- first, at most 8.
  CalcRadius = function(self)
    local casters = math.max(1, #SpellFx.Casters())
    self.radius = math.min(8, 5 + math.floor((casters - 1) / 2))
  end,

  Begin = function(self)
    local entry = type(Spell) == "table" and Spell.spA05_Teleport or nil
    local cost = GetSpellIntelligence(type(entry) == "table" and entry.Level or 2)
    for _, caster in ipairs(SpellFx.Casters()) do
      local params = caster:BattleInfo()
      if type(params) == "table" and type(params.Intelligence) == "number" then
        params.Intelligence = params.Intelligence - cost
      end
    end
  end,
}
