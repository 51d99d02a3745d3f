/*
 * Defines the destructor of the abstract culling strategy out of line.
 */
#include "render/Culling.h"

CCulling::~CCulling() noexcept(false) = default;
