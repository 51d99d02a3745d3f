/*
 * Owns two grass layers and draws them each frame. The setters only store names and distances, so
 * they must run before CreateLayers, which also rebuilds the layers from the same stored values
 * after a device reset. Render gives each layer the view, places and fades its batches, then draws
 * it in one call or, if that is switched off or fails, batch by batch.
 */
#include "terrain/InctancedGrass/InstancedGrass.h"

#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "terrain/InctancedGrass/GrassObject.h"

namespace {

// The grid of each layer: positions across and down a quarter of a block.
constexpr int kGrassLayerGrid[InstancedGrass::LAYERS][2] = {{15, 14}, {6, 5}};

}  // namespace

InstancedGrass::InstancedGrass() : m_pCamera(CSingleton<CCamera>::Instance()) {}

InstancedGrass::~InstancedGrass() noexcept(false) { DeleteLayers(); }

void InstancedGrass::SetTuftName(int layer, const std::string& name) {
  if (layer >= 0 && layer < LAYERS) m_sTuftNames[layer] = name;
}

void InstancedGrass::SetTuftTexture(int layer, const std::string& name) {
  if (layer >= 0 && layer < LAYERS) m_sTextures[layer] = name;
}

void InstancedGrass::SetFadeDistance(int layer, int distance) {
  if (layer >= 0 && layer < LAYERS) m_nFadeDistances[layer] = distance;
}

void InstancedGrass::SetEffectName(const std::string& name) { m_sEffectName = name; }

void InstancedGrass::CreateLayers() {
  if (m_bCreated) return;
  m_fBatchCount = static_cast<float>(BATCHES);
  try {
    for (int i = 0; i < LAYERS; ++i) {
      // The dense layer's 15 x 14 = 210 positions fill GrassObject's MAX_QUARTER_TUFTS exactly, so
      // its grid cannot grow unless that limit does.
      m_pLayers[i] = new GrassObject(g_pD3DDevice, m_sTextures[i].c_str(), m_sTuftNames[i].c_str(), m_sEffectName,
                                     BATCHES, kGrassLayerGrid[i][0], kGrassLayerGrid[i][1], m_nFadeDistances[i], false);
    }
  } catch (...) {
    // A throwing constructor leaves its own entry null, so deleting every entry frees just the
    // layers already built.
    DeleteLayers();
    throw;
  }
  m_bCreated = true;
}

void InstancedGrass::DeleteLayers() {
  for (GrassObject*& layer : m_pLayers) {
    delete layer;
    layer = nullptr;
  }
  m_bCreated = false;
}

void InstancedGrass::OnLostDevice() { DeleteLayers(); }

void InstancedGrass::OnResetDevice() { CreateLayers(); }

void InstancedGrass::Render() {
  if (!m_bCreated || !m_bEnabled) return;
  const D3DXMATRIX& view = m_pCamera->GetView();
  const D3DXMATRIX viewProjection = view * m_pCamera->GetProjection();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  for (GrassObject* layer : m_pLayers) {
    layer->SetViewProjection(viewProjection);
    // Batch 0 decides whether the centre block changed, so the batches are built in ascending
    // order.
    for (int i = 0; i < BATCHES; ++i) layer->BuildBatch(i, true);
    if (m_bPlacedDraws) {
      // The placed tufts are in the world already.
      layer->SetMatrices(&identity, &viewProjection, &view);
      layer->SetLights();
      if (SUCCEEDED(layer->DrawPlaced(PLACED_TECHNIQUE))) continue;
    }
    for (int i = 0; i < BATCHES; ++i) {
      // Here the tufts are relative to their block, so each batch needs its own world matrix.
      layer->SetMatrices(&layer->GetBatchMatrix(i), &viewProjection, &view);
      layer->SetLights();
      layer->Draw(TECHNIQUE, 0.5f, i);
    }
  }
}
