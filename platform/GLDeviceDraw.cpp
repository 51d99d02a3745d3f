// The device's clears and draws, and the batching of draws (GLDrawBatch.h): a draw whose
// state allows it joins the pending batch, any other draw (or any other path into GL) draws
// the batch first.
#include <algorithm>
#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/GLBuffer.h"
#include "platform/GLDevice.h"
#include "platform/GLSurface.h"
#include "platform/GLVertexLayout.h"

namespace {
// Where blocks of vertices or indices start in the stream rings.
constexpr std::size_t kStreamAlignment = 16;
}  // namespace

// A depth or stencil clear without a surface to hold it is refused before GL is touched, and a
// lost device reports success without clearing. The clear itself is one glClear for each area,
// limited by the scissor.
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
    D3DColourToFloats(color, c);
    cache_.ClearColor(c);
    // GL clears obey the write masks, so a colour mask left by an earlier draw would keep channels
    // from being cleared. The depth and stencil masks are opened below for the same reason.
    cache_.ColorMask(true, true, true, true);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_ZBUFFER) != 0) {
    gl.ClearDepth(std::clamp(z, 0.0f, 1.0f));
    cache_.DepthMask(true);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_STENCIL) != 0) {
    gl.ClearStencil(static_cast<GLint>(stencil));
    cache_.StencilMask(0xFFFFFFFFu);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  // Only the viewport (and the rectangles within it) is cleared.
  const D3DVIEWPORT9& v = state_.viewport;
  const LONG vx0 = static_cast<LONG>(v.X), vy0 = static_cast<LONG>(v.Y);
  const LONG vx1 = vx0 + static_cast<LONG>(v.Width), vy1 = vy0 + static_cast<LONG>(v.Height);
  // glClear ignores the GL viewport but obeys the scissor, so the scissor is what confines the
  // clear to the D3D viewport.
  cache_.Enable(CGLStateCache::E_SCISSOR_TEST, true);
  // Without rectangles the loop runs once over the whole viewport.
  const DWORD areas = count == 0 ? 1 : count;
  for (DWORD i = 0; i < areas; ++i) {
    LONG x0 = vx0, y0 = vy0, x1 = vx1, y1 = vy1;
    // Each rectangle is cut to the viewport. With a viewport from (100, 50) to (300, 150), the
    // rectangle (0, 0)-(150, 80) becomes (100, 50)-(150, 80), a scissor of 50 by 30.
    if (count != 0) {
      x0 = std::max(x0, rects[i].x1);
      y0 = std::max(y0, rects[i].y1);
      x1 = std::min(x1, rects[i].x2);
      y1 = std::min(y1, rects[i].y2);
    }
    // A rectangle wholly outside the viewport ends up with no size; a negative width or height
    // would be an error in GL.
    if (x1 <= x0 || y1 <= y0) continue;
    cache_.Scissor(x0, y0, x1 - x0, y1 - y0);
    gl.Clear(bits);
  }
  // The scissor and write masks set here differ from what the render states ask for, so the raster
  // state has to be sent again.
  dirtyRaster_ = true;
  return D3D_OK;
}

// The last step of the unbatched draws: program, vertex input and, for indexed draws, the index
// buffer must already be in place. For an indexed draw vertexCount is the number of indices and
// startVertex is not used; otherwise indexType, indexOffset and baseVertex are not used.
HRESULT GLDevice::DrawFromStreams(D3DPRIMITIVETYPE type, UINT startVertex, UINT vertexCount, bool indexed,
                                  GLenum indexType, std::uintptr_t indexOffset, INT baseVertex) {
  const GLenum mode = GLPrimitiveMode(type);
  if (indexed)
    gl.DrawElementsBaseVertex(mode, static_cast<GLsizei>(vertexCount), indexType,
                              reinterpret_cast<const void*>(indexOffset), baseVertex);
  else
    gl.DrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
  // Counts calls into GL rather than D3D draws: a whole batch adds one, in FlushBatch.
  ++drawsIssued_;
  return D3D_OK;
}

// With skipState_ on, a block must start at a multiple of the stride so that its offset divides
// into a whole first vertex: at stride 24, offset 48 is vertex 2. Otherwise the block is addressed
// by byte offset and the fixed alignment will do.
std::size_t GLDevice::StreamAlignment(UINT stride) const { return skipState_ ? stride : kStreamAlignment; }

// --- Batching ------------------------------------------------------------------------------------

DWORD GLDevice::FogMode() const {
  const DWORD* rs = state_.renderStates;
  if (rs[D3DRS_FOGENABLE] == 0) return D3DFOG_NONE;
  // Table fog takes precedence; vertex fog counts only while the table mode is none.
  return rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
}

// Vertices given as XYZRHW are already in screen space, so the batch stores no transform with
// them.
bool GLDevice::BatchCarriesMatrix() const {
  return (state_.fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW;
}

// Decides from the current state alone whether a draw may enter a batch, not whether it fits the
// pending one; that is asked of Joins in DrawVertices.
bool GLDevice::Batchable(D3DPRIMITIVETYPE type, UINT count, UINT stride) const {
  // Draws through a declaration (several streams, tweening) are drawn on their own.
  if (!batching_ || state_.declaration != nullptr) return false;
  if (BatchCarriesMatrix()) {
    // Only the transform may differ between draws: it rides along with each vertex, in the
    // attribute slots of texture sets 4-7. Lighting and fog need the world-view matrix as
    // well, and effect vertex shaders read the transforms themselves.
    if (state_.vertexShader != nullptr || state_.renderStates[D3DRS_LIGHTING] != 0 || FogMode() != D3DFOG_NONE)
      return false;
    // A fifth texture set would need slot 4, where the matrix begins.
    if (((state_.fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) > 4) return false;
    // The texture matrix is a uniform of the draw, not carried by the batch's vertices.
    if (state_.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS] != D3DTTFF_DISABLE) return false;
  }
  // Pre-transformed vertices need nothing per draw but themselves.
  return CGLDrawBatch::Fits(type, count, stride, BatchCarriesMatrix());
}

ST_STREAM_RING_COUNTS GLDevice::StreamRingCounts() const {
  ST_STREAM_RING_COUNTS counts;
  streamVertices_.AddCounts(&counts);
  streamIndices_.AddCounts(&counts);
  batch_.AddRingCounts(&counts);
  return counts;
}

// Does nothing when no batch is pending, so callers need not ask first. Afterwards the next
// unbatched draw has to set its vertex input anew.
void GLDevice::FlushBatch() {
  if (!batch_.Pending()) return;
  // The batch gets the addresses of the device's records of the bound vertex array and index
  // buffer, so that they can follow what it binds.
  batch_.Draw(&vertexArray_, &boundIndexBuffer_);
  ++drawsIssued_;
  // The batch pointed the vertex array at its own buffers.
  attribBuffer_ = 0;
  dirtyVertexInput_ = true;
}

// Draws unindexed vertices from memory or from a vertex buffer, through the batch if the state
// allows it. DrawPrimitive passes a source and null vertices, DrawPrimitiveUP the reverse. Both
// have checked their arguments and the lost state before they call.
HRESULT GLDevice::DrawVertices(D3DPRIMITIVETYPE type, UINT count, UINT stride, const std::uint8_t* vertices,
                               GLVertexBuffer* source, UINT offset, UINT startVertex) {
  // The pending batch is kept here because this draw may still join it; the paths that cannot join
  // flush it themselves.
  EnsureCurrentKeepingBatch();
  // A large block in a buffer that is not dynamic is drawn from where it lies in GL rather than
  // copied into the batch.
  const bool fromStore =
      source != nullptr && !source->Dynamic() && std::size_t{count} * stride > CGLDrawBatch::MOST_STATIC_BYTES;
  const bool batchable = !fromStore && Batchable(type, count, stride);
  if (batchable && source != nullptr) {
    // (A buffer that cannot give its vertices in memory is drawn from GL.)
    const std::uint8_t* contents = source->Contents();
    // The first vertex lies at the stream's offset plus the whole vertices skipped: offset 64,
    // start vertex 10 and stride 24 give byte 304.
    if (contents != nullptr) vertices = contents + offset + std::size_t{startVertex} * stride;
  }
  // Vertices are still null if the source had no contents in memory; such a draw goes on to the
  // unbatched path.
  if (batchable && vertices != nullptr) {
    const D3DMATRIX* transform = nullptr;
    if (BatchCarriesMatrix()) {
      // The product must be current before it is handed to Append. Vertices already in the batch
      // carry the transforms of their own draws.
      UpdateDerivedTransforms();
      transform = &worldViewProj_;
    }
    if (!batch_.Pending() || !batch_.Joins(state_, type, count, stride)) {
      // The old batch is drawn before PrepareDraw, which sets up GL for the new one; the other way
      // round, the old vertices would be drawn with the new state.
      FlushBatch();
      const GLVertexLayout layout = LayoutOf(state_.fvf);
      // A layout larger than the stride would make each vertex read into the next, and past the
      // end of the data at the last one.
      if (!layout.ok || layout.size > stride || !PrepareDraw(true)) return D3DERR_INVALIDCALL;
      batch_.Start(state_, type, stride, layout, transform != nullptr);
    }
    batch_.Append(type, vertices, count, transform);
    return D3D_OK;
  }
  // Flushing first keeps the draws in the order they were called and lets the batch use the state
  // it was started with.
  FlushBatch();
  if (!PrepareDraw(false)) return D3DERR_INVALIDCALL;
  GLuint buffer = source != nullptr ? source->Name() : 0;
  if (buffer == 0) {
    // The vertices start on a whole vertex of the ring, which the attributes read from its
    // start: draws of one format leave the attribute pointers as they are.
    const std::size_t at = streamVertices_.Write(vertices, std::size_t{count} * stride, StreamAlignment(stride));
    buffer = streamVertices_.Name();
    // Two ways to reach the same bytes: at offset 96 with stride 24, skipState_ leaves the
    // attributes at 0 and starts at vertex 4, while without it the attributes point at byte 96 and
    // the draw starts at vertex 0.
    offset = skipState_ ? 0 : static_cast<UINT>(at);
    startVertex = skipState_ ? static_cast<UINT>(at / stride) : 0;
  }
  if (!ApplyVertexInput(buffer, offset, stride)) return D3DERR_INVALIDCALL;
  return DrawFromStreams(type, startVertex, count, false, 0, 0, 0);
}

// --- Draws ---------------------------------------------------------------------------------------

HRESULT GLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (!inScene_) return D3DERR_INVALIDCALL;
  const UINT count = VertexCount(type, primitiveCount);
  // Drawing no primitives succeeds, so this test comes before the one that refuses a vertex count
  // of zero.
  if (primitiveCount == 0) return D3D_OK;
  if (count == 0) return D3DERR_INVALIDCALL;
  if (state_.declaration != nullptr) {
    GLStreamInput streams[D3D_MAX_STREAMS];
    if (!DeclarationStreams(startVertex, count, streams)) return D3DERR_INVALIDCALL;
    // The lost state is looked at only after the arguments, so a wrong call fails the same way on
    // a lost device.
    if (Lost()) return D3D_OK;
    EnsureCurrent();
    if (!PrepareDraw(false)) return D3DERR_INVALIDCALL;
    ApplyDeclarationInput(streams);
    return DrawFromStreams(type, startVertex, count, false, 0, 0, 0);
  }
  const GLStreamSource& s = state_.streams[0];
  if (s.buffer == nullptr || s.stride == 0) return D3DERR_INVALIDCALL;
  // The sums are done in 64 bits because 32 would wrap: start vertex 0x10000000 at stride 32 is
  // byte 2^33, which would come out as 0 and pass the size check.
  const std::uint64_t start = static_cast<std::uint64_t>(s.offset) + static_cast<std::uint64_t>(startVertex) * s.stride;
  const std::uint64_t end = start + static_cast<std::uint64_t>(count) * s.stride;
  if (end > s.buffer->Size()) return D3DERR_INVALIDCALL;
  if (Lost()) return D3D_OK;
  return DrawVertices(type, count, s.stride, nullptr, s.buffer, s.offset, startVertex);
}

// Indexed draws do not go through the batch. The vertex range given by the caller is ignored; GL
// gets only the indices and the base vertex.
HRESULT GLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT /*minVertexIndex*/,
                                       UINT /*numVertices*/, UINT startIndex, UINT primitiveCount) {
  if (!inScene_) return D3DERR_INVALIDCALL;
  const UINT count = VertexCount(type, primitiveCount);
  if (primitiveCount == 0) return D3D_OK;
  if (count == 0) return D3DERR_INVALIDCALL;
  const GLStreamSource& s = state_.streams[0];
  GLIndexBuffer* indices = state_.indices;
  if (indices == nullptr) return D3DERR_INVALIDCALL;
  GLStreamInput streams[D3D_MAX_STREAMS];
  const bool declared = state_.declaration != nullptr;
  if (declared ? !DeclarationStreams(0, 0, streams) : s.buffer == nullptr || s.stride == 0) return D3DERR_INVALIDCALL;
  const UINT bytes = indices->IndexBytes();
  // The end of the index range may equal the buffer's size: start 6 and 3 indices of 2 bytes need
  // 18 bytes.
  if ((static_cast<std::uint64_t>(startIndex) + count) * bytes > indices->Size()) return D3DERR_INVALIDCALL;
  if (Lost()) return D3D_OK;
  EnsureCurrent();
  if (!PrepareDraw(false)) return D3DERR_INVALIDCALL;
  if (declared)
    ApplyDeclarationInput(streams);
  else if (!ApplyVertexInput(s.buffer->Name(), s.offset, s.stride))
    return D3DERR_INVALIDCALL;
  // The bound index buffer is remembered, so a run of draws from one buffer binds it once.
  if (boundIndexBuffer_ != indices->Name()) {
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->Name());
    boundIndexBuffer_ = indices->Name();
  }
  // GL wants the start as a byte offset and adds the base vertex to each index: index 5 with base
  // 100 reads vertex 105.
  return DrawFromStreams(type, 0, count, true, bytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                         static_cast<std::uintptr_t>(startIndex) * bytes, baseVertexIndex);
}

HRESULT GLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                  UINT vertexStride) {
  if (!inScene_ || vertexData == nullptr || vertexStride == 0) return D3DERR_INVALIDCALL;
  const UINT count = VertexCount(type, primitiveCount);
  if (primitiveCount == 0) return D3D_OK;
  if (count == 0) return D3DERR_INVALIDCALL;
  // As in Direct3D 9, drawing from user memory leaves stream 0 unset. It is done before the lost
  // check so that the state comes out the same either way.
  SetStreamSource(0, nullptr, 0, 0);
  if (Lost()) return D3D_OK;
  return DrawVertices(type, count, vertexStride, static_cast<const std::uint8_t*>(vertexData), nullptr, 0, 0);
}

// Copies vertices and indices into the stream rings and draws from there. The vertices are copied
// from number 0 up to minVertexIndex + numVertices, not from minVertexIndex, so the indices can be
// used unchanged: minimum 10, 20 vertices and stride 24 make 720 bytes.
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
  EnsureCurrent();
  if (!PrepareDraw(false)) return D3DERR_INVALIDCALL;
  const UINT indexBytes = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  // As in DrawVertices: the ring's vertices are read from its start, from a base vertex.
  const std::size_t vertexOffset = streamVertices_.Write(
      vertexData, (std::size_t{minVertexIndex} + numVertices) * vertexStride, StreamAlignment(vertexStride));
  // With skipState_ the attributes stay at the start of the ring and the block's place goes into
  // the base vertex of the draw below: offset 240 at stride 24 is base 10.
  const UINT pointed = skipState_ ? 0 : static_cast<UINT>(vertexOffset);
  if (!ApplyVertexInput(streamVertices_.Name(), pointed, vertexStride)) return D3DERR_INVALIDCALL;
  const std::size_t indexOffset = streamIndices_.Write(indexData, std::size_t{count} * indexBytes, kStreamAlignment);
  // The ring's name is compared after the write, so the buffer bound is the one that now holds the
  // indices.
  if (boundIndexBuffer_ != streamIndices_.Name()) {
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices_.Name());
    boundIndexBuffer_ = streamIndices_.Name();
  }
  return DrawFromStreams(type, 0, count, true, indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indexOffset,
                         skipState_ ? static_cast<INT>(vertexOffset / vertexStride) : 0);
}
