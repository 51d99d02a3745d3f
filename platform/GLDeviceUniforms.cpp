// The uniforms of the device's state, by group: a group is sent to a program when its stamp
// changed since the program last received it. Effect parameters follow their own stamps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/D3DX9Math.h"
#include "platform/GLDevice.h"

namespace {

// Sends a program the device state its shaders read, skipping what it already holds.
// UploadUniforms compares the program's stamp for each group with the device's, sends the group
// when they differ and then copies the stamp, so a program that sat idle while state changed
// catches up when it is next used. The transform group first calls UpdateDerivedTransforms, which
// rebuilds the matrix products and the normal matrix if they are out of date. The small helpers
// pass over a negative location, GL's mark for a uniform the program does not have.
void NormalMatrix(const D3DMATRIX& m, float out[9]) {
  // Just the upper-left 3x3 takes part: the translation in the fourth row must not move a normal.
  const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A matrix that flattens space has no usable inverse, so it goes out unchanged and the division
  // below is avoided. A uniform scale of 0.00005 has determinant 1.25e-13 and takes this path.
  if (std::fabs(det) < 1e-12f) {
    const float copy[9] = {a, b, c, d, e, f, g, h, i};
    std::memcpy(out, copy, sizeof copy);
    return;
  }
  // With a scale of (2, 1, 1) the determinant is 2 and the diagonal becomes (0.5, 1, 1): normals
  // shrink along the axis where positions stretch, which keeps them perpendicular to the surface.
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

// The packed colour is spread to four floats first: 0x80FF0000 goes out as (1, 0, 0, 0.502).
void UniformColour(GLint location, DWORD argb) {
  if (location < 0) return;
  float c[4];
  D3DColourToFloats(argb, c);
  gl.Uniform4fv(location, 1, c);
}

void UniformColourValue(GLint location, const D3DCOLORVALUE& c) {
  if (location >= 0) gl.Uniform4f(location, c.r, c.g, c.b, c.a);
}

}  // namespace

// Whoever changes world, view or projection has to set derivedDirty_ as well as renew the
// transform stamp; with the stamp alone, the old products would be sent again.
void GLDevice::UpdateDerivedTransforms() {
  if (!derivedDirty_) return;
  worldView_ = D3DXMATRIX(state_.world) * D3DXMATRIX(state_.view);
  viewProj_ = D3DXMATRIX(state_.view) * D3DXMATRIX(state_.projection);
  // Reads the worldView_ computed above, so the order of these lines matters. Vectors are rows,
  // hence the first transform stands on the left.
  worldViewProj_ = D3DXMATRIX(worldView_) * D3DXMATRIX(state_.projection);
  NormalMatrix(worldView_, normalMatrix_);
  derivedDirty_ = false;
}

// Needs program_ to be set and in use, since the gl.Uniform calls write to the program in use. A
// group's stamp is copied even if the program has none of its uniforms, so the group is not looked
// at again until it changes.
void GLDevice::UploadUniforms() {
  GLProgram& p = *program_;
  const GLint* u = p.builtin;
  const DWORD* rs = state_.renderStates;

  // The clip planes travel with this group because they depend on view and projection. A change to
  // a plane or to D3DRS_CLIPPLANEENABLE therefore has to renew the transform stamp too.
  if (p.groupStamp[kGroupTransforms] != stamps_[kGroupTransforms]) {
    UpdateDerivedTransforms();
    UniformMatrix(u[kUWorld], state_.world);
    UniformMatrix(u[kUView], state_.view);
    UniformMatrix(u[kUProjection], state_.projection);
    UniformMatrix(u[kUWorldView], worldView_);
    UniformMatrix(u[kUViewProj], viewProj_);
    UniformMatrix(u[kUWorldViewProj], worldViewProj_);
    UniformMatrix(u[kUTexture0], state_.textureTransforms[0]);
    if (u[kUNormalMatrix] >= 0) gl.UniformMatrix3fv(u[kUNormalMatrix], 1, GL_TRUE, normalMatrix_);
    if (u[kUClipPlane] >= 0) {
      // A world point w has clip position c = w * VP, so the world plane n (w . n >= 0) is
      // the clip plane VP^-1 n (c . VP^-1 n >= 0). A plane that is off keeps everything in
      // front of the eye (distance w): some GL drivers clip by every distance the shader
      // writes while no clip distance is enabled.
      D3DXMATRIX inverse;
      const D3DXMATRIX viewProj(viewProj_);
      // D3DXMatrixInverse returns null for a singular matrix. No plane can be carried to clip
      // space then, so all of them are sent as if switched off.
      const bool invertible = D3DXMatrixInverse(&inverse, nullptr, &viewProj) != nullptr;
      float planes[kMaxClipPlanes][4] = {};
      for (DWORD i = 0; i < kMaxClipPlanes; ++i) {
        if (!invertible || (rs[D3DRS_CLIPPLANEENABLE] & (1u << i)) == 0) {
          planes[i][3] = 1.0f;
          continue;
        }
        // Multiplies the inverse by the plane as a column. If VP only moves x by 2,
        // inverse.m[3][0] is -2 and the plane (1, 0, 0, -5) becomes (1, 0, 0, -7): world x >= 5 is
        // the same as clip x >= 7.
        for (int row = 0; row < 4; ++row)
          for (int col = 0; col < 4; ++col) planes[i][row] += inverse.m[row][col] * state_.clipPlanes[i][col];
      }
      gl.Uniform4fv(u[kUClipPlane], kMaxClipPlanes, &planes[0][0]);
    }
    p.groupStamp[kGroupTransforms] = stamps_[kGroupTransforms];
  }

  if (p.groupStamp[kGroupFixup] != stamps_[kGroupFixup]) {
    // Clip space is 2 units wide, so 1 / Width is half a pixel: at width 800 a pixel is 0.0025 and
    // the shift 0.00125. The third value is 1 when ClipControl is not available and 0 when it is.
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

  // Lights are sent in view space, so a new view matrix makes this group stale just as a new
  // light, material or vertex layout does.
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
      const GLVertexInputs inputs = CurrentInputs();
      const bool hasDiffuse = inputs.diffuse, hasSpecular = inputs.specular;
      // Gives 0 for the material's own colour, 1 for the vertex's diffuse and 2 for its specular.
      // D3DMCS_COLOR2 on a layout without specular yields 0, so the shader does not read a colour
      // that is not there.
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
        // Enabled lights are packed to the front in index order: with 0 and 7 on and 3 off, they
        // land in slots 0 and 1 and count is 2. Enabled lights past D3D_MAX_LIGHTS are dropped,
        // which keeps the writes inside the arrays.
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
        // A position is a point, so the view's translation row is added; the direction below
        // leaves it out.
        for (int k = 0; k < 3; ++k)
          position[i][k] = p3.x * view.m[0][k] + p3.y * view.m[1][k] + p3.z * view.m[2][k] + view.m[3][k];
        const D3DVECTOR& d = l.Direction;
        float dv[3];
        for (int k = 0; k < 3; ++k) dv[k] = d.x * view.m[0][k] + d.y * view.m[1][k] + d.z * view.m[2][k];
        const float length = std::sqrt(dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2]);
        // A zero direction stays zero; dividing by its length would send NaN.
        for (int k = 0; k < 3; ++k) direction[i][k] = length > 0.0f ? dv[k] / length : 0.0f;
        attenuation[i][0] = l.Attenuation0;
        attenuation[i][1] = l.Attenuation1;
        attenuation[i][2] = l.Attenuation2;
        // A range of zero or less becomes nearly the largest float, so the light has in effect no
        // cut-off distance.
        attenuation[i][3] = l.Range > 0.0f ? l.Range : 3.4e38f;
        // Theta and Phi are full cone angles in radians, while the angle from the axis is half of
        // that. A Phi of 60 degrees is sent as cos 30 = 0.866, ready to compare with a dot
        // product.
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
      for (DWORD s = 0; s < D3D_MAX_TEXTURE_STAGES; ++s) D3DColourToFloats(state_.stageStates[s][D3DTSS_CONSTANT], constants[s]);
      gl.Uniform4fv(u[kUStageConstant], D3D_MAX_TEXTURE_STAGES, &constants[0][0]);
    }
    if (u[kUAlphaTest] >= 0) {
      // With the test off, a fixed 8 replaces the function, so one value carries both switch and
      // comparison. The reference keeps its low eight bits and is not scaled to 0..1: 0x1C0 goes
      // out as 192.
      const float function = rs[D3DRS_ALPHATESTENABLE] != 0 ? static_cast<float>(rs[D3DRS_ALPHAFUNC]) : 8.0f;
      gl.Uniform4f(u[kUAlphaTest], function, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF), 0.0f, 0.0f);
    }
    if (u[kUSpecularEnable] >= 0) gl.Uniform1i(u[kUSpecularEnable], rs[D3DRS_SPECULARENABLE] != 0);
    if (u[kUFogColor] >= 0) {
      float c[4];
      D3DColourToFloats(rs[D3DRS_FOGCOLOR], c);
      // Fog counts as on only if a mode is chosen too. The flag takes the place of the colour's
      // alpha.
      const bool fog = rs[D3DRS_FOGENABLE] != 0 &&
                       (rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE || rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE);
      gl.Uniform4f(u[kUFogColor], c[0], c[1], c[2], fog ? 1.0f : 0.0f);
    }
    p.groupStamp[kGroupPixel] = stamps_[kGroupPixel];
  }

  if (p.groupStamp[kGroupFog] != stamps_[kGroupFog]) {
    if (u[kUFog] >= 0) {
      const DWORD table = rs[D3DRS_FOGTABLEMODE], vertex = rs[D3DRS_FOGVERTEXMODE];
      // The table mode wins over the vertex mode when both are set. The enable flag and both modes
      // are also read for the pixel group above, so changing one of them has to renew both stamps.
      const DWORD mode = rs[D3DRS_FOGENABLE] == 0 ? D3DFOG_NONE : table != D3DFOG_NONE ? table : vertex;
      // Direct3D passes these settings as the bits of a float in a DWORD: 1.0 is stored as
      // 0x3F800000, so a plain numeric cast would give a huge number.
      gl.Uniform4f(u[kUFog], D3DDwordToFloat(rs[D3DRS_FOGSTART]), D3DDwordToFloat(rs[D3DRS_FOGEND]),
                   D3DDwordToFloat(rs[D3DRS_FOGDENSITY]), static_cast<float>(mode));
    }
    p.groupStamp[kGroupFog] = stamps_[kGroupFog];
  }

  if (p.groupStamp[kGroupTween] != stamps_[kGroupTween]) {
    if (u[kUTweenFactor] >= 0) gl.Uniform1f(u[kUTweenFactor], D3DDwordToFloat(rs[D3DRS_TWEENFACTOR]));
    p.groupStamp[kGroupTween] = stamps_[kGroupTween];
  }

  if (p.groupStamp[kGroupVSConstants] != stamps_[kGroupVSConstants]) {
    // One stamp covers the whole register file, so changing a single register sends them all.
    if (u[kUVSConstant] >= 0)
      gl.Uniform4fv(u[kUVSConstant], static_cast<GLsizei>(kVSConstantRegisters), &vsConstants_[0][0]);
    p.groupStamp[kGroupVSConstants] = stamps_[kGroupVSConstants];
  }

  if (programUniforms_ != nullptr) {
    // The program may have received another effect's values last: the stamps tell.
    const std::vector<GLEffectUniforms::Param>& params = programUniforms_->params;
    // The shorter list sets the limit, so neither is read past its end.
    const std::size_t count = std::min(params.size(), p.paramLocation.size());
    for (std::size_t i = 0; i < count; ++i) {
      const GLEffectUniforms::Param& param = params[i];
      const GLint location = p.paramLocation[i];
      // Tests for a different stamp, not a newer one: after effect A (stamp 5) and effect B (stamp
      // 9) share a program, going back to A finds 9 and sends A's value again. A parameter with
      // stamp 0 is not sent.
      if (location < 0 || p.paramStamp[i] == param.stamp || param.stamp == 0) continue;
      p.paramStamp[i] = param.stamp;
      const GLsizei n = param.elements;
      if (param.kind == GLEffectUniforms::Kind::Float) {
        const float* v = param.values.data();
        // Square 4x4 and 3x3 values go as matrices, transposed like the built-in ones; other
        // shapes are sent as vectors by their column count, with n as the array length.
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
        // GL has no integer matrix uniforms, so the column count alone picks the call.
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
