-- The short screens of the world map's keys and bar: B spell book, J notes, U army,
-- I inventory, M the map of the continent ("MapContinent" .. WorldLevel.curContinent).
-- Each shows a few lines and returns to the map with "Back" or Escape.

-- The hero's battle values that the spell book shows (the hero's own scripts may fill them).
Unit = Unit or {}
Unit.Hero = Unit.Hero or { BattleParams = { Magic = 5, Intelligence = 5 } }

GUIScene.SpellBook = WorldGui.ShortScreen("Spell book", function(args)
  return {
    "Magic: " .. tostring(args.Magic or 0),
    "Intelligence: " .. tostring(args.CurIntelligence or 0),
    "No spells learned yet.",
  }
end)

GUIScene.Notes = WorldGui.ShortScreen("Notes", function()
  return { "Nothing written down yet." }
end)

GUIScene.ArmyScreen = WorldGui.ShortScreen("Army", function()
  return { "The hero travels alone." }
end)

GUIScene.Inventory = WorldGui.ShortScreen("Inventory", function()
  return { "The bag is empty." }
end)

GUIScene.MapContinent1 = WorldGui.ShortScreen("Map", function()
  return { Config.ContinentName[1], "You are somewhere in the vale." }
end)

-- The battle casts GUIScene.SpellBook.SelectedSpell (a spell's name) when the book closes.
-- No spell can be chosen here yet, so every opening clears the choice: closing the book
-- casts nothing.
local spellBookLoad = GUIScene.SpellBook.Load
GUIScene.SpellBook.Load = function(self, args)
  GUIScene.SpellBook.SelectedSpell = nil
  return spellBookLoad(self, args)
end
