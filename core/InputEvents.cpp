/*
 * Defines the nine input events that the header declares, so that the whole program shares one
 * object for each.
 */
#include "core/InputEvents.h"

nEvent::Event<nEvent::NullInfo> g_evLeftDown;
nEvent::Event<nEvent::NullInfo> g_evLeftUp;
nEvent::Event<nEvent::NullInfo> g_evRightDown;
nEvent::Event<nEvent::NullInfo> g_evRightUp;
nEvent::Event<nEvent::NullInfo> g_evMiddleDown;
nEvent::Event<nEvent::NullInfo> g_evMiddleUp;
nEvent::Event<evKeyInfo> g_evKeyDown;
nEvent::Event<evKeyInfo> g_evKeyUp;
nEvent::Event<evMoveInfo> g_evMouseMove;
