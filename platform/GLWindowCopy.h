#pragma once
// The back buffer copied into the window at the same size, upside down (the back buffer is
// stored top row first, the window's rows run bottom up), by a small program of the layer's
// own instead of glBlitFramebuffer: Mesa's blitter builds its shaders in a form its on-disk
// shader cache does not keep, so every process compiled them again before its first frame,
// while this program's compiled code is found in the cache from the second start on. One
// texture read per pixel at its exact texel, so the window gets the same pixels as the blit.
// Platform-internal; the context must be current.
#include "platform/GLLoader.h"

class CGLStateCache;

// Compiles and links a program of the layer's own; 0 when it does not link.
GLuint LinkInternalProgram(const char* vertexSource, const char* pixelSource);

class CGLWindowCopy {
 public:
  CGLWindowCopy() = default;
  CGLWindowCopy(const CGLWindowCopy&) = delete;
  CGLWindowCopy& operator=(const CGLWindowCopy&) = delete;

  // Makes the program and its sampler; false when GL refuses.
  bool Create();
  void Destroy();

  // Draws `texture` (width x height) over the whole window framebuffer of the same size,
  // with the state set through `cache` and `emptyVao` bound (the caller binds its own
  // arrays again). Leaves the window framebuffer bound for drawing.
  void Draw(CGLStateCache* cache, GLuint texture, GLuint emptyVao, int width, int height) const;

 private:
  GLuint m_Program = 0;
  GLuint m_Sampler = 0;
};
