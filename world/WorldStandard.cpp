#include "world/WorldStandard.h"

WorldStandard::WorldStandard() : CRenderObject3D(std::string()) {}

WorldStandard::~WorldStandard() noexcept(false) = default;
