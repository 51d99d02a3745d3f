/*
 * Keeps the tuft copies of a grass layer as vertices already in world space, so that those not
 * faded out go into one indexed draw. A slot is a run of m_nQuarter copies: copy c is position c %
 * m_nQuarter of slot c / m_nQuarter. For each drawing Begin clears the slot list, AddSlot records
 * the candidates, and Draw compares them with m_Written, the record of what the buffers hold, to
 * rewrite just the range of copies that changed. Normals and texture coordinates are written once,
 * in the constructor.
 */
#include "terrain/InctancedGrass/PlacedTufts.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/GameErrors.h"

namespace {

// Stream 0: the world position; stream 1: normal and texture coordinates; stream 2: the
// tuft's fade (the shader's second texture set).
const D3DVERTEXELEMENT9 kPlacedTuftElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {1, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {2, 0, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};
constexpr UINT kPositionStride = 12;
constexpr UINT kSurfaceStride = 20;
constexpr UINT kFadeStride = 4;

// The fade every copy holds until it is first drawn: below any threshold, so that the first
// drawing writes the copy's own.
constexpr float kNotDrawn = -std::numeric_limits<float>::infinity();

// Offset and size both 0 lock the whole buffer. On a null buffer or a failed lock fill is not
// called at all.
template <class Buffer, class Fill>
void FillBuffer(Buffer* buffer, DWORD flags, Fill fill, UINT offset = 0, UINT size = 0) {
  void* out = nullptr;
  if (buffer == nullptr || FAILED(buffer->Lock(offset, size, &out, flags)) || out == nullptr) return;
  fill(out);
  buffer->Unlock();
}

// Whether two floats differ in any bit (a changed sign of zero or NaN counts too).
bool BitsDiffer(float a, float b) { return std::memcmp(&a, &b, sizeof a) != 0; }

}  // namespace

CPlacedTufts::CPlacedTufts(IDirect3DDevice9* device, int slots, int quarter,
                           const std::vector<std::vector<SVariantVertex>>& variants,
                           const std::vector<std::vector<std::uint32_t>>& indices, const std::vector<int>& copyVariants)
    : m_pDevice(device), m_nQuarter(quarter), m_Variants(variants), m_VariantIndices(indices) {
  // Unusable input leaves the object without buffers, and Draw then returns 0.
  if (slots <= 0 || quarter <= 0 || variants.empty() || indices.size() < variants.size() ||
      copyVariants.size() < static_cast<std::size_t>(quarter))
    return;
  m_nCopies = slots * quarter;
  // Variant 0's counts stand for all variants, which must therefore have equal vertex and triangle
  // counts.
  m_nVerts = static_cast<int>(variants[0].size());
  m_nTris = static_cast<int>(indices[0].size() / 3);
  for (int j = 0; j < quarter; ++j) {
    const auto v = static_cast<std::size_t>(copyVariants[static_cast<std::size_t>(j)]);
    // These pointers aim into the member vectors, which must not be resized while the object
    // lives.
    m_CopyVertices.push_back(m_Variants[v].data());
    m_CopyIndices.push_back(m_VariantIndices[v].data());
  }
  const auto vertices = static_cast<UINT>(m_nCopies) * static_cast<UINT>(m_nVerts);
  CheckD3DResult(m_pDevice->CreateVertexDeclaration(kPlacedTuftElements, &m_pDeclaration), __FILE__, __LINE__);
  CheckD3DResult(m_pDevice->CreateVertexBuffer(vertices * kPositionStride, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                               &m_pPositions, nullptr),
                 __FILE__, __LINE__);
  CheckD3DResult(m_pDevice->CreateVertexBuffer(vertices * kFadeStride, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                               &m_pFades, nullptr),
                 __FILE__, __LINE__);
  CheckD3DResult(m_pDevice->CreateVertexBuffer(vertices * kSurfaceStride, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                               &m_pSurface, nullptr),
                 __FILE__, __LINE__);
  // Room for every copy at once: three 4-byte indices make 12 bytes a triangle.
  CheckD3DResult(m_pDevice->CreateIndexBuffer(static_cast<UINT>(m_nCopies) * static_cast<UINT>(m_nTris) * 12,
                                              D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &m_pIndices, nullptr),
                 __FILE__, __LINE__);
  FillBuffer(m_pSurface, 0, [&](void* out) {
    auto* surface = static_cast<float*>(out);
    for (int c = 0; c < m_nCopies; ++c) {
      const SVariantVertex* copy = m_CopyVertices[static_cast<std::size_t>(c % quarter)];
      for (int k = 0; k < m_nVerts; ++k, surface += 5) {
        const float values[5] = {copy[k].nx, copy[k].ny, copy[k].nz, copy[k].u, copy[k].v};
        std::memcpy(surface, values, sizeof values);
      }
    }
  });
  // Every copy starts at its block's origin, not drawn.
  m_Written.assign(static_cast<std::size_t>(m_nCopies), SWritten{0, 0, 0, 0, 0, kNotDrawn});
  WritePlaces({0, m_nCopies});
  WriteFades({0, m_nCopies});
  // The first fill is not counted, so the counters tell of later writes alone.
  m_nWrittenPlaces = m_nWrittenFades = 0;
}

CPlacedTufts::~CPlacedTufts() {
  if (m_pPositions != nullptr) m_pPositions->Release();
  if (m_pSurface != nullptr) m_pSurface->Release();
  if (m_pFades != nullptr) m_pFades->Release();
  if (m_pIndices != nullptr) m_pIndices->Release();
  if (m_pDeclaration != nullptr) m_pDeclaration->Release();
}

void CPlacedTufts::Begin(float fadedOut) {
  m_Slots.clear();
  m_fFadedOut = fadedOut;
}

void CPlacedTufts::AddSlot(int slot, const D3DXVECTOR4* local, int count, const D3DXVECTOR3& centre) {
  // Slots that do not fit in the buffers are dropped: with 7560 copies and 210 a slot, slot 35
  // ends at 36 x 210 = 7560 and is the last one accepted.
  if (count <= 0 || slot < 0 || (slot + 1) * m_nQuarter > m_nCopies) return;
  // The pointer is kept, not the positions, so the caller's array must stay in place until Draw
  // has read it.
  m_Slots.push_back({slot, local, std::min(count, m_nQuarter), centre});
}

// Grows the half-open range [first, end) to hold the copy; first >= end means empty. Adding 3 and
// then 9 gives [3, 10), so copies 4 to 8 are written again too, with the values m_Written already
// holds for them.
void CPlacedTufts::SRange::Add(int copy) {
  if (first >= end) {
    first = copy;
    end = copy + 1;
    return;
  }
  first = std::min(first, copy);
  end = std::max(end, copy + 1);
}

void CPlacedTufts::Update(SRange& places, SRange& fades) {
  m_Drawn.clear();
  for (const SSlot& drawn : m_Slots) {
    for (int j = 0; j < drawn.count; ++j) {
      const D3DXVECTOR4& place = drawn.local[j];
      // Below the threshold the shader would drop the tuft: it is not listed at all.
      if (place.w < m_fFadedOut) continue;
      const int c = drawn.slot * m_nQuarter + j;
      m_Drawn.push_back(c);
      SWritten& written = m_Written[static_cast<std::size_t>(c)];
      // Places and fades are compared apart, so that a tuft which merely fades does not cause its
      // positions to be rewritten. centre.y is left out because the written height does not use
      // it.
      if (BitsDiffer(written.x, place.x) || BitsDiffer(written.y, place.y) || BitsDiffer(written.z, place.z) ||
          BitsDiffer(written.centreX, drawn.centre.x) || BitsDiffer(written.centreZ, drawn.centre.z)) {
        written.x = place.x;
        written.y = place.y;
        written.z = place.z;
        written.centreX = drawn.centre.x;
        written.centreZ = drawn.centre.z;
        places.Add(c);
      }
      if (BitsDiffer(written.fade, place.w)) {
        written.fade = place.w;
        fades.Add(c);
      }
    }
  }
}

void CPlacedTufts::WritePlaces(const SRange& range) {
  if (range.first >= range.end) return;
  const auto perCopy = static_cast<UINT>(m_nVerts) * kPositionStride;
  // Flags of 0 rather than a discard keep the vertices outside the locked range, which a partial
  // write relies on.
  FillBuffer(
      m_pPositions, 0,
      [&](void* out) {
        auto* v = static_cast<float*>(out);
        for (int c = range.first; c < range.end; ++c) {
          const SWritten& place = m_Written[static_cast<std::size_t>(c)];
          const SVariantVertex* copy = m_CopyVertices[static_cast<std::size_t>(c % m_nQuarter)];
          for (int k = 0; k < m_nVerts; ++k, v += 3) {
            // As the per-quarter shader: (vertex + place) moved by the block's translation.
            v[0] = (copy[k].x + place.x) + place.centreX;
            v[1] = copy[k].y + place.y;
            v[2] = (copy[k].z + place.z) + place.centreZ;
          }
        }
      },
      static_cast<UINT>(range.first) * perCopy, static_cast<UINT>(range.end - range.first) * perCopy);
  m_nWrittenPlaces += range.end - range.first;
}

void CPlacedTufts::WriteFades(const SRange& range) {
  if (range.first >= range.end) return;
  const auto perCopy = static_cast<UINT>(m_nVerts) * kFadeStride;
  FillBuffer(
      m_pFades, 0,
      [&](void* out) {
        auto* v = static_cast<float*>(out);
        for (int c = range.first; c < range.end; ++c) {
          // Every vertex of a copy carries the same fade; fill_n returns the start of the next
          // copy.
          v = std::fill_n(v, m_nVerts, m_Written[static_cast<std::size_t>(c)].fade);
        }
      },
      static_cast<UINT>(range.first) * perCopy, static_cast<UINT>(range.end - range.first) * perCopy);
  m_nWrittenFades += range.end - range.first;
}

void CPlacedTufts::WriteIndices() {
  const auto perCopy = static_cast<UINT>(m_nTris) * 3;
  FillBuffer(
      m_pIndices, 0,
      [&](void* out) {
        auto* index = static_cast<std::uint32_t*>(out);
        for (int c : m_Drawn) {
          const std::uint32_t* variant = m_CopyIndices[static_cast<std::size_t>(c % m_nQuarter)];
          // A variant's indices count from its own first vertex, so they are shifted to the
          // copy's: with 8 vertices a tuft, copy 3 starts at 24 and index 5 becomes 29.
          const auto base = static_cast<std::uint32_t>(c) * static_cast<std::uint32_t>(m_nVerts);
          for (UINT i = 0; i < perCopy; ++i) *index++ = variant[i] + base;
        }
      },
      0, static_cast<UINT>(m_Drawn.size()) * perCopy * 4);
  m_Listed = m_Drawn;
  ++m_nWrittenIndexLists;
}

int CPlacedTufts::Draw() {
  if (m_pPositions == nullptr || m_pSurface == nullptr || m_pFades == nullptr || m_pIndices == nullptr) return 0;
  SRange places, fades;
  Update(places, fades);
  // Leaving here loses no change: Update adds a copy to a range only after listing it in m_Drawn,
  // so both ranges are empty too.
  if (m_Drawn.empty()) return 0;
  WritePlaces(places);
  WriteFades(fades);
  // The comparison covers order as well as contents, since triangles are drawn in list order.
  if (m_Drawn != m_Listed) WriteIndices();
  m_pDevice->SetVertexDeclaration(m_pDeclaration);
  m_pDevice->SetStreamSource(0, m_pPositions, 0, kPositionStride);
  m_pDevice->SetStreamSource(1, m_pSurface, 0, kSurfaceStride);
  m_pDevice->SetStreamSource(2, m_pFades, 0, kFadeStride);
  m_pDevice->SetIndices(m_pIndices);
  // Front and back are the lowest and highest copy only if the slots were added in ascending
  // order. With copies 3 to 7 of 8 vertices each, the draw names vertices 24 to 63, 40 in all.
  const int first = m_Drawn.front(), last = m_Drawn.back();
  m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(first * m_nVerts),
                                  static_cast<UINT>((last - first + 1) * m_nVerts), 0,
                                  static_cast<UINT>(m_Drawn.size()) * static_cast<UINT>(m_nTris));
  // Streams 1 and 2 would otherwise stay bound for later draws; stream 0, the indices and the
  // declaration are left set.
  m_pDevice->SetStreamSource(1, nullptr, 0, 0);
  m_pDevice->SetStreamSource(2, nullptr, 0, 0);
  return 1;
}
