#pragma once
// Consecutive draws that differ only in their vertices and transforms, merged into one GL
// draw. The device starts a batch by setting up GL for its first draw (program, raster
// state, textures, samplers, uniforms) and keeps that GL state untouched until the batch is
// drawn: every other path into GL draws the batch first. Later draws join when every state
// that reaches GL is the same; what differs between them, the world-view-projection matrix,
// travels with each vertex (the batched vertex stage multiplies by it exactly as the
// unbatched one multiplies by its uniform), so the picture is the same bit for bit.
// Vertices are copied at once: buffers may change after a draw joined. Strips and fans
// become indexed lists whose primitives take their vertices in GL's own order for strips
// and fans. The batch draws through the device's vertex array (switching arrays costs Mesa
// far more than pointing the one array elsewhere). Platform-internal.
#include <cstdint>
#include <vector>

#include "platform/GLDeviceState.h"
#include "platform/GLLoader.h"
#include "platform/GLStreamRing.h"
#include "platform/StreamRingCounts.h"
#include "platform/GLVertexLayout.h"

class CGLDrawBatch {
 public:
  // The most a batch holds; a draw that would take it further starts a new batch.
  static constexpr UINT MAX_VERTEX_BYTES = 4u << 20;
  static constexpr UINT MAX_INDEX_BYTES = 1u << 20;
  static constexpr UINT MATRIX_BYTES = 64;
  // The most vertices of a buffer that is not dynamic one draw copies into the batch: a larger
  // draw is drawn from the buffer's own store, as copying it (with a matrix for each vertex)
  // every frame streams what GL already holds and costs more than the draw it saves. Small
  // draws (quads, frames) merge and save a GL draw each.
  static constexpr UINT MOST_STATIC_BYTES = 4096;

  CGLDrawBatch() = default;
  CGLDrawBatch(const CGLDrawBatch&) = delete;
  CGLDrawBatch& operator=(const CGLDrawBatch&) = delete;

  // Makes the GL buffers (the context current). False when GL refuses.
  bool Create();
  // Deletes them (the context current, or deletions skipped).
  void Destroy();

  bool Pending() const { return m_nVertices != 0; }
  // Draws the batches have taken in (pending ones included).
  std::uint64_t DrawsMerged() const { return m_nDrawsMerged; }
  // Adds what the batches' stream rings did to *counts.
  void AddRingCounts(ST_STREAM_RING_COUNTS* counts) const;

  // Whether a draw of `count` vertices of `stride` bytes in this state joins the pending batch.
  bool Joins(const GLDeviceState& state, D3DPRIMITIVETYPE type, UINT count, UINT stride) const;
  // Whether a draw of `count` vertices fits in an empty batch.
  static bool Fits(D3DPRIMITIVETYPE type, UINT count, UINT stride, bool withMatrix);
  // Starts a batch in this state (GL set up for it by the device). withMatrix: each vertex
  // carries its transform (the batched fixed-function vertex stage).
  void Start(const GLDeviceState& state, D3DPRIMITIVETYPE type, UINT stride, const GLVertexLayout& layout,
             bool withMatrix);
  // Adds a draw of `count` vertices (of the stride given to Start). worldViewProj: the draw's
  // row-major transform, for batches with a matrix.
  void Append(D3DPRIMITIVETYPE type, const std::uint8_t* vertices, UINT count, const D3DMATRIX* worldViewProj);
  // Draws the pending vertices in one GL call through the bound vertex array (its attribute
  // pointers, array and element buffers change; *vertexArray as PointVertexAttributes takes
  // it) and empties the batch. *boundIndexBuffer is the element buffer the vertex array holds:
  // the index ring is bound only where another is, and *boundIndexBuffer follows.
  void Draw(CGLVertexArrayState* vertexArray, GLuint* boundIndexBuffer);
  // On (the default): the batch's vertices go to a whole vertex of the ring and are read from
  // its start (see Draw); off: 16 bytes aligned, read from where they are.
  void SetStreamFromBaseVertex(bool enabled) { m_bFromBaseVertex = enabled; }
  // Empties the batch without drawing (the device is going away).
  void Discard();

 private:
  // The GL list primitive a draw of the type joins, and whether it needs indices (strips
  // and fans) and how many.
  static GLenum ListMode(D3DPRIMITIVETYPE type);
  static bool Indexed(D3DPRIMITIVETYPE type);
  static UINT IndexCount(D3DPRIMITIVETYPE type, UINT vertices);
  // The GL buffers the batches' vertices and indices are written into, one after another.
  CGLStreamRing m_VertexRing{2 * MAX_VERTEX_BYTES};
  CGLStreamRing m_IndexRing{2 * MAX_INDEX_BYTES};

  // The pending batch.
  D3DPRIMITIVETYPE m_eType = D3DPT_TRIANGLELIST;
  UINT m_nSourceStride = 0;  // bytes of a vertex as drawn
  UINT m_nStride = 0;        // bytes of a vertex in the batch (the matrix after it)
  bool m_bMatrix = false;
  bool m_bFromBaseVertex = true;
  GLVertexLayout m_Layout;  // the matrix columns included
  UINT m_nVertices = 0;
  std::vector<std::uint8_t> m_Vertices;
  std::vector<std::uint32_t> m_Indices;
  // What the draws in the batch share: the state that reaches GL.
  DWORD m_Fvf = 0;
  DWORD m_RenderStates[D3DRS_STATE_COUNT] = {};
  DWORD m_StageStates[D3D_MAX_TEXTURE_STAGES][D3DTSS_STATE_COUNT] = {};
  DWORD m_SamplerStates[kMaxSamplers][D3DSAMP_STATE_COUNT] = {};
  GLTexture* m_Textures[kMaxSamplers] = {};
  D3DVIEWPORT9 m_Viewport{};
  RECT m_Scissor{};
  const GLShaderStage* m_pVertexShader = nullptr;
  const GLShaderStage* m_pPixelShader = nullptr;
  std::vector<std::uint64_t> m_UniformStamps;

  std::uint64_t m_nDrawsMerged = 0;
};
