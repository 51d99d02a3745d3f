-- The battle's table. The world level runs this script when it starts; the battle reads and
-- fills it. armyWhoAttack is the enemy army that attacked the hero (nil outside a battle):
-- an army sets it when it starts the battle, and a saved game restores it.
TacticLevel = {
  armyWhoAttack = nil,
}
