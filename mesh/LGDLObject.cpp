#include "mesh/LGDLObject.h"

#include <algorithm>
#include <cmath>

#include "core/GameFile.h"
#include "core/Singleton.h"
#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "mesh/TrackText.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "script/LuaGate.h"
#include "script/LuaStackGuard.h"
#include "script/Table.h"
#include "script/VM.h"

namespace {

constexpr float kTrackTextScale = 0.05f;
constexpr float kDegreesToRadians = 0.0174533f;

void BindLayerTexture(const CLGDLObject::ST_LAYER& layer) {
  if (layer.m_pTexture != nullptr && g_pD3DDevice != nullptr)
    g_pD3DDevice->SetTexture(0, layer.m_pTexture->GetD3DBaseTexture());
}

}  // namespace

CLGDLObject::CLGDLObject(const std::string& name, int loadFlags) : m_nLoadFlags(loadFlags) {
  m_sName = name;
  try {
    Load(name);
  } catch (...) {
    ReleaseAll();
    throw;
  }
}

CLGDLObject::~CLGDLObject() noexcept(false) { ReleaseAll(); }

void CLGDLObject::Load(const std::string& name) {
  {
    lua_State* L = nScript::g_pLuaState;
    lua::CLuaStackGuard guard(L);
    // A description left by an earlier file must not stand in for one this file lacks.
    lua_pushnil(L);
    nScript::CLuaGate::SetGlobal(L, "LGDL");
    nScript::RunScriptFile(L, name + ".lgdl");
  }
  const nScript::Table lgdl("LGDL");
  const std::string trackName = lgdl.GetString("Track");
  if (!trackName.empty()) ReadTrack(trackName);

  const int layerElements = lgdl.GetSize();
  for (int k = 1; k <= layerElements; k += 2) {
    ST_LAYER& layer = m_Layers.emplace_back();
    layer.m_sTextureName = lgdl.GetString(k);
    if (!layer.m_sTextureName.empty()) layer.m_pTexture = new CTexture(layer.m_sTextureName, 0);
    const int modelFlags = m_nLoadFlags | (layer.m_pTexture != nullptr ? GDL_NO_TEXTURES : 0);
    const nScript::Table groups = lgdl.GetTable(k + 1);
    const int groupElements = groups.GetSize();
    for (int m = 1; m <= groupElements; m += 2) {
      ST_GROUP& group = layer.m_Groups.emplace_back();
      group.m_sEffectName = groups.GetString(m);
      group.m_pEffect = EffectManager::Instance()->GetShared(group.m_sEffectName);
      const nScript::Table models = groups.GetTable(m + 1);
      const int modelCount = models.GetSize();
      for (int i = 1; i <= modelCount; ++i) AddModel(group, models.GetString(i), modelFlags);
    }
  }

  if (m_Track.empty() && m_nFrameCount > 0)
    m_Track.assign(static_cast<std::size_t>(m_nFrameCount), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  for (const ST_LAYER& layer : m_Layers) {
    if (!layer.m_Groups.empty() && !layer.m_Groups.front().m_Models.empty()) {
      m_pModel = layer.m_Groups.front().m_Models.front();
      break;
    }
  }
  m_nCurrentLod = 0;
  m_nCurrentFrame = 0;
  m_bRootMotion = false;
  m_bAnimate = true;
  UniteBoxes();
}

void CLGDLObject::ReadTrack(const std::string& fileName) {
  CGameFile file;
  if (!file.Open(fileName, false)) return;
  m_Track = ParseTrackText(file.GetData(), file.GetSize(), kTrackTextScale, fileName);
}

void CLGDLObject::AddModel(ST_GROUP& group, const std::string& modelName, int loadFlags) {
  CGdlModel* model = CSingleton<CMO3DManager>::Instance()->Get(modelName, loadFlags);
  m_ModelNames.push_back(modelName);
  group.m_Models.push_back(model);
  m_nFrameCount = std::max(m_nFrameCount, model->GetFrameCount());
  m_nLodCount = std::max(m_nLodCount, model->GetLodCount());
}

void CLGDLObject::UniteBoxes() {
  bool first = true;
  for (const ST_LAYER& layer : m_Layers) {
    for (const ST_GROUP& group : layer.m_Groups) {
      for (const CGdlModel* model : group.m_Models) {
        for (int c = 0; c < 8; ++c) {
          const D3DXVECTOR3& corner = model->m_vBoxCorners[c];
          D3DXVECTOR3& box = m_vBoxCorners[c];
          if (first) {
            box = corner;
            continue;
          }
          box.x = (c & 2) != 0 ? std::max(box.x, corner.x) : std::min(box.x, corner.x);
          box.y = (c & 4) != 0 ? std::max(box.y, corner.y) : std::min(box.y, corner.y);
          box.z = (c & 1) != 0 ? std::max(box.z, corner.z) : std::min(box.z, corner.z);
        }
        first = false;
      }
    }
  }
}

void CLGDLObject::ReleaseAll() {
  CMO3DManager* manager = m_ModelNames.empty() ? nullptr : CSingleton<CMO3DManager>::Instance();
  for (const std::string& modelName : m_ModelNames) manager->Release(modelName);
  m_ModelNames.clear();
  for (ST_LAYER& layer : m_Layers) {
    for (ST_GROUP& group : layer.m_Groups) {
      if (group.m_pEffect != nullptr) group.m_pEffect->Release();
      group.m_pEffect = nullptr;
      group.m_Models.clear();
    }
    delete layer.m_pTexture;
    layer.m_pTexture = nullptr;
  }
  m_Layers.clear();
  m_Track.clear();
  // The models were given back above; the base has none of its own to give back.
  m_pModel = nullptr;
}

void CLGDLObject::Update(float elapsedMs) { CRenderObject3D::Update(elapsedMs); }

void CLGDLObject::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  if (!m_bAnimate) return;
  ++m_nCurrentFrame;
  if (m_nCurrentFrame >= m_nFrameCount) {
    m_nCurrentFrame = 0;
    return;
  }
  if (!m_bRootMotion) return;
  // A track shorter than the frame axis gives no motion on the frames it lacks.
  const int frame = m_nCurrentFrame;
  if (frame < 1 || frame >= static_cast<int>(m_Track.size())) return;
  const float dx = m_Track[frame].x - m_Track[frame - 1].x;
  const float dz = m_Track[frame].z - m_Track[frame - 1].z;
  const float a = m_vRotation.y * kDegreesToRadians;
  MoveOnGround(std::sin(a) * dz + std::cos(a) * dx, std::cos(a) * dz - std::sin(a) * dx);
}

void CLGDLObject::DrawWithEffect(int lod) {
  SetWorldTransform();
  DrawPasses(lod);
}

void CLGDLObject::DrawGeometry(int lod) {
  for (const ST_LAYER& layer : m_Layers) {
    BindLayerTexture(layer);
    for (const ST_GROUP& group : layer.m_Groups)
      for (CGdlModel* model : group.m_Models) model->Render(m_nCurrentFrame, lod);
  }
}

void CLGDLObject::DrawGeometryCurrentLod() { DrawGeometry(m_nCurrentLod); }

void CLGDLObject::DrawPasses(int lod) {
  for (const ST_LAYER& layer : m_Layers) {
    BindLayerTexture(layer);
    for (const ST_GROUP& group : layer.m_Groups) {
      UINT passes = 0;
      group.m_pEffect->Begin(&passes, 0);
      for (UINT pass = 0; pass < passes; ++pass) {
        group.m_pEffect->BeginPass(pass);
        for (CGdlModel* model : group.m_Models) model->Render(m_nCurrentFrame, lod);
        group.m_pEffect->EndPass();
      }
      group.m_pEffect->End();
    }
  }
}

int CLGDLObject::GetTriangleCount() {
  int count = 0;
  for (const ST_LAYER& layer : m_Layers)
    for (const ST_GROUP& group : layer.m_Groups)
      for (const CGdlModel* model : group.m_Models) count += model->GetTriangleCount(m_nCurrentLod);
  return count;
}

int CLGDLObject::GetVertexCount() {
  int count = 0;
  for (const ST_LAYER& layer : m_Layers)
    for (const ST_GROUP& group : layer.m_Groups)
      for (const CGdlModel* model : group.m_Models) count += model->GetVertexCount();
  return count;
}

const D3DXVECTOR3* CLGDLObject::GetBoxCorners() { return m_vBoxCorners; }
int CLGDLObject::GetTrackLength() { return static_cast<int>(m_Track.size()); }
const D3DXVECTOR3* CLGDLObject::GetTrackPoints() { return m_Track.empty() ? nullptr : m_Track.data(); }

bool CLGDLObject::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                               int frame) {
  for (const ST_LAYER& layer : m_Layers)
    for (const ST_GROUP& group : layer.m_Groups)
      if (!group.m_Models.empty() && group.m_Models.front()->IntersectRay(origin, direction, matrix, frame))
        return true;
  return false;
}

bool CLGDLObject::IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                       const D3DXMATRIX& matrix, int frame) {
  for (const ST_LAYER& layer : m_Layers)
    for (const ST_GROUP& group : layer.m_Groups)
      if (!group.m_Models.empty() && group.m_Models.front()->IntersectRayReversed(origin, direction, matrix, frame))
        return true;
  return false;
}

CEffect* CLGDLObject::MakeEffectChangeable(const std::string& effectName) {
  for (ST_LAYER& layer : m_Layers) {
    for (ST_GROUP& group : layer.m_Groups) {
      if (group.m_sEffectName != effectName) continue;
      CEffect* changeable = EffectManager::Instance()->CreateChangable(effectName);
      if (group.m_pEffect != nullptr) group.m_pEffect->Release();
      group.m_pEffect = changeable;
      return changeable;
    }
  }
  return nullptr;
}
