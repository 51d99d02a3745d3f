#pragma once
// Counts some of the GL calls the device layer sends while an instance lives, for the tests
// and benchmarks that check a frame sends no redundant state: the functions of the loaded
// GL table are replaced by counting ones that call the real ones, and put back when the
// instance goes. One instance at a time; made after the device (a new context loads the
// table afresh and ends the counting).
#include <cstdint>

class CGLCallCounter {
 public:
  enum E_CALL : unsigned {
    E_SAMPLER_PARAMETER,  // glSamplerParameteri, glSamplerParameterf, glSamplerParameterfv
    E_BIND_SAMPLER,
    E_VERTEX_ATTRIB_POINTER,
    E_ENABLE_VERTEX_ATTRIB,  // glEnableVertexAttribArray, glDisableVertexAttribArray
    E_BIND_BUFFER,
    E_BIND_VERTEX_ARRAY,
    E_DRAW,  // glDrawArrays, glDrawElementsBaseVertex
    E_CALL_COUNT,
  };

  CGLCallCounter();
  ~CGLCallCounter();
  CGLCallCounter(const CGLCallCounter&) = delete;
  CGLCallCounter& operator=(const CGLCallCounter&) = delete;

  // Calls of that kind since the instance was made or last reset.
  std::uint64_t Count(E_CALL call) const;
  void Reset();
  static const char* Name(E_CALL call);
};
