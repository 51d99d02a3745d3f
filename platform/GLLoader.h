#pragma once
// The OpenGL 3.3 core entry points the device layer calls, loaded through
// SDL_GL_GetProcAddress once a context exists. Platform-internal: engine code never sees GL.
// Calls read as gl.Clear(...), gl.BindTexture(...).
#include <GL/glcorearb.h>

// X(type, name): the function glname of the given pointer type.
#define CORVANEX_GL_FUNCTIONS(X)                                        \
  X(PFNGLGETERRORPROC, GetError)                                        \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                  \
  X(PFNGLGETFLOATVPROC, GetFloatv)                                      \
  X(PFNGLGETSTRINGPROC, GetString)                                      \
  X(PFNGLGETSTRINGIPROC, GetStringi)                                    \
  X(PFNGLFINISHPROC, Finish)                                            \
  X(PFNGLFLUSHPROC, Flush)                                              \
  X(PFNGLGENQUERIESPROC, GenQueries)                                    \
  X(PFNGLDELETEQUERIESPROC, DeleteQueries)                              \
  X(PFNGLBEGINQUERYPROC, BeginQuery)                                    \
  X(PFNGLENDQUERYPROC, EndQuery)                                        \
  X(PFNGLGETQUERYOBJECTUIVPROC, GetQueryObjectuiv)                      \
  X(PFNGLENABLEPROC, Enable)                                            \
  X(PFNGLDISABLEPROC, Disable)                                          \
  X(PFNGLCLEARPROC, Clear)                                              \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                    \
  X(PFNGLCLEARDEPTHPROC, ClearDepth)                                    \
  X(PFNGLCLEARSTENCILPROC, ClearStencil)                                \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                      \
  X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)              \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                      \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                      \
  X(PFNGLDEPTHRANGEPROC, DepthRange)                                    \
  X(PFNGLCOLORMASKPROC, ColorMask)                                      \
  X(PFNGLSTENCILFUNCPROC, StencilFunc)                                  \
  X(PFNGLSTENCILOPPROC, StencilOp)                                      \
  X(PFNGLSTENCILMASKPROC, StencilMask)                                  \
  X(PFNGLCULLFACEPROC, CullFace)                                        \
  X(PFNGLFRONTFACEPROC, FrontFace)                                      \
  X(PFNGLPOLYGONMODEPROC, PolygonMode)                                  \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                              \
  X(PFNGLVIEWPORTPROC, Viewport)                                        \
  X(PFNGLSCISSORPROC, Scissor)                                          \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                  \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                    \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                    \
  X(PFNGLDRAWBUFFERPROC, DrawBuffer)                                    \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                  \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                            \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                  \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                              \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                    \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                              \
  X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)                \
  X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, CompressedTexSubImage2D)          \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                              \
  X(PFNGLTEXPARAMETERIVPROC, TexParameteriv)                            \
  X(PFNGLGETTEXIMAGEPROC, GetTexImage)                                  \
  X(PFNGLGETCOMPRESSEDTEXIMAGEPROC, GetCompressedTexImage)              \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                            \
  X(PFNGLGENSAMPLERSPROC, GenSamplers)                                  \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                            \
  X(PFNGLBINDSAMPLERPROC, BindSampler)                                  \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                      \
  X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                      \
  X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)                    \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                    \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                              \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                    \
  X(PFNGLBUFFERDATAPROC, BufferData)                                    \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                              \
  X(PFNGLGETBUFFERSUBDATAPROC, GetBufferSubData)                        \
  X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                            \
  X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)                                  \
  X(PFNGLFENCESYNCPROC, FenceSync)                                      \
  X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                            \
  X(PFNGLDELETESYNCPROC, DeleteSync)                                    \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                          \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                    \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                          \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)          \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)        \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                  \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                            \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                    \
  X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)            \
  X(PFNGLCREATESHADERPROC, CreateShader)                                \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                              \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                  \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                        \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                              \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                \
  X(PFNGLDETACHSHADERPROC, DetachShader)                                \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                    \
  X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation)                \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                  \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                      \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                              \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                    \
  X(PFNGLISPROGRAMPROC, IsProgram)                                      \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                    \
  X(PFNGLGETACTIVEUNIFORMPROC, GetActiveUniform)                        \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                      \
  X(PFNGLUNIFORM1IVPROC, Uniform1iv)                                    \
  X(PFNGLUNIFORM2IVPROC, Uniform2iv)                                    \
  X(PFNGLUNIFORM3IVPROC, Uniform3iv)                                    \
  X(PFNGLUNIFORM4IVPROC, Uniform4iv)                                    \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                      \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                      \
  X(PFNGLUNIFORM1FVPROC, Uniform1fv)                                    \
  X(PFNGLUNIFORM2FVPROC, Uniform2fv)                                    \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                    \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                    \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                        \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                        \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                          \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                    \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                          \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)          \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)            \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                          \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                        \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                  \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                        \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)

struct GLApi {
#define CORVANEX_GL_MEMBER(type, name) type name = nullptr;
  CORVANEX_GL_FUNCTIONS(CORVANEX_GL_MEMBER)
#undef CORVANEX_GL_MEMBER
  // Optional: present on GL 4.5 or with ARB_clip_control (depth 0..1 without a shader fix-up).
  PFNGLCLIPCONTROLPROC ClipControl = nullptr;
  bool s3tc = false;         // GL_EXT_texture_compression_s3tc
  bool anisotropic = false;  // GL_EXT_texture_filter_anisotropic or GL 4.6
  float maxAnisotropy = 1.0f;
  GLint maxTextureSize = 0;
};

// The entry points of the current context. Filled by LoadGLApi.
extern GLApi gl;

// GL contexts the layer has made since the program started (the devices' and the adapter
// query's): a program that asks the adapter nothing that needs GL makes one, its device's.
int GLContextsMade();
void CountGLContextMade();

// Loads every entry point with the context current. False (with the missing function's name
// in *missing) when one of the required ones is absent; `gl` is then left as it was.
bool LoadGLApi(const char** missing);

// While one lives, the deletion entry points of `gl` (glDelete* of textures, buffers,
// renderbuffers, framebuffers, vertex arrays, samplers, queries, shaders and programs) do nothing. For
// freeing the layer's objects when no context can be made current (the entry points never
// loaded, or the video system is already down): the context's destruction frees the GL
// objects, and a call without a context might reach a driver that is no longer loaded.
class GLDeletionsSkipped {
 public:
  GLDeletionsSkipped();
  ~GLDeletionsSkipped();
  GLDeletionsSkipped(const GLDeletionsSkipped&) = delete;
  GLDeletionsSkipped& operator=(const GLDeletionsSkipped&) = delete;

 private:
  GLApi saved_;
};
