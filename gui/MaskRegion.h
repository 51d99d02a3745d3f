#pragma once
// An invisible region of a mask screen: events only.
#include "gui/MaskControl.h"

class CMaskRegion : public CMaskControl {
 public:
  explicit CMaskRegion(CCallBackObject* owner) : CMaskControl(owner) {}
};
