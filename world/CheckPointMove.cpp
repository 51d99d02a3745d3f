#include "world/CheckPointMove.h"

CCheckPointMove::CCheckPointMove() = default;

CCheckPointMove::~CCheckPointMove() noexcept(false) = default;
