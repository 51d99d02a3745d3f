#include "terrain/ForestsCreator.h"

CForestsCreator::CForestsCreator() = default;

CForestsCreator::~CForestsCreator() noexcept(false) = default;

void CForestsCreator::Run() {}
