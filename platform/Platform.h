#pragma once
// Start and end of the platform layer. PlatformInit starts the video and event
// subsystems (SDL_VIDEODRIVER=offscreen runs without a display) and sets the C runtime
// behaviour of CRuntime.h (the numeric locale, the allocator's thresholds); PlatformShutdown
// releases them. Both may be called again.
#include "platform/WinTypes.h"

BOOL PlatformInit();
void PlatformShutdown();
// True when a real display is in use (not the offscreen or dummy video driver).
bool PlatformHasDisplay();
