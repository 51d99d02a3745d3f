#pragma once
// The one frame timer of the game, ticked once per engine update.
#include "core/Singleton.h"
#include "core/Timer.h"

class CGlobalTimer : public CSingleton<CGlobalTimer>, public CTimer {};
