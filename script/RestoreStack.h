#pragma once
// Sets the Lua stack back to the height it had when the guard was made: values above are
// dropped, a lower stack is filled up with nils.
#include "script/VMObjImpl.h"

namespace nScript {

class RestoreStack : public VMObjImpl {
 public:
  RestoreStack();
  ~RestoreStack() noexcept(false) override;
  RestoreStack(const RestoreStack&) = delete;
  RestoreStack& operator=(const RestoreStack&) = delete;

  int m_nTop;
};

}  // namespace nScript
