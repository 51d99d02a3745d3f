#pragma once
// The device's vertex array as GL holds it: each attribute's pointer (buffer, format,
// stride, offset) and whether it is enabled, and the GL_ARRAY_BUFFER binding, so that a draw
// sends only the attributes that differ from the last draw's. Mesa revalidates the vertex
// input on every such call, even one that repeats the current value. Platform-internal.
#include <cstdint>

#include "platform/GLFixedFunction.h"
#include "platform/GLLoader.h"

class CGLVertexArrayState {
 public:
  CGLVertexArrayState() { Forget(); }

  // Everything unknown: the next call of each kind is sent. enabled: the attribute arrays the
  // vertex array has enabled (a bit per location).
  void Forget(std::uint32_t enabled = 0);
  // A buffer about to be deleted: GL then detaches it from the attributes that read it.
  void ForgetBuffer(GLuint buffer);

  // Points the attribute at `buffer` (bound as GL_ARRAY_BUFFER first when it is not) and
  // enables it; nothing is sent when it already reads just so.
  void Point(unsigned location, GLuint buffer, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
             std::uintptr_t offset);
  // Disables the enabled attributes outside `used` (a bit per location).
  void DisableOthers(std::uint32_t used);
  // Binds GL_ARRAY_BUFFER (for uploads through it); nothing is sent when it is bound.
  void BindArrayBuffer(GLuint buffer);
  // Off: every pointer and binding is sent, as they are asked for (on by default).
  void SetSkipping(bool enabled) { m_bSkipping = enabled; }

 private:
  static constexpr std::uint32_t UNKNOWN = 0xFFFFFFFFu;
  struct SPointer {
    GLuint buffer;
    GLint size;
    GLenum type;
    GLboolean normalized;
    GLsizei stride;
    std::uintptr_t offset;
    bool known;
  };

  SPointer m_Pointers[kAttribCount];
  std::uint32_t m_nEnabled = 0;
  std::uint32_t m_nArrayBuffer = UNKNOWN;
  bool m_bSkipping = true;
};
