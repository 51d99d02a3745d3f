#pragma once
// Installs every hook through which the lower layers (the world level, the camera
// interpolator) and the battle's own pieces (troops, creatures, the turn engine) reach the
// tactical level. The engine calls it at start-up; test fixtures that run battles call it too.
// Calling it again changes nothing.
class CCollector;
class CScene;

void InstallTacticHooks();

// The scene whose collector receives the creatures and objects the battle's pieces make:
// the tactical level during a battle, or a test scene that lays a battle itself. Null routes
// to the tactical level.
void SetBattleScene(CScene* scene);
CScene* GetBattleScene();
