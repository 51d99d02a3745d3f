// The device's drawing: the GL state a draw needs (targets, viewport, raster state, program,
// uniforms, samplers, textures, vertex input), then the draw calls.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/D3DX9Math.h"
#include "platform/DebugOutput.h"
#include "platform/GLBuffer.h"
#include "platform/GLDevice.h"
#include "platform/GLSurface.h"
#include "platform/GLTexture.h"

namespace {

GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum StencilOperation(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLint AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

void ColourToFloats(DWORD argb, float out[4]) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
  out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

// Vertices used by primitiveCount primitives of the type; 0 for an unknown type.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
  }
  return 0;
}

// Where each element of an FVF vertex lies.
struct VertexLayout {
  struct Element {
    unsigned location;
    GLint size;
    GLenum type;
    GLboolean normalized;
    UINT offset;
  };
  Element elements[kAttribCount];
  unsigned count = 0;
  UINT size = 0;
  bool ok = true;

  void Add(unsigned location, GLint components, GLenum type, GLboolean normalized, UINT bytes) {
    elements[count++] = Element{location, components, type, normalized, size};
    size += bytes;
  }
};

VertexLayout LayoutOf(DWORD fvf) {
  VertexLayout layout;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: layout.Add(kAttribPosition, 3, GL_FLOAT, GL_FALSE, 12); break;
    case D3DFVF_XYZRHW: layout.Add(kAttribPosition, 4, GL_FLOAT, GL_FALSE, 16); break;
    case 0x006: case 0x008: case 0x00A: case 0x00C: case 0x00E:
      // Positions with blend weights: the weights are skipped (no vertex blending).
      layout.Add(kAttribPosition, 3, GL_FLOAT, GL_FALSE, 12);
      layout.size += 4 * (((fvf & D3DFVF_POSITION_MASK) - 4) / 2);
      break;
    default:
      layout.ok = false;
      return layout;
  }
  if ((fvf & D3DFVF_NORMAL) != 0) layout.Add(kAttribNormal, 3, GL_FLOAT, GL_FALSE, 12);
  if ((fvf & D3DFVF_PSIZE) != 0) layout.Add(kAttribPointSize, 1, GL_FLOAT, GL_FALSE, 4);
  // D3DCOLOR is the bytes B, G, R, A.
  if ((fvf & D3DFVF_DIFFUSE) != 0) layout.Add(kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  if ((fvf & D3DFVF_SPECULAR) != 0) layout.Add(kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  const unsigned sets = std::min<unsigned>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
  for (unsigned set = 0; set < sets; ++set) {
    static constexpr GLint kComponents[4] = {2, 3, 4, 1};
    const GLint n = kComponents[(fvf >> (16 + 2 * set)) & 3];
    layout.Add(kAttribTexCoord0 + set, n, GL_FLOAT, GL_FALSE, static_cast<UINT>(4 * n));
  }
  return layout;
}

// Inverse transpose of the upper 3x3 of m (for normals multiplied as row vectors).
void NormalMatrix(const D3DMATRIX& m, float out[9]) {
  const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (std::fabs(det) < 1e-12f) {
    const float copy[9] = {a, b, c, d, e, f, g, h, i};
    std::memcpy(out, copy, sizeof copy);
    return;
  }
  const float inv = 1.0f / det;
  // The inverse's transpose is the cofactor matrix over the determinant.
  const float r[9] = {(e * i - f * h) * inv,  -(d * i - f * g) * inv, (d * h - e * g) * inv,
                      -(b * i - c * h) * inv, (a * i - c * g) * inv,  -(a * h - b * g) * inv,
                      (b * f - c * e) * inv,  -(a * f - c * d) * inv, (a * e - b * d) * inv};
  std::memcpy(out, r, sizeof r);
}

void UniformMatrix(GLint location, const D3DMATRIX& m) {
  // Row-major as given: GLSL then computes v * M as Direct3D does.
  if (location >= 0) gl.UniformMatrix4fv(location, 1, GL_TRUE, &m._11);
}

void UniformColour(GLint location, DWORD argb) {
  if (location < 0) return;
  float c[4];
  ColourToFloats(argb, c);
  gl.Uniform4fv(location, 1, c);
}

void UniformColourValue(GLint location, const D3DCOLORVALUE& c) {
  if (location >= 0) gl.Uniform4f(location, c.r, c.g, c.b, c.a);
}

}  // namespace

// --- State application -------------------------------------------------------------------------

void GLDevice::ApplyTargets() {
  if (!dirtyTargets_) return;
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
  const GLuint colour = renderTarget_ != nullptr ? renderTarget_->ColourTexture() : 0;
  const GLint level = renderTarget_ != nullptr ? static_cast<GLint>(renderTarget_->LevelIndex()) : 0;
  if (colour != attachedColour_ || level != attachedLevel_) {
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, level);
    attachedColour_ = colour;
    attachedLevel_ = level;
    gl.DrawBuffer(GL_COLOR_ATTACHMENT0);
  }
  const GLuint depth = depthStencil_ != nullptr ? depthStencil_->Renderbuffer() : 0;
  const bool stencil = depthStencil_ != nullptr && depthStencil_->Info().stencil;
  if (depth != attachedDepth_ || stencil != attachedDepthStencil_) {
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               GL_RENDERBUFFER, depth);
    attachedDepth_ = depth;
    attachedDepthStencil_ = stencil;
  }
  targetWidth_ = renderTarget_ != nullptr ? static_cast<int>(renderTarget_->Width()) : 0;
  targetHeight_ = renderTarget_ != nullptr ? static_cast<int>(renderTarget_->Height()) : 0;
  dirtyTargets_ = false;
  dirtyRaster_ = true;  // depth test depends on whether a depth buffer is attached
}

void GLDevice::ApplyViewport() {
  if (!dirtyViewport_) return;
  const D3DVIEWPORT9& v = state_.viewport;
  // Images are stored top row first, so the viewport's top edge is GL's y.
  gl.Viewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
              static_cast<GLsizei>(v.Height));
  gl.DepthRange(v.MinZ, v.MaxZ);
  stamps_[kGroupFixup] = NextStamp();
  dirtyViewport_ = false;
}

void GLDevice::ApplyRaster() {
  if (!dirtyRaster_) return;
  const DWORD* rs = state_.renderStates;
  if (rs[D3DRS_ZENABLE] != D3DZB_FALSE && depthStencil_ != nullptr)
    gl.Enable(GL_DEPTH_TEST);
  else
    gl.Disable(GL_DEPTH_TEST);
  gl.DepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  gl.DepthMask(rs[D3DRS_ZWRITEENABLE] != 0 ? GL_TRUE : GL_FALSE);

  if (rs[D3DRS_ALPHABLENDENABLE] != 0)
    gl.Enable(GL_BLEND);
  else
    gl.Disable(GL_BLEND);
  auto factors = [](DWORD src, DWORD dst, GLenum* s, GLenum* d) {
    // The "both" factors set the destination from the source.
    if (src == D3DBLEND_BOTHSRCALPHA) {
      *s = GL_SRC_ALPHA;
      *d = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
      *s = GL_ONE_MINUS_SRC_ALPHA;
      *d = GL_SRC_ALPHA;
    } else {
      *s = BlendFactor(src);
      *d = BlendFactor(dst);
    }
  };
  GLenum srcColour, dstColour, srcAlpha, dstAlpha;
  factors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &srcColour, &dstColour);
  const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
  if (separate)
    factors(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], &srcAlpha, &dstAlpha);
  else
    srcAlpha = srcColour, dstAlpha = dstColour;
  gl.BlendFuncSeparate(srcColour, dstColour, srcAlpha, dstAlpha);
  gl.BlendEquationSeparate(BlendEquation(rs[D3DRS_BLENDOP]),
                           BlendEquation(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]));

  // The image is stored with Direct3D's y direction, which keeps Direct3D's clockwise as GL's
  // counter-clockwise: culling D3DCULL_CCW triangles is culling GL's back faces.
  gl.FrontFace(GL_CCW);
  switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_CW:
      gl.Enable(GL_CULL_FACE);
      gl.CullFace(GL_FRONT);
      break;
    case D3DCULL_CCW:
      gl.Enable(GL_CULL_FACE);
      gl.CullFace(GL_BACK);
      break;
    default:
      gl.Disable(GL_CULL_FACE);
      break;
  }

  if (rs[D3DRS_STENCILENABLE] != 0 && depthStencil_ != nullptr && depthStencil_->Info().stencil) {
    gl.Enable(GL_STENCIL_TEST);
    gl.StencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                   rs[D3DRS_STENCILMASK]);
    gl.StencilOp(StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
                 StencilOperation(rs[D3DRS_STENCILPASS]));
    gl.StencilMask(rs[D3DRS_STENCILWRITEMASK]);
  } else {
    gl.Disable(GL_STENCIL_TEST);
  }

  const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
  gl.ColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
               (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
  gl.PolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                    : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                              : GL_FILL);
  const float bias = D3DDwordToFloat(rs[D3DRS_DEPTHBIAS]);
  const float slope = D3DDwordToFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
  if (bias != 0.0f || slope != 0.0f) {
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.Enable(GL_POLYGON_OFFSET_LINE);
    // Direct3D's bias is in depth units; GL's in steps of a 24-bit depth buffer.
    gl.PolygonOffset(slope, bias * 16777216.0f);
  } else {
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    gl.Disable(GL_POLYGON_OFFSET_LINE);
  }
  if (rs[D3DRS_SCISSORTESTENABLE] != 0) {
    const RECT& r = state_.scissor;
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(r.left, r.top, std::max<LONG>(r.right - r.left, 0), std::max<LONG>(r.bottom - r.top, 0));
  } else {
    gl.Disable(GL_SCISSOR_TEST);
  }
  dirtyRaster_ = false;
}

void GLDevice::ApplySamplers() {
  if (dirtySamplers_ == 0) return;
  for (DWORD unit = 0; unit < kMaxSamplers; ++unit) {
    if ((dirtySamplers_ & (1u << unit)) == 0) continue;
    const DWORD* ss = state_.samplerStates[unit];
    const GLuint s = samplers_[unit];
    gl.SamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressMode(ss[D3DSAMP_ADDRESSU]));
    gl.SamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressMode(ss[D3DSAMP_ADDRESSV]));
    gl.SamplerParameteri(s, GL_TEXTURE_WRAP_R, AddressMode(ss[D3DSAMP_ADDRESSW]));
    const bool magPoint = ss[D3DSAMP_MAGFILTER] == D3DTEXF_POINT || ss[D3DSAMP_MAGFILTER] == D3DTEXF_NONE;
    const bool minPoint = ss[D3DSAMP_MINFILTER] == D3DTEXF_POINT || ss[D3DSAMP_MINFILTER] == D3DTEXF_NONE;
    gl.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magPoint ? GL_NEAREST : GL_LINEAR);
    GLint minFilter;
    switch (ss[D3DSAMP_MIPFILTER]) {
      case D3DTEXF_POINT: minFilter = minPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST; break;
      case D3DTEXF_LINEAR:
      case D3DTEXF_ANISOTROPIC: minFilter = minPoint ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR; break;
      default: minFilter = minPoint ? GL_NEAREST : GL_LINEAR; break;
    }
    gl.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
    if (gl.anisotropic) {
      const bool anisotropic =
          ss[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || ss[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
      const float amount = anisotropic ? std::clamp(static_cast<float>(ss[D3DSAMP_MAXANISOTROPY]), 1.0f, gl.maxAnisotropy) : 1.0f;
      gl.SamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, amount);
    }
    float border[4];
    ColourToFloats(ss[D3DSAMP_BORDERCOLOR], border);
    gl.SamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
    gl.SamplerParameterf(s, GL_TEXTURE_LOD_BIAS, D3DDwordToFloat(ss[D3DSAMP_MIPMAPLODBIAS]));
    gl.SamplerParameterf(s, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
  }
  dirtySamplers_ = 0;
}

void GLDevice::ApplyTextures() {
  if (dirtyTextures_ == 0) return;
  for (DWORD unit = 0; unit < kMaxSamplers; ++unit) {
    if ((dirtyTextures_ & (1u << unit)) == 0) continue;
    const GLTexture* t = state_.textures[unit];
    const GLuint name = t != nullptr ? t->Name() : 0;
    if (boundTextures_[unit] == name) continue;
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.BindTexture(GL_TEXTURE_2D, name);
    boundTextures_[unit] = name;
  }
  dirtyTextures_ = 0;
}

bool GLDevice::ApplyProgram() {
  if (dirtyProgram_ || program_ == nullptr) {
    const DWORD fvf = state_.fvf;
    const bool pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    const GLShaderStage* vertex = nullptr;
    const GLShaderStage* pixel = nullptr;
    // Pre-transformed vertices skip vertex processing, an effect's vertex shader included.
    if (state_.vertexShader != nullptr && !pretransformed) {
      vertex = state_.vertexShader.get();
    } else {
      FFVertexKey key;
      key.pretransformed = pretransformed;
      key.normal = (fvf & D3DFVF_NORMAL) != 0;
      key.diffuse = (fvf & D3DFVF_DIFFUSE) != 0;
      key.specular = (fvf & D3DFVF_SPECULAR) != 0;
      key.texCoordSets = std::min<unsigned>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
      key.lighting = state_.renderStates[D3DRS_LIGHTING] != 0 && !pretransformed;
      for (DWORD stage = 0; stage < D3D_MAX_TEXTURE_STAGES; ++stage)
        key.texCoordIndex[stage] = static_cast<BYTE>(std::min<DWORD>(state_.stageStates[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF, 8));
      vertex = programs_->Fixed(key.Serialize(), GL_VERTEX_SHADER, [&key] { return FFVertexShaderSource(key); });
    }
    if (state_.pixelShader != nullptr) {
      pixel = state_.pixelShader.get();
    } else {
      FFPixelKey key;
      for (DWORD stage = 0; stage < D3D_MAX_TEXTURE_STAGES; ++stage) {
        const DWORD* ts = state_.stageStates[stage];
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        FFStage& st = key.stages[stage];
        st.colorOp = static_cast<BYTE>(ts[D3DTSS_COLOROP]);
        st.colorArg0 = static_cast<BYTE>(ts[D3DTSS_COLORARG0]);
        st.colorArg1 = static_cast<BYTE>(ts[D3DTSS_COLORARG1]);
        st.colorArg2 = static_cast<BYTE>(ts[D3DTSS_COLORARG2]);
        st.alphaOp = static_cast<BYTE>(ts[D3DTSS_ALPHAOP]);
        st.alphaArg0 = static_cast<BYTE>(ts[D3DTSS_ALPHAARG0]);
        st.alphaArg1 = static_cast<BYTE>(ts[D3DTSS_ALPHAARG1]);
        st.alphaArg2 = static_cast<BYTE>(ts[D3DTSS_ALPHAARG2]);
        st.resultArg = static_cast<BYTE>(ts[D3DTSS_RESULTARG]);
        st.textured = state_.textures[stage] != nullptr;
        key.stageCount = stage + 1;
      }
      pixel = programs_->Fixed(key.Serialize(), GL_FRAGMENT_SHADER, [&key] { return FFPixelShaderSource(key); });
    }
    if (vertex == nullptr || pixel == nullptr) return false;
    std::string log;
    program_ = programs_->Get(*vertex, *pixel, &log);
    if (program_ == nullptr) {
      if (log != lastLinkError_) {
        const std::string text = "device layer: shaders do not link: " + log + "\n";
        OutputDebugString(text.c_str());
        lastLinkError_ = log;
      }
      return false;
    }
    dirtyProgram_ = false;
  }
  if (program_->id != boundProgram_) {
    gl.UseProgram(program_->id);
    boundProgram_ = program_->id;
  }
  return true;
}

void GLDevice::UploadUniforms() {
  GLProgram& p = *program_;
  const GLint* u = p.builtin;
  const DWORD* rs = state_.renderStates;

  if (p.groupStamp[kGroupTransforms] != stamps_[kGroupTransforms]) {
    if (derivedDirty_) {
      worldView_ = D3DXMATRIX(state_.world) * D3DXMATRIX(state_.view);
      viewProj_ = D3DXMATRIX(state_.view) * D3DXMATRIX(state_.projection);
      worldViewProj_ = D3DXMATRIX(worldView_) * D3DXMATRIX(state_.projection);
      NormalMatrix(worldView_, normalMatrix_);
      derivedDirty_ = false;
    }
    UniformMatrix(u[kUWorld], state_.world);
    UniformMatrix(u[kUView], state_.view);
    UniformMatrix(u[kUProjection], state_.projection);
    UniformMatrix(u[kUWorldView], worldView_);
    UniformMatrix(u[kUViewProj], viewProj_);
    UniformMatrix(u[kUWorldViewProj], worldViewProj_);
    if (u[kUNormalMatrix] >= 0) gl.UniformMatrix3fv(u[kUNormalMatrix], 1, GL_TRUE, normalMatrix_);
    p.groupStamp[kGroupTransforms] = stamps_[kGroupTransforms];
  }

  if (p.groupStamp[kGroupFixup] != stamps_[kGroupFixup]) {
    const D3DVIEWPORT9& v = state_.viewport;
    // Half a pixel in clip units moves Direct3D's pixel centres onto GL's.
    if (u[kUPosFixup] >= 0)
      gl.Uniform4f(u[kUPosFixup], 1.0f / static_cast<float>(v.Width), 1.0f / static_cast<float>(v.Height),
                   gl.ClipControl != nullptr ? 0.0f : 1.0f, 0.0f);
    if (u[kUViewport] >= 0)
      gl.Uniform4f(u[kUViewport], static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Width),
                   static_cast<float>(v.Height));
    p.groupStamp[kGroupFixup] = stamps_[kGroupFixup];
  }

  if (p.groupStamp[kGroupLighting] != stamps_[kGroupLighting]) {
    UniformColour(u[kUAmbient], rs[D3DRS_AMBIENT]);
    const D3DMATERIAL9& m = state_.material;
    UniformColourValue(u[kUMatDiffuse], m.Diffuse);
    UniformColourValue(u[kUMatAmbient], m.Ambient);
    UniformColourValue(u[kUMatSpecular], m.Specular);
    UniformColourValue(u[kUMatEmissive], m.Emissive);
    if (u[kUMatPower] >= 0) gl.Uniform1f(u[kUMatPower], m.Power);
    if (u[kUMaterialSource] >= 0) {
      // Vertex colours feed the material only when the vertex has them.
      const bool colourVertex = rs[D3DRS_COLORVERTEX] != 0;
      const bool hasDiffuse = (state_.fvf & D3DFVF_DIFFUSE) != 0, hasSpecular = (state_.fvf & D3DFVF_SPECULAR) != 0;
      auto source = [&](DWORD s) -> GLint {
        if (!colourVertex) return 0;
        if (s == D3DMCS_COLOR1) return hasDiffuse ? 1 : 0;
        if (s == D3DMCS_COLOR2) return hasSpecular ? 2 : 0;
        return 0;
      };
      const GLint sources[4] = {source(rs[D3DRS_DIFFUSEMATERIALSOURCE]), source(rs[D3DRS_AMBIENTMATERIALSOURCE]),
                                source(rs[D3DRS_SPECULARMATERIALSOURCE]), source(rs[D3DRS_EMISSIVEMATERIALSOURCE])};
      gl.Uniform4iv(u[kUMaterialSource], 1, sources);
    }
    if (u[kULightFlags] >= 0) {
      const GLint flags[4] = {rs[D3DRS_LOCALVIEWER] != 0, rs[D3DRS_NORMALIZENORMALS] != 0,
                              rs[D3DRS_SPECULARENABLE] != 0, rs[D3DRS_RANGEFOGENABLE] != 0};
      gl.Uniform4iv(u[kULightFlags], 1, flags);
    }
    if (u[kULightCount] >= 0) {
      GLint types[D3D_MAX_LIGHTS] = {};
      float diffuse[D3D_MAX_LIGHTS][4] = {}, specular[D3D_MAX_LIGHTS][4] = {}, ambient[D3D_MAX_LIGHTS][4] = {};
      float position[D3D_MAX_LIGHTS][3] = {}, direction[D3D_MAX_LIGHTS][3] = {};
      float attenuation[D3D_MAX_LIGHTS][4] = {}, spot[D3D_MAX_LIGHTS][4] = {};
      GLint count = 0;
      const D3DMATRIX& view = state_.view;
      for (const auto& [index, slot] : state_.lights) {
        if (!slot.enabled || count >= static_cast<GLint>(D3D_MAX_LIGHTS)) continue;
        const D3DLIGHT9& l = slot.light;
        const int i = count++;
        types[i] = static_cast<GLint>(l.Type);
        const D3DCOLORVALUE* colours[3] = {&l.Diffuse, &l.Specular, &l.Ambient};
        float(*targets[3])[4] = {diffuse, specular, ambient};
        for (int c = 0; c < 3; ++c) {
          targets[c][i][0] = colours[c]->r;
          targets[c][i][1] = colours[c]->g;
          targets[c][i][2] = colours[c]->b;
          targets[c][i][3] = colours[c]->a;
        }
        // Lighting runs in view space.
        const D3DVECTOR& p3 = l.Position;
        for (int k = 0; k < 3; ++k)
          position[i][k] = p3.x * view.m[0][k] + p3.y * view.m[1][k] + p3.z * view.m[2][k] + view.m[3][k];
        const D3DVECTOR& d = l.Direction;
        float dv[3];
        for (int k = 0; k < 3; ++k) dv[k] = d.x * view.m[0][k] + d.y * view.m[1][k] + d.z * view.m[2][k];
        const float length = std::sqrt(dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2]);
        for (int k = 0; k < 3; ++k) direction[i][k] = length > 0.0f ? dv[k] / length : 0.0f;
        attenuation[i][0] = l.Attenuation0;
        attenuation[i][1] = l.Attenuation1;
        attenuation[i][2] = l.Attenuation2;
        attenuation[i][3] = l.Range > 0.0f ? l.Range : 3.4e38f;
        spot[i][0] = std::cos(l.Theta * 0.5f);
        spot[i][1] = std::cos(l.Phi * 0.5f);
        spot[i][2] = l.Falloff;
      }
      gl.Uniform1i(u[kULightCount], count);
      if (u[kULightType] >= 0) gl.Uniform1iv(u[kULightType], D3D_MAX_LIGHTS, types);
      if (u[kULightDiffuse] >= 0) gl.Uniform4fv(u[kULightDiffuse], D3D_MAX_LIGHTS, &diffuse[0][0]);
      if (u[kULightSpecular] >= 0) gl.Uniform4fv(u[kULightSpecular], D3D_MAX_LIGHTS, &specular[0][0]);
      if (u[kULightAmbient] >= 0) gl.Uniform4fv(u[kULightAmbient], D3D_MAX_LIGHTS, &ambient[0][0]);
      if (u[kULightPosition] >= 0) gl.Uniform3fv(u[kULightPosition], D3D_MAX_LIGHTS, &position[0][0]);
      if (u[kULightDirection] >= 0) gl.Uniform3fv(u[kULightDirection], D3D_MAX_LIGHTS, &direction[0][0]);
      if (u[kULightAttenuation] >= 0) gl.Uniform4fv(u[kULightAttenuation], D3D_MAX_LIGHTS, &attenuation[0][0]);
      if (u[kULightSpot] >= 0) gl.Uniform4fv(u[kULightSpot], D3D_MAX_LIGHTS, &spot[0][0]);
    }
    p.groupStamp[kGroupLighting] = stamps_[kGroupLighting];
  }

  if (p.groupStamp[kGroupPixel] != stamps_[kGroupPixel]) {
    UniformColour(u[kUTextureFactor], rs[D3DRS_TEXTUREFACTOR]);
    if (u[kUStageConstant] >= 0) {
      float constants[D3D_MAX_TEXTURE_STAGES][4];
      for (DWORD s = 0; s < D3D_MAX_TEXTURE_STAGES; ++s) ColourToFloats(state_.stageStates[s][D3DTSS_CONSTANT], constants[s]);
      gl.Uniform4fv(u[kUStageConstant], D3D_MAX_TEXTURE_STAGES, &constants[0][0]);
    }
    if (u[kUAlphaTest] >= 0) {
      const float function = rs[D3DRS_ALPHATESTENABLE] != 0 ? static_cast<float>(rs[D3DRS_ALPHAFUNC]) : 8.0f;
      gl.Uniform4f(u[kUAlphaTest], function, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF), 0.0f, 0.0f);
    }
    if (u[kUSpecularEnable] >= 0) gl.Uniform1i(u[kUSpecularEnable], rs[D3DRS_SPECULARENABLE] != 0);
    if (u[kUFogColor] >= 0) {
      float c[4];
      ColourToFloats(rs[D3DRS_FOGCOLOR], c);
      const bool fog = rs[D3DRS_FOGENABLE] != 0 &&
                       (rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE || rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE);
      gl.Uniform4f(u[kUFogColor], c[0], c[1], c[2], fog ? 1.0f : 0.0f);
    }
    p.groupStamp[kGroupPixel] = stamps_[kGroupPixel];
  }

  if (p.groupStamp[kGroupFog] != stamps_[kGroupFog]) {
    if (u[kUFog] >= 0) {
      const DWORD table = rs[D3DRS_FOGTABLEMODE], vertex = rs[D3DRS_FOGVERTEXMODE];
      const DWORD mode = rs[D3DRS_FOGENABLE] == 0 ? D3DFOG_NONE : table != D3DFOG_NONE ? table : vertex;
      gl.Uniform4f(u[kUFog], D3DDwordToFloat(rs[D3DRS_FOGSTART]), D3DDwordToFloat(rs[D3DRS_FOGEND]),
                   D3DDwordToFloat(rs[D3DRS_FOGDENSITY]), static_cast<float>(mode));
    }
    p.groupStamp[kGroupFog] = stamps_[kGroupFog];
  }

  if (p.uniforms != nullptr) {
    const std::vector<GLEffectUniforms::Param>& params = p.uniforms->params;
    for (std::size_t i = 0; i < params.size(); ++i) {
      const GLEffectUniforms::Param& param = params[i];
      const GLint location = p.paramLocation[i];
      if (location < 0 || p.paramStamp[i] == param.stamp) continue;
      p.paramStamp[i] = param.stamp;
      const GLsizei n = param.elements;
      if (param.kind == GLEffectUniforms::Kind::Float) {
        const float* v = param.values.data();
        if (param.rows == 4 && param.columns == 4)
          gl.UniformMatrix4fv(location, n, GL_TRUE, v);
        else if (param.rows == 3 && param.columns == 3)
          gl.UniformMatrix3fv(location, n, GL_TRUE, v);
        else if (param.columns == 1)
          gl.Uniform1fv(location, n, v);
        else if (param.columns == 2)
          gl.Uniform2fv(location, n, v);
        else if (param.columns == 3)
          gl.Uniform3fv(location, n, v);
        else
          gl.Uniform4fv(location, n, v);
      } else {
        const GLint* v = param.ints.data();
        if (param.columns == 1)
          gl.Uniform1iv(location, n, v);
        else if (param.columns == 2)
          gl.Uniform2iv(location, n, v);
        else if (param.columns == 3)
          gl.Uniform3iv(location, n, v);
        else
          gl.Uniform4iv(location, n, v);
      }
    }
  }
}

bool GLDevice::ApplyVertexInput(GLuint buffer, UINT offset, UINT stride) {
  if (!dirtyVertexInput_ && buffer == attribBuffer_ && offset == attribOffset_ && stride == attribStride_ &&
      state_.fvf == attribFvf_)
    return true;
  const VertexLayout layout = LayoutOf(state_.fvf);
  if (!layout.ok || layout.size > stride) return false;
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  bool used[kAttribCount] = {};
  for (unsigned i = 0; i < layout.count; ++i) {
    const VertexLayout::Element& e = layout.elements[i];
    gl.EnableVertexAttribArray(e.location);
    gl.VertexAttribPointer(e.location, e.size, e.type, e.normalized, static_cast<GLsizei>(stride),
                           reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset + e.offset)));
    used[e.location] = true;
  }
  for (unsigned location = 0; location < kAttribCount; ++location)
    if (!used[location]) gl.DisableVertexAttribArray(location);
  attribBuffer_ = buffer;
  attribOffset_ = offset;
  attribStride_ = stride;
  attribFvf_ = state_.fvf;
  dirtyVertexInput_ = false;
  return true;
}

bool GLDevice::PrepareDraw(D3DPRIMITIVETYPE /*type*/) {
  EnsureCurrent();
  ApplyTargets();
  ApplyViewport();
  ApplyRaster();
  if (!ApplyProgram()) return false;
  ApplySamplers();
  ApplyTextures();
  UploadUniforms();
  return true;
}

// --- Clear and draws --------------------------------------------------------------------------------

HRESULT GLDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && depthStencil_ == nullptr) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) != 0 && !depthStencil_->Info().stencil) return D3DERR_INVALIDCALL;
  if (count != 0 && rects == nullptr) return D3DERR_INVALIDCALL;
  if (Lost()) return D3D_OK;
  EnsureCurrent();
  ApplyTargets();
  ApplyViewport();
  GLbitfield bits = 0;
  if ((flags & D3DCLEAR_TARGET) != 0) {
    float c[4];
    ColourToFloats(color, c);
    gl.ClearColor(c[0], c[1], c[2], c[3]);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_ZBUFFER) != 0) {
    gl.ClearDepth(std::clamp(z, 0.0f, 1.0f));
    gl.DepthMask(GL_TRUE);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_STENCIL) != 0) {
    gl.ClearStencil(static_cast<GLint>(stencil));
    gl.StencilMask(0xFFFFFFFFu);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  // Only the viewport (and the rectangles within it) is cleared.
  const D3DVIEWPORT9& v = state_.viewport;
  const LONG vx0 = static_cast<LONG>(v.X), vy0 = static_cast<LONG>(v.Y);
  const LONG vx1 = vx0 + static_cast<LONG>(v.Width), vy1 = vy0 + static_cast<LONG>(v.Height);
  gl.Enable(GL_SCISSOR_TEST);
  const DWORD areas = count == 0 ? 1 : count;
  for (DWORD i = 0; i < areas; ++i) {
    LONG x0 = vx0, y0 = vy0, x1 = vx1, y1 = vy1;
    if (count != 0) {
      x0 = std::max(x0, rects[i].x1);
      y0 = std::max(y0, rects[i].y1);
      x1 = std::min(x1, rects[i].x2);
      y1 = std::min(y1, rects[i].y2);
    }
    if (x1 <= x0 || y1 <= y0) continue;
    gl.Scissor(x0, y0, x1 - x0, y1 - y0);
    gl.Clear(bits);
  }
  dirtyRaster_ = true;
  return D3D_OK;
}

HRESULT GLDevice::DrawFromStreams(D3DPRIMITIVETYPE type, UINT startVertex, UINT vertexCount, bool indexed,
                                  GLenum indexType, std::uintptr_t indexOffset, INT baseVertex) {
  const GLenum mode = PrimitiveMode(type);
  if (indexed)
    gl.DrawElementsBaseVertex(mode, static_cast<GLsizei>(vertexCount), indexType,
                              reinterpret_cast<const void*>(indexOffset), baseVertex);
  else
    gl.DrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
  return D3D_OK;
}

HRESULT GLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (!inScene_) return D3DERR_INVALIDCALL;
  const UINT count = VertexCount(type, primitiveCount);
  if (primitiveCount == 0) return D3D_OK;
  if (count == 0) return D3DERR_INVALIDCALL;
  const GLStreamSource& s = state_.streams[0];
  if (s.buffer == nullptr || s.stride == 0) return D3DERR_INVALIDCALL;
  const std::uint64_t end = static_cast<std::uint64_t>(s.offset) + (static_cast<std::uint64_t>(startVertex) + count) * s.stride;
  if (end > s.buffer->Size()) return D3DERR_INVALIDCALL;
  if (Lost()) return D3D_OK;
  if (!PrepareDraw(type) || !ApplyVertexInput(s.buffer->Name(), s.offset, s.stride)) return D3DERR_INVALIDCALL;
  return DrawFromStreams(type, startVertex, count, false, 0, 0, 0);
}

HRESULT GLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT /*minVertexIndex*/,
                                       UINT /*numVertices*/, UINT startIndex, UINT primitiveCount) {
  if (!inScene_) return D3DERR_INVALIDCALL;
  const UINT count = VertexCount(type, primitiveCount);
  if (primitiveCount == 0) return D3D_OK;
  if (count == 0) return D3DERR_INVALIDCALL;
  const GLStreamSource& s = state_.streams[0];
  GLIndexBuffer* indices = state_.indices;
  if (s.buffer == nullptr || s.stride == 0 || indices == nullptr) return D3DERR_INVALIDCALL;
  const UINT bytes = indices->IndexBytes();
  if ((static_cast<std::uint64_t>(startIndex) + count) * bytes > indices->Size()) return D3DERR_INVALIDCALL;
  if (Lost()) return D3D_OK;
  if (!PrepareDraw(type) || !ApplyVertexInput(s.buffer->Name(), s.offset, s.stride)) return D3DERR_INVALIDCALL;
  if (boundIndexBuffer_ != indices->Name()) {
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->Name());
    boundIndexBuffer_ = indices->Name();
  }
  return DrawFromStreams(type, 0, count, true, bytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                         static_cast<std::uintptr_t>(startIndex) * bytes, baseVertexIndex);
}

HRESULT GLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                  UINT vertexStride) {
  if (!inScene_ || vertexData == nullptr || vertexStride == 0) return D3DERR_INVALIDCALL;
  const UINT count = VertexCount(type, primitiveCount);
  if (primitiveCount == 0) return D3D_OK;
  if (count == 0) return D3DERR_INVALIDCALL;
  SetStreamSource(0, nullptr, 0, 0);
  if (Lost()) return D3D_OK;
  if (!PrepareDraw(type)) return D3DERR_INVALIDCALL;
  gl.BindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * vertexStride, vertexData, GL_STREAM_DRAW);
  if (!ApplyVertexInput(streamVbo_, 0, vertexStride)) return D3DERR_INVALIDCALL;
  return DrawFromStreams(type, 0, count, false, 0, 0, 0);
}

HRESULT GLDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                         UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                         const void* vertexData, UINT vertexStride) {
  if (!inScene_ || vertexData == nullptr || indexData == nullptr || vertexStride == 0) return D3DERR_INVALIDCALL;
  if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  const UINT count = VertexCount(type, primitiveCount);
  if (primitiveCount == 0) return D3D_OK;
  if (count == 0) return D3DERR_INVALIDCALL;
  SetStreamSource(0, nullptr, 0, 0);
  SetIndices(nullptr);
  if (Lost()) return D3D_OK;
  if (!PrepareDraw(type)) return D3DERR_INVALIDCALL;
  const UINT indexBytes = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  gl.BindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(minVertexIndex + numVertices) * vertexStride, vertexData,
                GL_STREAM_DRAW);
  if (!ApplyVertexInput(streamVbo_, 0, vertexStride)) return D3DERR_INVALIDCALL;
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
  boundIndexBuffer_ = streamIbo_;
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * indexBytes, indexData, GL_STREAM_DRAW);
  return DrawFromStreams(type, 0, count, true, indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, 0, 0);
}
