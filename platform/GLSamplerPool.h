#pragma once
// The device's sampler objects, one per distinct set of sampling parameters: an object's
// parameters are set once, when it is made, and a texture unit changes how it samples by
// binding another object. Setting parameters on one object per unit instead would repeat
// them whenever draws alternate between states (and after each present, which forgets what
// GL holds), and Mesa revalidates on every such call. Platform-internal; the context must be
// current for Get and Destroy.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/GLLoader.h"

// What a sampler object holds, in GL's terms.
struct GLSamplerParameters {
  GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT, wrapR = GL_REPEAT;
  GLint magFilter = GL_LINEAR, minFilter = GL_LINEAR;
  float maxAnisotropy = 0.0f;  // 0: left as GL has it (no anisotropic filtering in GL)
  float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float lodBias = 0.0f;
  float minLod = 0.0f;

  // The same bits in every field (a NaN equals itself).
  bool SameAs(const GLSamplerParameters& other) const;
};

class CGLSamplerPool {
 public:
  // More distinct sets than this share the units' own objects, set for each use.
  static constexpr std::size_t MAX_OBJECTS = 128;
  static constexpr unsigned MAX_UNITS = 16;

  CGLSamplerPool() = default;
  CGLSamplerPool(const CGLSamplerPool&) = delete;
  CGLSamplerPool& operator=(const CGLSamplerPool&) = delete;

  // The object holding these parameters, made on first use; when the pool is full, the
  // unit's own object, set to them.
  GLuint Get(unsigned unit, const GLSamplerParameters& parameters);
  // The unit's own object, set to the parameters whatever it held.
  GLuint SetUnitObject(unsigned unit, const GLSamplerParameters& parameters);
  // Deletes every object.
  void Destroy();
  std::size_t ObjectCount() const { return m_Objects.size(); }

 private:
  static void Set(GLuint sampler, const GLSamplerParameters& parameters);

  std::vector<std::pair<GLSamplerParameters, GLuint>> m_Objects;
  GLuint m_UnitObjects[MAX_UNITS] = {};
};
