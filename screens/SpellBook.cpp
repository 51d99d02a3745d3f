#include "screens/SpellBook.h"

#include "render/Texture.h"

CSpellBook::CSpellBook() : CMeshObject2DRes("Spellbook") {}
CSpellBook::~CSpellBook() noexcept(false) = default;
void CSpellBook::Update(float elapsedMs) { CMeshObject2DRes::Update(elapsedMs); }
void CSpellBook::FixedUpdate() {}
void CSpellBook::TurnTo(int) {}
void CSpellBook::JumpTo(int) {}
float CSpellBook::GetBookWidth() const { return 0.0f; }
float CSpellBook::GetBookHeight() const { return 0.0f; }
void CSpellBook::RebindVideo() {}
