#pragma once
// The screens built in code that a Lua screen opens by name with ChooseScene, and returns to
// itself when they close:
//   "Spell book"      the illustrated spell book (one scene, borrowed)
//   "ArmyPlaces"      the army's places by the hero's rank (one scene, borrowed)
//   "Statistics"      the statistics pictures (one scene, borrowed)
//   "NotesBook"       the notes book (one scene, borrowed)
//   "BattleResult"    the battle's account: rewards and both sides' losses (owned)
//   "Layout:<record>" a screen described by that record of "Interface.dat" (owned)
// The single scenes go with the world level that was up when they opened. The engine's GUI
// and world hosts answer with these.
#include <string>

class CScene;
class GUIScene;

// The screen of that name opened by `opener`, and in *owned whether the opener owns it;
// null when the name is no such screen.
CScene* OpenCodeScene(GUIScene* opener, const std::string& name, bool* owned);
// Deletes the single scenes (the spell book, the army places, the statistics, the notes).
void DeleteCodeScenes();
