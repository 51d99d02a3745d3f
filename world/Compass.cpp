#include "world/Compass.h"

// (Being built: comes with the compass.)
CCompass::CCompass() = default;
CCompass::~CCompass() noexcept(false) = default;
