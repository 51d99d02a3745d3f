#include "tactic/HealthBar3D.h"

CHealthBar3D::ST_SETTINGS CHealthBar3D::s_Settings;

CHealthBar3D::CHealthBar3D(CTacticCreature* creature) : m_pCreature(creature) {}
CHealthBar3D::~CHealthBar3D() noexcept(false) = default;
void CHealthBar3D::SetRatio(float /*ratio*/) {}
void CHealthBar3D::UpdateColour() {}
void CHealthBar3D::Render() {}
void CHealthBar3D::RenderState(const ST_STATE& /*state*/) {}
float CHealthBar3D::RoundRatio(float ratio) { return ratio; }
DWORD CHealthBar3D::ColourFor(float /*shownRatio*/, const ST_SETTINGS& settings) { return settings.dwGreen; }
float CHealthBar3D::HealthRatio(float /*health*/, float /*maxHealth*/) { return 0.0f; }
CHealthBar3D::ST_CUT CHealthBar3D::DamageCut(float, float, float, float, float, float, const ST_SETTINGS&) { return {}; }
CHealthBar3D::ST_SETTINGS CHealthBar3D::ReadSettings(CEffect* /*effect*/) { return {}; }
void CHealthBar3D::MakeShared() {}
void CHealthBar3D::ReleaseShared() {}
