#include "tactic/TacticLoadLine.h"

CTacticLoadLine::CTacticLoadLine() : CMeshObject2D("TacticalLoadLine") {}

CTacticLoadLine::~CTacticLoadLine() noexcept(false) = default;

void CTacticLoadLine::Render() {}
