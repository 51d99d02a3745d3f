#pragma once
// Where the pieces of a battle put what they make.
class CCollector;
class CScene;

// The scene whose collector receives the creatures and objects the battle's pieces make: a
// test scene that lays a battle itself sets itself here; while none is set, the running
// tactical level (null outside a battle).
void SetBattleScene(CScene* scene);
CScene* GetBattleScene();
// The list that updates and draws what the battle's pieces make (arrows, particles, the
// banners' glow): a test scene that lays a battle itself, else the running tactical level's
// update-and-render list (the level itself before it has one); null outside a battle.
CCollector* GetBattleList();
