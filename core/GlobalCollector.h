#pragma once
// The engine-wide collector: the default owner of objects that scripts create without
// naming a collector. Created by the engine's start-up; deleting it deletes the objects
// it still owns.
#include "core/Singleton.h"
#include "core/UsualCollector.h"

class CGlobalCollector : public CUsualCollector, public CSingleton<CGlobalCollector> {};
