#pragma once
// The scenes that receive the objects scripts create. An object made by a script joins the
// collector of the current script scene (the collector then owns it); null while no scene
// takes script objects.
class CScene;

// The scene of the current level (world map, screens); null when none.
extern CScene* g_pScriptObjectScene;
// The battle's scene for script objects: set by the battle's set-up, null outside a battle.
extern CScene* g_pBattleScriptScene;
