#include "screens/SpellLogo.h"

#include "render/Texture.h"

CSpellLogo::CSpellLogo(CCallBackObject* owner, const std::string&, const std::string&, const std::string&,
                       const std::string& effect, const std::string&, const std::string&, bool)
    : CMeshObject2DRes(effect), CMaskRegion(owner) {}
CSpellLogo::~CSpellLogo() noexcept(false) = default;
void CSpellLogo::SetPositions(const D3DXVECTOR2*) {}
void CSpellLogo::Update(float elapsedMs) { CMeshObject2DRes::Update(elapsedMs); }
void CSpellLogo::FixedUpdate() {}
void CSpellLogo::Render() {}
void CSpellLogo::Restart() {}
