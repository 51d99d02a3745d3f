#pragma once
// The GL state the device sets, as GL holds it now, so that a value is sent only when it
// differs from what GL has: Mesa revalidates its derived state on every call, even one that
// repeats the current value. Values start unknown (they never match, so the first call
// sends), and Forget makes them unknown again after something drew behind the cache's back.
// Platform-internal.
#include <cstdint>

#include "platform/GLLoader.h"

class CGLStateCache {
 public:
  enum E_CAPABILITY : unsigned {
    E_DEPTH_TEST,
    E_BLEND,
    E_CULL_FACE,
    E_STENCIL_TEST,
    E_SCISSOR_TEST,
    E_POLYGON_OFFSET_FILL,
    E_POLYGON_OFFSET_LINE,
    E_CLIP_DISTANCE0,  // user clip planes 0 and 1
    E_CLIP_DISTANCE1,
    E_CAPABILITY_COUNT,
  };
  static constexpr unsigned MAX_SAMPLERS = 16;

  CGLStateCache() { Forget(); }

  // Everything unknown: the next call of each kind sends its value.
  void Forget();
  // GL calls sent since the cache was made (what tests and benchmarks count).
  std::uint64_t CallsSent() const { return m_nCalls; }

  void Enable(E_CAPABILITY capability, bool enabled);
  void DepthFunc(GLenum function);
  void DepthMask(bool write);
  void BlendFunc(GLenum srcColour, GLenum dstColour, GLenum srcAlpha, GLenum dstAlpha);
  void BlendEquation(GLenum colour, GLenum alpha);
  void FrontFace(GLenum mode);
  void CullFace(GLenum face);
  void StencilFunc(GLenum function, GLint reference, GLuint mask);
  void StencilOp(GLenum fail, GLenum depthFail, GLenum pass);
  void StencilMask(GLuint mask);
  void ColorMask(bool red, bool green, bool blue, bool alpha);
  void PolygonMode(GLenum mode);
  void PolygonOffset(float factor, float units);
  void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
  void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
  void DepthRange(float nearZ, float farZ);
  void ClearColor(const float colour[4]);
  // Binds a sampler object to a unit.
  void BindSampler(unsigned unit, GLuint sampler);
  // The texture unit that binds, uploads and Active* calls address.
  void ActiveTexture(unsigned unit);
  // Binds a 2D texture on a unit (making it active when the binding changes).
  void BindTexture(unsigned unit, GLuint texture);
  // A texture is being deleted: units that held it now hold none.
  void ForgetTexture(GLuint texture);
  void UseProgram(GLuint program);
  // A program about to be deleted: when it is the bound one, nothing is bound instead, so
  // that a later program given the same name is bound again.
  void ForgetProgram(GLuint program);

 private:
  static constexpr unsigned NO_UNIT = 0xFFFFFFFFu;
  // A value no real state has: what "unknown" stores.
  static constexpr std::uint32_t UNKNOWN = 0xFFFFFFFFu;

  // Stores the values and returns true when any differs (the call is then to be sent).
  template <std::size_t N>
  bool Changed(std::uint32_t (&slot)[N], const std::uint32_t (&values)[N]);

  std::uint64_t m_nCalls = 0;
  std::uint32_t m_Capabilities[E_CAPABILITY_COUNT];
  std::uint32_t m_DepthFunc[1], m_DepthMask[1], m_BlendFunc[4], m_BlendEquation[2], m_FrontFace[1],
      m_CullFace[1], m_StencilFunc[3], m_StencilOp[3], m_StencilMask[2], m_ColorMask[1], m_PolygonMode[1],
      m_PolygonOffset[2], m_Scissor[4], m_Viewport[4], m_DepthRange[2], m_ClearColor[4];
  std::uint32_t m_Samplers[MAX_SAMPLERS];
  std::uint32_t m_Textures[MAX_SAMPLERS];
  unsigned m_nActiveUnit = NO_UNIT;
  std::uint32_t m_Program[1];
};
