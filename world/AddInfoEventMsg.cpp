#include "world/AddInfoEventMsg.h"

// (Being built: comes with the conversations.)
void AddInfoEventMsg::Push(nEvent::iEventArgs& /*args*/) const {}
