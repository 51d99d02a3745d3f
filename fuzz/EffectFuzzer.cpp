// Fuzzes the effect file parser: any text must end in a description with a technique or in
// "(line N): ..." messages, and no number may reach a conversion it does not fit (the
// build reports float-to-integer overflow).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/EffectParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EffectDescription description;
  std::string errors;
  const bool parsed = ParseEffect(reinterpret_cast<const char*>(data), size, &description, &errors);
  if (parsed) {
    if (description.techniques.empty() || !errors.empty()) std::abort();
    for (const EffectTechnique& technique : description.techniques)
      if (technique.passes.empty()) std::abort();
    for (const EffectParam& param : description.params)
      if (param.elements < 0 || param.elements > 4096) std::abort();
  } else if (errors.compare(0, 6, "(line ") != 0 || !description.params.empty() || !description.techniques.empty()) {
    std::abort();
  }
  return 0;
}
