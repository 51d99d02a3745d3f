#include "screens/TLEndVictoryScene.h"

#include "gui/CursorTexture.h"
#include "render/MeshObject2DRes.h"
#include "render/RenderString.h"
#include "script/InterfaceScene.h"

CTLEndVictoryScene::CTLEndVictoryScene(const ArmyList&, const ArmyList&, const ArmyList&, const ArmyList&, CScene*)
    : CCodeScene(SCENE_NAME) {}
CTLEndVictoryScene::~CTLEndVictoryScene() noexcept(false) = default;
void CTLEndVictoryScene::Activate(CScene* previousScene) { CScene::Activate(previousScene); }
void CTLEndVictoryScene::OnFrame() {}
void CTLEndVictoryScene::DeleteOwnedObjects() {}
void CTLEndVictoryScene::BuildTexts() {}
void CTLEndVictoryScene::AddTextLines(const ST_INTERFACE_SCENE&) {}
void CTLEndVictoryScene::AddRewardLines(const ST_INTERFACE_SCENE&) {}
void CTLEndVictoryScene::AddLossLines(const ST_INTERFACE_SCENE&) {}
void CTLEndVictoryScene::AddImages(const ST_INTERFACE_SCENE&) {}
std::map<std::string, std::string> CTLEndVictoryScene::CountLosses(const ArmyList&, const ArmyList&) { return {}; }
unsigned CTLEndVictoryScene::ExperienceOf(int total) { return static_cast<unsigned>(total) >> 1; }
unsigned CTLEndVictoryScene::GoldOf(int total) { return static_cast<unsigned>(total) / 5u; }
CRenderString* CTLEndVictoryScene::AddString(const std::string&, const ST_TEXT_DESC&, float) { return nullptr; }
