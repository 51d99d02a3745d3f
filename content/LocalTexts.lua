-- Texts shown by the game, by key. Later content adds the texts of its screens here.
LocalTexts = {
  GameTitle = "Corvanex",
  Yes = "Yes",
  No = "No",
  Ok = "OK",
  Cancel = "Cancel",
  Loading = "Loading...",
  -- Before the number of a critical blow in battle.
  tCriticalHit = "Critical!",
  -- The banner at the start of each battle turn: tTurnT, the turn's number and whose move
  -- it is ("Turn 2. Your move").
  tTurnT = "Turn",
  tTurnEnemyT = "The enemy moves",
  tTurnFriendT = "Your move",
  -- The battle's bar (gui/TacticScreens.lua).
  tWait = "Wait",
  tSkip = "Skip",
  tSpells = "Spells",
  tMenu = "Menu",
  -- The panel of the creature under the cursor.
  tInfoCount = "Creatures",
  tInfoHealth = "Health",
  tInfoDamage = "Blow",
  tInfoShot = "Shot",
  tInfoSpeed = "Walk",
  tInfoSpells = "Spells",
  -- The end of a battle.
  tDefeatGoOn = "Click to go on",
  tVictory = "Victory!",
  tVictoryLosses = "Fallen in battle:",
  tVictoryNoLosses = "Your army is whole.",
  tContinue = "Continue",
  -- The names of the units as the battle shows them, by unit key (Units.lua).
  UnitNames = {
    Warrior = "Warrior",
    Mage = "Mage",
    Valkyr = "Valkyrie",
    Archer = "Archers",
    Swordsman = "Swordsmen",
    Wolf = "Wolves",
  },
  -- The names of the enemy armies as the player reads them, by army key (armys.lua,
  -- WorldLevel.Armys): the question before a battle shows them.
  ArmyNames = {
    WolfPack = "Wolf pack",
    ForestWolves = "Wolves of the old forest",
  },
}

-- The name a player reads for a unit key ("Archer" -> "Archers", "Valkyr" -> "Valkyrie"),
-- the key itself where UnitNames has none. "Hero", the world map's name for the hero as a
-- unit, reads as his class (HeroClass, Hero.lua).
function LocalTexts.UnitName(key)
  if key == "Hero" and type(HeroClass) == "function" then key = HeroClass() end
  local text = type(LocalTexts.UnitNames) == "table" and LocalTexts.UnitNames[key] or nil
  if type(text) == "string" then return text end
  return tostring(key or "")
end

-- The same table under the name the battle's turn banner reads.
LocalText = LocalTexts
