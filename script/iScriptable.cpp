#include "script/iScriptable.h"

#include <unordered_set>

namespace nScript {
namespace {

// Never destroyed: scriptable globals may outlive the static destructors of this file.
std::unordered_set<const iScriptable*>& LiveObjects() {
  static auto* live = new std::unordered_set<const iScriptable*>;
  return *live;
}

std::uint64_t g_nNextSerial = 1;

}  // namespace

iScriptable::iScriptable() : m_nScriptSerial(g_nNextSerial++) { LiveObjects().insert(this); }

iScriptable::iScriptable(const iScriptable& /*other*/) : iScriptable() {}

iScriptable::~iScriptable() noexcept(false) { LiveObjects().erase(this); }

bool iScriptable::IsAlive(const iScriptable* object) {
  return object != nullptr && LiveObjects().count(object) != 0;
}

}  // namespace nScript
