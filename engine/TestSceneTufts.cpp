// The grass tufts around the walker in the test scene's world.
#include "core/GameException.h"
#include "engine/TestScene.h"
#include "script/KWLuaRecords.h"
#include "terrain/InctancedGrass/InstancedGrass.h"

namespace {

// The grass records of the tuft layers, in layer order.
constexpr const char* TUFT_RECORDS[InstancedGrass::LAYERS] = {"Grass1Tuft", "Grass2Tuft"};

}  // namespace

void CTestScene::MakeTufts() {
  if (m_pTufts != nullptr) return;
  KWGrass records;
  records.Read();

  auto tufts = std::make_unique<InstancedGrass>();
  bool any = false;
  for (const ST_CFG_GRASS& record : records.m_Grasses) {
    for (int layer = 0; layer < InstancedGrass::LAYERS; ++layer) {
      if (record.m_sName != TUFT_RECORDS[layer]) continue;
      tufts->SetTuftName(layer, record.m_sName);
      tufts->SetTuftTexture(layer, record.m_sTexture);
      tufts->SetEffectName(record.m_sEffect);
      tufts->SetFadeDistance(layer, KWGrass::TuftFadeDistance(record));
      any = true;
    }
  }
  if (!any) return;
  tufts->CreateLayers();
  tufts->SetEnabled(true);
  m_pTufts = tufts.release();
  AddObject(m_pTufts);
}
