#include "world/LoadWorldLevel.h"

// (Being built: comes with the loading screen.)
LoadWorldLevel::LoadWorldLevel(int /*heroType*/) {}
LoadWorldLevel::~LoadWorldLevel() noexcept(false) = default;
void LoadWorldLevel::Advance(int n) { m_nProgress += n; }
