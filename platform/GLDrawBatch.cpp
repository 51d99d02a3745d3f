#include "platform/GLDrawBatch.h"

#include <algorithm>
#include <cstring>

namespace {

template <class T, std::size_t N>
bool Same(const T (&a)[N], const T (&b)[N]) {
  return std::memcmp(a, b, sizeof a) == 0;
}

// The uniform values an effect's pixel stage reads, by the stamps that change with them.
void UniformStamps(const GLDeviceState& state, std::vector<std::uint64_t>* stamps) {
  stamps->clear();
  if (state.pixelShader == nullptr || state.pixelShader->uniforms == nullptr) return;
  for (const GLEffectUniforms::Param& p : state.pixelShader->uniforms->params) stamps->push_back(p.stamp);
}

bool SameUniforms(const GLDeviceState& state, const std::vector<std::uint64_t>& stamps) {
  if (state.pixelShader == nullptr || state.pixelShader->uniforms == nullptr) return stamps.empty();
  const std::vector<GLEffectUniforms::Param>& params = state.pixelShader->uniforms->params;
  if (params.size() != stamps.size()) return false;
  for (std::size_t i = 0; i < params.size(); ++i)
    if (params[i].stamp != stamps[i]) return false;
  return true;
}

}  // namespace

bool CGLDrawBatch::Create() {
  m_Vertices.reserve(MAX_VERTEX_BYTES);
  m_Indices.reserve(MAX_INDEX_BYTES / 4);
  return m_VertexRing.Create() && m_IndexRing.Create();
}

void CGLDrawBatch::Destroy() {
  Discard();
  m_VertexRing.Destroy();
  m_IndexRing.Destroy();
}

void CGLDrawBatch::AddRingCounts(ST_STREAM_RING_COUNTS* counts) const {
  m_VertexRing.AddCounts(counts);
  m_IndexRing.AddCounts(counts);
}

GLenum CGLDrawBatch::ListMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: return GL_LINES;
    default: return GL_TRIANGLES;
  }
}

bool CGLDrawBatch::Indexed(D3DPRIMITIVETYPE type) {
  return type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN || type == D3DPT_LINESTRIP;
}

UINT CGLDrawBatch::IndexCount(D3DPRIMITIVETYPE type, UINT vertices) {
  switch (type) {
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return vertices < 3 ? 0 : 3 * (vertices - 2);
    case D3DPT_LINESTRIP: return vertices < 2 ? 0 : 2 * (vertices - 1);
    default: return 0;
  }
}

bool CGLDrawBatch::Fits(D3DPRIMITIVETYPE type, UINT count, UINT stride, bool withMatrix) {
  const std::uint64_t bytes = std::uint64_t{count} * (stride + (withMatrix ? MATRIX_BYTES : 0));
  const std::uint64_t indexBytes = std::uint64_t{IndexCount(type, count)} * 4;
  return bytes <= MAX_VERTEX_BYTES && indexBytes <= MAX_INDEX_BYTES;
}

bool CGLDrawBatch::Joins(const GLDeviceState& state, D3DPRIMITIVETYPE type, UINT count, UINT stride) const {
  // Batches hold draws of FVF vertices from one stream only: a declaration's streams are not
  // copied into a batch.
  if (state.declaration != nullptr) return false;
  if (ListMode(type) != ListMode(m_eType) || stride != m_nSourceStride || state.fvf != m_Fvf) return false;
  const std::uint64_t bytes = m_Vertices.size() + std::uint64_t{count} * m_nStride;
  const std::uint64_t indexBytes = (m_Indices.size() + IndexCount(type, count)) * 4;
  if (bytes > MAX_VERTEX_BYTES || indexBytes > MAX_INDEX_BYTES) return false;
  // Lists and strips of one kind mix only while every draw is indexed or none is.
  if (Indexed(type) != Indexed(m_eType)) return false;
  if (state.vertexShader.get() != m_pVertexShader || state.pixelShader.get() != m_pPixelShader) return false;
  if (!Same(state.textures, m_Textures)) return false;
  if (std::memcmp(&state.viewport, &m_Viewport, sizeof m_Viewport) != 0 ||
      std::memcmp(&state.scissor, &m_Scissor, sizeof m_Scissor) != 0)
    return false;
  return Same(state.renderStates, m_RenderStates) && Same(state.stageStates, m_StageStates) &&
         Same(state.samplerStates, m_SamplerStates) && SameUniforms(state, m_UniformStamps);
}

void CGLDrawBatch::Start(const GLDeviceState& state, D3DPRIMITIVETYPE type, UINT stride, const GLVertexLayout& layout,
                         bool withMatrix) {
  m_eType = type;
  m_nSourceStride = stride;
  m_bMatrix = withMatrix;
  m_nStride = stride + (withMatrix ? MATRIX_BYTES : 0);
  m_Layout = layout;
  if (withMatrix)
    for (unsigned c = 0; c < 4; ++c)
      m_Layout.elements[m_Layout.count++] =
          GLVertexLayout::Element{kAttribBatchMatrix + c, 4, GL_FLOAT, GL_FALSE, stride + 16 * c};
  m_nVertices = 0;
  m_Vertices.clear();
  m_Indices.clear();
  m_Fvf = state.fvf;
  std::memcpy(m_RenderStates, state.renderStates, sizeof m_RenderStates);
  std::memcpy(m_StageStates, state.stageStates, sizeof m_StageStates);
  std::memcpy(m_SamplerStates, state.samplerStates, sizeof m_SamplerStates);
  std::copy(std::begin(state.textures), std::end(state.textures), m_Textures);
  m_Viewport = state.viewport;
  m_Scissor = state.scissor;
  m_pVertexShader = state.vertexShader.get();
  m_pPixelShader = state.pixelShader.get();
  UniformStamps(state, &m_UniformStamps);
}

void CGLDrawBatch::Append(D3DPRIMITIVETYPE type, const std::uint8_t* vertices, UINT count,
                          const D3DMATRIX* worldViewProj) {
  const std::size_t at = m_Vertices.size();
  m_Vertices.resize(at + std::size_t{count} * m_nStride);
  std::uint8_t* out = m_Vertices.data() + at;
  if (!m_bMatrix) {
    std::memcpy(out, vertices, std::size_t{count} * m_nStride);
  } else {
    // The matrix as the columns GL reads: column c is (m[0][c], m[1][c], m[2][c], m[3][c]),
    // what a row-major uniform sent with transpose = GL_TRUE holds.
    float columns[16];
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) columns[c * 4 + r] = worldViewProj->m[r][c];
    for (UINT v = 0; v < count; ++v) {
      std::memcpy(out, vertices + std::size_t{v} * m_nSourceStride, m_nSourceStride);
      std::memcpy(out + m_nSourceStride, columns, MATRIX_BYTES);
      out += m_nStride;
    }
  }
  // Strips and fans become lists, each primitive's vertices in the order GL itself takes
  // them from a strip or fan (the last vertex of each triangle is its newest), so that they
  // are rasterised exactly as the draw alone would be.
  const std::uint32_t base = m_nVertices;
  switch (type) {
    case D3DPT_TRIANGLESTRIP:
      for (UINT i = 0; i + 2 < count; ++i) {
        const std::uint32_t odd = i & 1;
        m_Indices.insert(m_Indices.end(), {base + i + odd, base + i + 1 - odd, base + i + 2});
      }
      break;
    case D3DPT_TRIANGLEFAN:
      for (UINT i = 0; i + 2 < count; ++i) m_Indices.insert(m_Indices.end(), {base, base + i + 1, base + i + 2});
      break;
    case D3DPT_LINESTRIP:
      for (UINT i = 0; i + 1 < count; ++i) m_Indices.insert(m_Indices.end(), {base + i, base + i + 1});
      break;
    default:
      break;
  }
  m_nVertices += count;
  ++m_nDrawsMerged;
}

void CGLDrawBatch::Draw(CGLVertexArrayState* vertexArray, GLuint* boundIndexBuffer) {
  if (!Pending()) return;
  // Each batch goes to the rings after the ones before it (the rings never make GL wait for
  // what it still draws from, nor allocate a store per batch). The vertices start on a whole
  // vertex of the ring, which the attributes read from its start: batches of one stride
  // leave the attribute pointers as they are, only the first vertex differs.
  const std::size_t at = m_VertexRing.Write(m_Vertices.data(), m_Vertices.size(), m_bFromBaseVertex ? m_nStride : 16);
  const auto first = m_bFromBaseVertex ? static_cast<GLint>(at / m_nStride) : 0;
  PointVertexAttributes(m_Layout, m_VertexRing.Name(), m_nStride, m_bFromBaseVertex ? 0 : at, vertexArray);
  const GLenum mode = ListMode(m_eType);
  if (Indexed(m_eType)) {
    const std::size_t indices = m_IndexRing.Write(m_Indices.data(), m_Indices.size() * 4, 16);
    if (*boundIndexBuffer != m_IndexRing.Name()) {
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexRing.Name());
      *boundIndexBuffer = m_IndexRing.Name();
    }
    gl.DrawElementsBaseVertex(mode, static_cast<GLsizei>(m_Indices.size()), GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(indices), first);
  } else {
    gl.DrawArrays(mode, first, static_cast<GLsizei>(m_nVertices));
  }
  Discard();
}

void CGLDrawBatch::Discard() {
  m_nVertices = 0;
  m_Vertices.clear();
  m_Indices.clear();
}
