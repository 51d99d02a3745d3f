#include "script/ScriptObjectScene.h"

CScene* g_pScriptObjectScene = nullptr;
CScene* g_pBattleScriptScene = nullptr;
