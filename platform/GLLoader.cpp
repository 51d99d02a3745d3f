#include "platform/GLLoader.h"

#include <SDL.h>

#include <cstring>

GLApi gl;

namespace {

int g_contextsMade = 0;

void APIENTRY SkipDeleteNames(GLsizei /*count*/, const GLuint* /*names*/) {}
void APIENTRY SkipDeleteName(GLuint /*name*/) {}

}  // namespace

GLDeletionsSkipped::GLDeletionsSkipped() : saved_(gl) {
  gl.DeleteTextures = gl.DeleteBuffers = gl.DeleteRenderbuffers = gl.DeleteFramebuffers = &SkipDeleteNames;
  gl.DeleteVertexArrays = gl.DeleteSamplers = gl.DeleteQueries = &SkipDeleteNames;
  gl.DeleteShader = gl.DeleteProgram = &SkipDeleteName;
}

GLDeletionsSkipped::~GLDeletionsSkipped() {
  gl.DeleteTextures = saved_.DeleteTextures;
  gl.DeleteBuffers = saved_.DeleteBuffers;
  gl.DeleteRenderbuffers = saved_.DeleteRenderbuffers;
  gl.DeleteFramebuffers = saved_.DeleteFramebuffers;
  gl.DeleteVertexArrays = saved_.DeleteVertexArrays;
  gl.DeleteSamplers = saved_.DeleteSamplers;
  gl.DeleteQueries = saved_.DeleteQueries;
  gl.DeleteShader = saved_.DeleteShader;
  gl.DeleteProgram = saved_.DeleteProgram;
}

int GLContextsMade() { return g_contextsMade; }
void CountGLContextMade() { ++g_contextsMade; }

bool LoadGLApi(const char** missing) {
  GLApi api;
  bool ok = true;
#define CORVANEX_GL_LOAD(type, name)                                                    \
  api.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                 \
  if (api.name == nullptr && ok) {                                                      \
    ok = false;                                                                         \
    if (missing != nullptr) *missing = "gl" #name;                                      \
  }
  CORVANEX_GL_FUNCTIONS(CORVANEX_GL_LOAD)
#undef CORVANEX_GL_LOAD
  if (!ok) return false;

  GLint major = 0, minor = 0;
  api.GetIntegerv(GL_MAJOR_VERSION, &major);
  api.GetIntegerv(GL_MINOR_VERSION, &minor);
  const int version = major * 10 + minor;
  if (version < 33) {
    if (missing != nullptr) *missing = "OpenGL 3.3";
    return false;
  }

  bool clipControl = version >= 45;
  GLint count = 0;
  api.GetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* name = reinterpret_cast<const char*>(api.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (name == nullptr) continue;
    if (std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0) api.s3tc = true;
    if (std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0 ||
        std::strcmp(name, "GL_ARB_texture_filter_anisotropic") == 0)
      api.anisotropic = true;
    if (std::strcmp(name, "GL_ARB_clip_control") == 0) clipControl = true;
  }
  if (clipControl) api.ClipControl = reinterpret_cast<PFNGLCLIPCONTROLPROC>(SDL_GL_GetProcAddress("glClipControl"));
  if (api.anisotropic) api.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &api.maxAnisotropy);
  api.GetIntegerv(GL_MAX_TEXTURE_SIZE, &api.maxTextureSize);
  // Drain errors left by queries the context did not know.
  while (api.GetError() != GL_NO_ERROR) {
  }
  gl = api;
  return true;
}
