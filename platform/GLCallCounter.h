#pragma once
// Counts some of the GL calls the device layer sends while an instance lives, for the tests
// and benchmarks that check a frame sends no redundant state: the functions of the loaded
// GL table are replaced by counting ones that call the real ones, and put back when the
// instance goes. One instance at a time; made after the device (a new context loads the
// table afresh and ends the counting).
//
// Besides the counts it follows the buffer bindings and the vertex attribute pointers GL
// holds (the element buffer and the pointers for each vertex array object) and counts the
// calls that set what is already set: a buffer bound again where it is bound, a pointer
// given again as it stands. What it has not seen set since it was made is not known, so
// the first call of each is never counted; a deleted buffer is forgotten.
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
  // glBindBuffer calls that bound the buffer already bound to the target, and
  // glVertexAttribPointer calls that repeated the pointer as it stood (same buffer and
  // arguments), since the instance was made or last reset.
  std::uint64_t RedundantBufferBinds() const;
  std::uint64_t RedundantAttribPointers() const;
  void Reset();
  static const char* Name(E_CALL call);
};
