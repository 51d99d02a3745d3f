#pragma once
// The world host of tests that build world levels by hand: it answers the battle level the
// test set (none at first), counts the deletions of the screens built in code, and fills the
// options record with the engine settings the test set. Made, it installs itself in the
// world's slot (replacing the host there); destroyed, it gives the slot back to the host it replaced.
#include "core/GraphicSettings.h"
#include "core/HostSlot.h"
#include "world/WorldHost.h"

class CFakeWorldHost final : public IWorldHost {
 public:
  CFakeWorldHost() = default;
  CFakeWorldHost(const CFakeWorldHost&) = delete;
  CFakeWorldHost& operator=(const CFakeWorldHost&) = delete;

  // The texture quality as given, and the gamma and tree distances the test set.
  void FillEngineSettings(ST_GRAPHIC_SETTINGS& record, int texQuality) override {
    m_nTexQualityGiven = texQuality;
    record.m_nTexQuality = static_cast<std::uint32_t>(texQuality);
    record.m_dGamma = m_dGamma;
    for (int i = 0; i < 4; ++i) record.m_fTreeDist[i] = m_fTreeDist[i];
  }
  iTacticLevel* GetTacticLevel() override { return m_pTacticLevel; }
  void DeleteCodeScenes() override { ++m_nCodeScenesDeleted; }

  iTacticLevel* m_pTacticLevel = nullptr;
  double m_dGamma = 1.0;
  float m_fTreeDist[4] = {0, 0, 0, 0};
  int m_nTexQualityGiven = -1;
  int m_nCodeScenesDeleted = 0;

 private:
  // Installs the host while it lives; the host it replaced comes back when it goes.
  CHostSlot<IWorldHost>::CScope m_Scope{this};
};
