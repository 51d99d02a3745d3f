#pragma once
// The events the input raises while it polls the devices (live input and recording; not
// while it plays a recording back). Program globals: their listeners are freed at exit.
#include "core/Event.h"
#include "core/KeyInfo.h"
#include "core/MoveInfo.h"
#include "core/NullInfo.h"

extern nEvent::Event<nEvent::NullInfo> g_evLeftDown;
extern nEvent::Event<nEvent::NullInfo> g_evLeftUp;
extern nEvent::Event<nEvent::NullInfo> g_evRightDown;
extern nEvent::Event<nEvent::NullInfo> g_evRightUp;
extern nEvent::Event<nEvent::NullInfo> g_evMiddleDown;
extern nEvent::Event<nEvent::NullInfo> g_evMiddleUp;
extern nEvent::Event<evKeyInfo> g_evKeyDown;    // the key code
extern nEvent::Event<evKeyInfo> g_evKeyUp;
extern nEvent::Event<evMoveInfo> g_evMouseMove;  // dx, dy, wheel summed over one poll
