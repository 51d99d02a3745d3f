#include "screens/TestShaderScene.h"

#include "render/RenderString.h"

CTestShaderScene::CTestShaderScene() : CCodeScene(SCENE_NAME) {}
CTestShaderScene::~CTestShaderScene() noexcept(false) { DeleteOwnedObjects(); }
void CTestShaderScene::Build() {}
void CTestShaderScene::OnCallBack(const std::string& /*control*/, int /*value*/) {}
void CTestShaderScene::OnFrame() {}
void CTestShaderScene::HandleMouse() {}
void CTestShaderScene::HandleKeys() {}
D3DXVECTOR3 CTestShaderScene::CalcPos(float /*elapsedMs*/) { return D3DXVECTOR3(0, 0, 0); }
std::uint8_t CTestShaderScene::KeyCodeOfLetter(char /*letter*/) { return 0; }
int CTestShaderScene::FindCallback(void (CTestShaderScene::* /*handler*/)(const std::string&)) { return -1; }
void CTestShaderScene::OnNothing(const std::string& /*control*/) {}
void CTestShaderScene::RunScript() {}
void CTestShaderScene::SetUpCopy(CViewerMesh& /*mesh*/) {}
void CTestShaderScene::PlaceModel(CViewerMesh& /*mesh*/, const D3DXVECTOR3& /*position*/) {}
