#pragma once
// An object that can be called back with a name and a number.
#include <string>

class CCallBackObject {
 public:
  virtual ~CCallBackObject() noexcept(false) = default;
  virtual void OnCallBack(const std::string& /*name*/, int /*value*/) {}
};
