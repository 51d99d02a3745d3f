// The models and the camera of a test scene (see TestScene.h).
#include "core/Singleton.h"
#include "engine/TestScene.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/CreateMeshObject.h"
#include "render/Camera.h"
#include "script/ScriptObjectScene.h"

namespace {

// Each component falls back on its own: with the default (30, 0, 0), a table holding only 45 reads
// as (45, 0, 0). A key that holds no table gives the whole default.
D3DXVECTOR3 ReadVector(const nScript::Table& t, const char* key, const D3DXVECTOR3& byDefault) {
  if (t.GetType(key) != LUA_TTABLE) return byDefault;
  const nScript::Table v = t.GetTable(key);
  return D3DXVECTOR3(v.GetNumber(1, byDefault.x), v.GetNumber(2, byDefault.y), v.GetNumber(3, byDefault.z));
}

}  // namespace

void CTestScene::ShowModels() {
  g_pScriptObjectScene = this;
  ApplyCamera();
  // The scene pointer and the camera above are set again on every call, while the models are made
  // once only.
  if (m_bModelsMade || m_Table.GetType("Models") != LUA_TTABLE) return;
  m_bModelsMade = true;
  const nScript::Table models = m_Table.GetTable("Models");
  // Lua lists count from 1, so the last index equals the size.
  for (int i = 1; i <= models.GetSize(); ++i) {
    const nScript::Table entry = models.GetTable(i);
    // Device buffers, kept geometry (ray tests) and device-side animation.
    CBaseMeshObject3D* mesh = CreateMeshObject(entry.GetString(1), entry.GetString(2), 11);
    const nScript::Table where = entry.GetTable(3);
    mesh->SetPosition(D3DXVECTOR3(where.GetNumber(1, 0.0f), where.GetNumber(2, 0.0f), where.GetNumber(3, 0.0f)));
    mesh->m_vRotation.y = entry.GetNumber(4, 0.0f);
    // The rotation and scale fields are written directly, so their dirty flags must be raised by
    // hand before UpdateNow.
    mesh->m_bRotationDirty = true;
    const float scale = entry.GetNumber(5, 1.0f);
    mesh->m_vScale = D3DXVECTOR3(scale, scale, scale);
    mesh->m_bScaleDirty = true;
    mesh->UpdateNow();
    AddObject(mesh);
  }
}

// Does nothing without a Camera table, which leaves the camera as it stands.
void CTestScene::ApplyCamera() {
  if (m_Table.GetType("Camera") != LUA_TTABLE) return;
  const nScript::Table camera = m_Table.GetTable("Camera");
  CCamera* c = CSingleton<CCamera>::Instance();
  c->SetOrbit(ReadVector(camera, "Target", D3DXVECTOR3(0, 0, 0)), ReadVector(camera, "Rotation", D3DXVECTOR3(30, 0, 0)),
              camera.GetNumber("Distance", 10.0f));
  c->UpdateNow();
}
