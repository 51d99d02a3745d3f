#include "screens/2DScene.h"

#include "gui/CursorTexture.h"
#include "gui/MaskTexture.h"
#include "render/MeshObject2DRes.h"
#include "render/RenderString.h"
#include "script/ReadInterfaceDat.h"

C2DScene::C2DScene(const std::string& screenName) : CCodeScene(screenName) {}
C2DScene::~C2DScene() noexcept(false) = default;
void C2DScene::Activate(CScene* previousScene) { CScene::Activate(previousScene); }
void C2DScene::OnFrame() {}
void C2DScene::Build() {}
void C2DScene::DeleteOwnedObjects() {}
const ST_INTERFACE_SCENE& C2DScene::FindRecord(const std::string& /*name*/) {
  static const ST_INTERFACE_SCENE empty;
  return empty;
}
bool C2DScene::IsInsideFrame(float /*x*/, float /*y*/) const { return false; }
