#pragma once
// Installs every hook through which the lower layers (the world level, the camera
// interpolator) and the battle's own pieces (troops, creatures, the turn engine) reach the
// tactical level. The engine calls it at start-up; test fixtures that run battles call it too.
// Installing again changes nothing; RemoveTacticHooks takes back exactly what was installed.
class CScene;

void InstallTacticHooks();
void RemoveTacticHooks();

// The scene whose collector receives the creatures and objects the battle's pieces make: a
// test scene that lays a battle itself sets itself here; while none is set, the running
// tactical level (null outside a battle).
void SetBattleScene(CScene* scene);
CScene* GetBattleScene();
