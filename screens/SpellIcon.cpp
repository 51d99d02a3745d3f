#include "screens/SpellIcon.h"

#include "render/Texture.h"

CSpellIcon::CSpellIcon(CCallBackObject* owner, const std::string&, const std::string&)
    : CMeshObject2DRes("SpellIcon"), CMaskRegion(owner) {}
CSpellIcon::~CSpellIcon() noexcept(false) = default;
void CSpellIcon::Update(float elapsedMs) { CMeshObject2DRes::Update(elapsedMs); }
void CSpellIcon::FixedUpdate() {}
void CSpellIcon::Render() {}
void CSpellIcon::OnClick() { CMaskRegion::OnClick(); }
void CSpellIcon::SetGlow(bool on) { m_bGlow = on; }
void CSpellIcon::SetSlot(int slot) { m_nSlot = slot; }
void CSpellIcon::HoldAt(int) {}
int CSpellIcon::LastFrame() const { return 0; }
