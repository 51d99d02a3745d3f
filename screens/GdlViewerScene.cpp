#include "screens/GdlViewerScene.h"

#include "screens/ViewerInfo.h"

CGdlViewerScene::CGdlViewerScene() : CCodeScene(SCENE_NAME) {}
CGdlViewerScene::~CGdlViewerScene() noexcept(false) { DeleteOwnedObjects(); }
void CGdlViewerScene::Build(const std::string& /*modelPath*/) {}
void CGdlViewerScene::OnCallBack(const std::string& /*control*/, int /*value*/) {}
void CGdlViewerScene::OnFrame() {}
void CGdlViewerScene::HandleMouse() {}
void CGdlViewerScene::HandleKeys() {}
std::uint8_t CGdlViewerScene::KeyCodeOfLetter(char /*letter*/) { return 0; }
int CGdlViewerScene::FindCallback(void (CGdlViewerScene::* /*handler*/)(const std::string&)) { return -1; }
void CGdlViewerScene::OnNothing(const std::string& /*control*/) {}
std::string CGdlViewerScene::FileNameOfPath(const std::string& path) { return path; }
void CGdlViewerScene::ReadKeys() {}
void CGdlViewerScene::AddBoxLines() {}
