// Vertex declarations and what goes with them: several streams per draw, the software
// vertex-processing flag, the "no vertex shader" call and the vertex shader constant
// registers that effect shaders read; the occlusion queries that count what draws pass.
#include <algorithm>
#include <cstring>

#include "platform/GLBuffer.h"
#include "platform/GLDevice.h"
#include "platform/GLQuery.h"

// Holds the device's vertex layout and prepares it for drawing. SetVertexDeclaration swaps the
// bound declaration, clears the FVF and marks the vertex input dirty. DeclarationStreams checks
// that the bound buffers cover the vertices asked for and describes each stream, and
// ApplyDeclarationInput points the vertex array at those streams unless it already is. Both
// dereference the current declaration, so one must be set. Shader constants are kept in
// vsConstants_ under a stamp that UploadUniforms compares.
HRESULT GLDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration) {
  if (declaration == nullptr) return D3DERR_INVALIDCALL;
  GLVertexDeclaration* d = nullptr;
  const HRESULT hr = GLVertexDeclaration::Create(this, elements, &d);
  *declaration = d;
  return hr;
}

HRESULT GLDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) {
  // A null query creates nothing and just asks whether the type is supported.
  if (query == nullptr) return type == D3DQUERYTYPE_OCCLUSION ? D3D_OK : D3DERR_NOTAVAILABLE;
  GLQuery* made = nullptr;
  const HRESULT hr = GLQuery::Create(this, type, &made);
  *query = made;
  return hr;
}

HRESULT GLDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  GLVertexDeclaration* d = nullptr;
  if (declaration != nullptr) {
    // The cast turns away a declaration that is not this device layer's own class, whose internals
    // could not be used here.
    d = dynamic_cast<GLVertexDeclaration*>(declaration);
    if (d == nullptr) return D3DERR_INVALIDCALL;
  }
  // Setting the same declaration again costs no save, stamp or rebuild. Null does not stop here,
  // because it still has to clear the FVF.
  if (d != nullptr && d == state_.declaration) return D3D_OK;
  // Must run before state_ changes: an open save copies the layout as it stands now.
  BeforeChange(kPartLayout);
  // The declaration replaces the FVF as the layout.
  if (d != nullptr) d->AddBinding();
  // The old binding is given up only after state_ holds the new pointer, so state_ does not point
  // at a declaration it has let go.
  GLVertexDeclaration* previous = state_.declaration;
  state_.declaration = d;
  state_.fvf = 0;
  if (previous != nullptr) previous->ReleaseBinding();
  dirtyProgram_ = dirtyVertexInput_ = true;
  stamps_[kGroupLighting] = NextStamp();  // material sources depend on the vertex colours
  return D3D_OK;
}

HRESULT GLDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
  if (declaration == nullptr) return D3DERR_INVALIDCALL;
  // The caller gets a reference of its own to release, or null when no declaration is set.
  if (state_.declaration != nullptr) state_.declaration->AddRef();
  *declaration = state_.declaration;
  return D3D_OK;
}

HRESULT GLDevice::SetSoftwareVertexProcessing(BOOL software) {
  softwareVertexProcessing_ = software != FALSE;
  return D3D_OK;
}

BOOL GLDevice::GetSoftwareVertexProcessing() { return softwareVertexProcessing_ ? TRUE : FALSE; }

HRESULT GLDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
  // Vertex shaders come from effects; only the fixed-function pipeline (null) can be chosen.
  return shader == nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GLDevice::SetVertexShaderConstantF(UINT startRegister, const float* data, UINT count) {
  // Subtracting avoids overflow: start 10 with count 0xFFFFFFFF would add up to 9 and pass. The
  // first test keeps the subtraction from going below zero.
  if (startRegister >= kVSConstantRegisters || count > kVSConstantRegisters - startRegister) return D3DERR_INVALIDCALL;
  if (data == nullptr && count != 0) return D3DERR_INVALIDCALL;
  // An empty write leaves the stamp alone, so nothing is sent again.
  if (count == 0) return D3D_OK;
  std::memcpy(vsConstants_[startRegister], data, sizeof(float) * 4 * count);
  stamps_[kGroupVSConstants] = NextStamp();
  return D3D_OK;
}

HRESULT GLDevice::GetVertexShaderConstantF(UINT startRegister, float* data, UINT count) {
  if (startRegister >= kVSConstantRegisters || count > kVSConstantRegisters - startRegister) return D3DERR_INVALIDCALL;
  if (data == nullptr && count != 0) return D3DERR_INVALIDCALL;
  if (count != 0) std::memcpy(data, vsConstants_[startRegister], sizeof(float) * 4 * count);
  return D3D_OK;
}

GLVertexInputs GLDevice::CurrentInputs() const {
  return state_.declaration != nullptr ? state_.declaration->Inputs() : InputsOfFvf(state_.fvf);
}

bool GLDevice::DeclarationStreams(UINT first, UINT count, GLStreamInput streams[D3D_MAX_STREAMS]) const {
  const GLVertexDeclaration& d = *state_.declaration;
  for (UINT s = 0; s < D3D_MAX_STREAMS; ++s) {
    streams[s] = GLStreamInput{};
    if ((d.StreamMask() & (1u << s)) == 0) continue;
    const GLStreamSource& source = state_.streams[s];
    // An extent above the stride would make a vertex run into the next one.
    if (source.buffer == nullptr || source.stride == 0 || d.Extent(s) > source.stride) return false;
    if (count != 0) {
      // Uses 64 bits so that large values cannot wrap. The last vertex needs its extent, not a
      // full stride: offset 16, stride 32, first 10, count 4 and extent 24 end at 16 + 13 * 32 +
      // 24 = 456.
      const std::uint64_t last = std::uint64_t{first} + count - 1;
      const std::uint64_t end = std::uint64_t{source.offset} + last * source.stride + d.Extent(s);
      if (end > source.buffer->Size()) return false;
    }
    streams[s] = GLStreamInput{source.buffer->Name(), source.offset, source.stride};
  }
  return true;
}

void GLDevice::ApplyDeclarationInput(const GLStreamInput streams[D3D_MAX_STREAMS]) {
  const GLVertexDeclaration* d = state_.declaration;
  // Streams the declaration does not read are left out of the comparison, so changes there cause
  // no new setup.
  bool same = !dirtyVertexInput_ && attribDeclaration_ == d;
  for (UINT s = 0; same && s < D3D_MAX_STREAMS; ++s)
    if ((d->StreamMask() & (1u << s)) != 0 && !(attribStreams_[s] == streams[s])) same = false;
  if (same) return;
  d->Point(streams, &vertexArray_);
  attribDeclaration_ = d;
  std::copy(streams, streams + D3D_MAX_STREAMS, attribStreams_);
  // The FVF path's record no longer describes the vertex array.
  attribBuffer_ = 0;
  attribFvf_ = 0xFFFFFFFFu;
  dirtyVertexInput_ = false;
}
