// The GL state a draw needs, sent through the state cache so that only what differs from
// GL's current values goes out: targets, viewport, raster state, program, samplers, textures
// and vertex input. Uniforms: GLDeviceUniforms.cpp.
#include <algorithm>

#include "platform/D3D9TextureTransform.h"
#include "platform/D3DX9Math.h"
#include "platform/DebugOutput.h"
#include "platform/GLDevice.h"
#include "platform/GLSurface.h"
#include "platform/GLTexture.h"
#include "platform/GLVertexLayout.h"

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

}  // namespace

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
  cache_.Viewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
                  static_cast<GLsizei>(v.Height));
  cache_.DepthRange(v.MinZ, v.MaxZ);
  stamps_[kGroupFixup] = NextStamp();
  dirtyViewport_ = false;
}

void GLDevice::ApplyRaster() {
  if (!dirtyRaster_) return;
  const DWORD* rs = state_.renderStates;
  cache_.Enable(CGLStateCache::E_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE && depthStencil_ != nullptr);
  cache_.DepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  cache_.DepthMask(rs[D3DRS_ZWRITEENABLE] != 0);

  cache_.Enable(CGLStateCache::E_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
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
  cache_.BlendFunc(srcColour, dstColour, srcAlpha, dstAlpha);
  cache_.BlendEquation(BlendEquation(rs[D3DRS_BLENDOP]),
                       BlendEquation(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]));

  // The image is stored with Direct3D's y direction, which keeps Direct3D's clockwise as GL's
  // counter-clockwise: culling D3DCULL_CCW triangles is culling GL's back faces.
  cache_.FrontFace(GL_CCW);
  cache_.Enable(CGLStateCache::E_CLIP_DISTANCE0, (rs[D3DRS_CLIPPLANEENABLE] & 1u) != 0);
  cache_.Enable(CGLStateCache::E_CLIP_DISTANCE1, (rs[D3DRS_CLIPPLANEENABLE] & 2u) != 0);
  const DWORD cull = rs[D3DRS_CULLMODE];
  cache_.Enable(CGLStateCache::E_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
  if (cull == D3DCULL_CW) cache_.CullFace(GL_FRONT);
  if (cull == D3DCULL_CCW) cache_.CullFace(GL_BACK);

  const bool stencil = rs[D3DRS_STENCILENABLE] != 0 && depthStencil_ != nullptr && depthStencil_->Info().stencil;
  cache_.Enable(CGLStateCache::E_STENCIL_TEST, stencil);
  if (stencil) {
    cache_.StencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                       rs[D3DRS_STENCILMASK]);
    cache_.StencilOp(StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
                     StencilOperation(rs[D3DRS_STENCILPASS]));
    cache_.StencilMask(rs[D3DRS_STENCILWRITEMASK]);
  }

  const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
  cache_.ColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                   (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
  cache_.PolygonMode(rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                     : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                               : GL_FILL);
  const float bias = D3DDwordToFloat(rs[D3DRS_DEPTHBIAS]);
  const float slope = D3DDwordToFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
  const bool offset = bias != 0.0f || slope != 0.0f;
  cache_.Enable(CGLStateCache::E_POLYGON_OFFSET_FILL, offset);
  cache_.Enable(CGLStateCache::E_POLYGON_OFFSET_LINE, offset);
  // Direct3D's bias is in depth units; GL's in steps of a 24-bit depth buffer.
  if (offset) cache_.PolygonOffset(slope, bias * 16777216.0f);
  const bool scissor = rs[D3DRS_SCISSORTESTENABLE] != 0;
  cache_.Enable(CGLStateCache::E_SCISSOR_TEST, scissor);
  if (scissor) {
    const RECT& r = state_.scissor;
    cache_.Scissor(r.left, r.top, std::max<LONG>(r.right - r.left, 0), std::max<LONG>(r.bottom - r.top, 0));
  }
  dirtyRaster_ = false;
}

void GLDevice::ApplySamplers() {
  if (dirtySamplers_ == 0) return;
  for (DWORD unit = 0; unit < kMaxSamplers; ++unit) {
    if ((dirtySamplers_ & (1u << unit)) == 0) continue;
    const DWORD* ss = state_.samplerStates[unit];
    GLSamplerParameters p;
    p.wrapS = AddressMode(ss[D3DSAMP_ADDRESSU]);
    p.wrapT = AddressMode(ss[D3DSAMP_ADDRESSV]);
    p.wrapR = AddressMode(ss[D3DSAMP_ADDRESSW]);
    const bool magPoint = ss[D3DSAMP_MAGFILTER] == D3DTEXF_POINT || ss[D3DSAMP_MAGFILTER] == D3DTEXF_NONE;
    const bool minPoint = ss[D3DSAMP_MINFILTER] == D3DTEXF_POINT || ss[D3DSAMP_MINFILTER] == D3DTEXF_NONE;
    p.magFilter = magPoint ? GL_NEAREST : GL_LINEAR;
    switch (ss[D3DSAMP_MIPFILTER]) {
      case D3DTEXF_POINT: p.minFilter = minPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST; break;
      case D3DTEXF_LINEAR:
      case D3DTEXF_ANISOTROPIC: p.minFilter = minPoint ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR; break;
      default: p.minFilter = minPoint ? GL_NEAREST : GL_LINEAR; break;
    }
    if (gl.anisotropic) {
      const bool anisotropic =
          ss[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || ss[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
      p.maxAnisotropy =
          anisotropic ? std::clamp(static_cast<float>(ss[D3DSAMP_MAXANISOTROPY]), 1.0f, gl.maxAnisotropy) : 1.0f;
    }
    D3DColourToFloats(ss[D3DSAMP_BORDERCOLOR], p.border);
    p.lodBias = D3DDwordToFloat(ss[D3DSAMP_MIPMAPLODBIAS]);
    p.minLod = static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]);
    cache_.BindSampler(unit, skipState_ ? samplerPool_.Get(unit, p) : samplerPool_.SetUnitObject(unit, p));
  }
  dirtySamplers_ = 0;
}

void GLDevice::ApplyTextures() {
  if (dirtyTextures_ == 0) return;
  for (DWORD unit = 0; unit < kMaxSamplers; ++unit) {
    if ((dirtyTextures_ & (1u << unit)) == 0) continue;
    const GLTexture* t = state_.textures[unit];
    cache_.BindTexture(unit, t != nullptr ? t->Name() : 0);
  }
  dirtyTextures_ = 0;
}

bool GLDevice::ApplyProgram(bool batched) {
  if (dirtyProgram_ || program_ == nullptr || programBatched_ != batched) {
    const GLVertexInputs inputs = CurrentInputs();
    const bool pretransformed = inputs.pretransformed;
    const GLShaderStage* vertex = nullptr;
    const GLShaderStage* pixel = nullptr;
    // Pre-transformed vertices skip vertex processing, an effect's vertex shader included.
    if (state_.vertexShader != nullptr && !pretransformed) {
      vertex = state_.vertexShader.get();
    } else {
      FFVertexKey key;
      key.pretransformed = pretransformed;
      key.normal = inputs.normal;
      key.diffuse = inputs.diffuse;
      key.specular = inputs.specular;
      key.texCoordMask = inputs.texCoordMask;
      key.lighting = state_.renderStates[D3DRS_LIGHTING] != 0 && !pretransformed;
      // Tweening needs the second position; without one the vertex is drawn as it is.
      key.tween = state_.renderStates[D3DRS_VERTEXBLEND] == D3DVBF_TWEENING && inputs.position1 && !pretransformed;
      key.tweenNormal = key.tween && inputs.normal && inputs.normal1;
      key.batched = batched && !pretransformed;
      key.textureTransform0 = !pretransformed && state_.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS] == D3DTTFF_COUNT2;
      for (DWORD stage = 0; stage < D3D_MAX_TEXTURE_STAGES; ++stage)
        key.texCoordIndex[stage] = static_cast<BYTE>(std::min<DWORD>(state_.stageStates[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF, 8));
      key.Serialize(&keyText_);
      vertex = programs_->Fixed(keyText_, GL_VERTEX_SHADER, [&key] { return FFVertexShaderSource(key); });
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
      key.specular = state_.renderStates[D3DRS_SPECULARENABLE] != 0;
      key.fog = FogMode() != D3DFOG_NONE;
      key.alphaTest = state_.renderStates[D3DRS_ALPHATESTENABLE] != 0;
      key.Serialize(&keyText_);
      pixel = programs_->Fixed(keyText_, GL_FRAGMENT_SHADER, [&key] { return FFPixelShaderSource(key); });
    }
    if (vertex == nullptr || pixel == nullptr) return false;
    std::string log;
    program_ = programs_->Get(*vertex, *pixel, &log);
    programUniforms_ = program_ != nullptr ? ProgramUniforms(*vertex, *pixel).get() : nullptr;
    if (program_ == nullptr) {
      if (log != lastLinkError_) {
        const std::string text = "device layer: shaders do not link: " + log + "\n";
        OutputDebugString(text.c_str());
        lastLinkError_ = log;
      }
      return false;
    }
    dirtyProgram_ = false;
    programBatched_ = batched;
  }
  cache_.UseProgram(program_->id);
  return true;
}
bool GLDevice::ApplyVertexInput(GLuint buffer, UINT offset, UINT stride) {
  if (state_.declaration != nullptr) {
    // Vertices from memory come in stream 0 only.
    const GLVertexDeclaration& d = *state_.declaration;
    if ((d.StreamMask() & ~1u) != 0 || d.Extent(0) > stride) return false;
    GLStreamInput streams[D3D_MAX_STREAMS] = {};
    streams[0] = GLStreamInput{buffer, offset, stride};
    ApplyDeclarationInput(streams);
    return true;
  }
  if (!dirtyVertexInput_ && buffer == attribBuffer_ && offset == attribOffset_ && stride == attribStride_ &&
      state_.fvf == attribFvf_)
    return true;
  const GLVertexLayout layout = LayoutOf(state_.fvf);
  if (!layout.ok || layout.size > stride) return false;
  PointVertexAttributes(layout, buffer, stride, offset, &vertexArray_);
  attribBuffer_ = buffer;
  attribOffset_ = offset;
  attribStride_ = stride;
  attribFvf_ = state_.fvf;
  attribDeclaration_ = nullptr;
  dirtyVertexInput_ = false;
  return true;
}

bool GLDevice::PrepareDraw(bool batched) {
  ApplyTargets();
  ApplyViewport();
  ApplyRaster();
  if (!ApplyProgram(batched)) return false;
  ApplySamplers();
  ApplyTextures();
  UploadUniforms();
  return true;
}
