#pragma once
// Wires the screens built in code into the game: a Lua screen opens one by name with
// ChooseScene, and returns to itself when it closes.
//   "Spell book"      the illustrated spell book (one scene, borrowed)
//   "ArmyPlaces"      the army's places by the hero's rank (one scene, borrowed)
//   "Statistics"      the statistics pictures (one scene, borrowed)
//   "NotesBook"       the notes book (one scene, borrowed)
//   "BattleResult"    the battle's account: rewards and both sides' losses (owned)
//   "Layout:<record>" a screen described by that record of "Interface.dat" (owned)
// The single scenes go with the world level that was up when they opened.

// Sets the hooks of the Lua screens and the world level (the engine's start-up calls it).
void InstallScreenHooks();
