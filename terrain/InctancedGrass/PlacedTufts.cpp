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

// A fade below any threshold the shader is given: the tuft is dropped before it is shaded.
constexpr float kNotDrawn = -std::numeric_limits<float>::infinity();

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
    : m_pDevice(device), m_nQuarter(quarter), m_Variants(variants) {
  if (slots <= 0 || quarter <= 0 || variants.empty() || copyVariants.size() < static_cast<std::size_t>(quarter)) return;
  m_nCopies = slots * quarter;
  m_nVerts = static_cast<int>(variants[0].size());
  m_nTris = static_cast<int>(indices[0].size() / 3);
  for (int j = 0; j < quarter; ++j) m_CopyVertices.push_back(m_Variants[static_cast<std::size_t>(copyVariants[j])].data());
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
  FillBuffer(m_pIndices, 0, [&](void* out) {
    auto* index = static_cast<std::uint32_t*>(out);
    for (int c = 0; c < m_nCopies; ++c) {
      const std::vector<std::uint32_t>& variant = indices[static_cast<std::size_t>(copyVariants[c % quarter])];
      const auto base = static_cast<std::uint32_t>(c) * static_cast<std::uint32_t>(m_nVerts);
      for (int i = 0; i < 3 * m_nTris; ++i) *index++ = variant[static_cast<std::size_t>(i)] + base;
    }
  });
  // Every copy starts at its block's origin, not drawn.
  m_Written.assign(static_cast<std::size_t>(m_nCopies), SWritten{0, 0, 0, 0, 0, kNotDrawn});
  WritePlaces({0, m_nCopies});
  WriteFades({0, m_nCopies});
  m_nWrittenPlaces = m_nWrittenFades = 0;
}

CPlacedTufts::~CPlacedTufts() {
  if (m_pPositions != nullptr) m_pPositions->Release();
  if (m_pSurface != nullptr) m_pSurface->Release();
  if (m_pFades != nullptr) m_pFades->Release();
  if (m_pIndices != nullptr) m_pIndices->Release();
  if (m_pDeclaration != nullptr) m_pDeclaration->Release();
}

void CPlacedTufts::Begin() { m_Slots.clear(); }

void CPlacedTufts::AddSlot(int slot, const D3DXVECTOR4* local, int count, const D3DXVECTOR3& centre) {
  if (count <= 0 || slot < 0 || (slot + 1) * m_nQuarter > m_nCopies) return;
  m_Slots.push_back({slot, local, std::min(count, m_nQuarter), centre});
}

void CPlacedTufts::SRange::Add(int copy) {
  if (first >= end) {
    first = copy;
    end = copy + 1;
    return;
  }
  first = std::min(first, copy);
  end = std::max(end, copy + 1);
}

void CPlacedTufts::Update(const std::vector<SRun>& runs, SRange& places, SRange& fades) {
  std::size_t next = 0;  // the first slot not yet passed
  for (const SRun& run : runs) {
    for (int c = run.first; c < run.end;) {
      const int slot = c / m_nQuarter;
      while (next < m_Slots.size() && m_Slots[next].slot < slot) ++next;
      const SSlot* drawn = next < m_Slots.size() && m_Slots[next].slot == slot ? &m_Slots[next] : nullptr;
      const int slotEnd = std::min(run.end, (slot + 1) * m_nQuarter);
      for (; c < slotEnd; ++c) {
        SWritten& written = m_Written[static_cast<std::size_t>(c)];
        const int j = c - slot * m_nQuarter;
        if (drawn == nullptr || j >= drawn->count) {
          // Not drawn: its place does not matter.
          if (BitsDiffer(written.fade, kNotDrawn)) {
            written.fade = kNotDrawn;
            fades.Add(c);
          }
          continue;
        }
        const D3DXVECTOR4& place = drawn->local[j];
        if (BitsDiffer(written.x, place.x) || BitsDiffer(written.y, place.y) || BitsDiffer(written.z, place.z) ||
            BitsDiffer(written.centreX, drawn->centre.x) || BitsDiffer(written.centreZ, drawn->centre.z)) {
          written.x = place.x;
          written.y = place.y;
          written.z = place.z;
          written.centreX = drawn->centre.x;
          written.centreZ = drawn->centre.z;
          places.Add(c);
        }
        if (BitsDiffer(written.fade, place.w)) {
          written.fade = place.w;
          fades.Add(c);
        }
      }
    }
  }
}

void CPlacedTufts::WritePlaces(const SRange& range) {
  if (range.first >= range.end) return;
  const auto perCopy = static_cast<UINT>(m_nVerts) * kPositionStride;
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
          v = std::fill_n(v, m_nVerts, m_Written[static_cast<std::size_t>(c)].fade);
        }
      },
      static_cast<UINT>(range.first) * perCopy, static_cast<UINT>(range.end - range.first) * perCopy);
  m_nWrittenFades += range.end - range.first;
}

int CPlacedTufts::Draw() {
  if (m_Slots.empty() || m_pPositions == nullptr || m_pSurface == nullptr || m_pFades == nullptr ||
      m_pIndices == nullptr)
    return 0;
  // Runs of drawn slots; a gap of up to one quarter of undrawn tufts is cheaper to drop in
  // the shader than a draw of its own.
  std::vector<SRun>& runs = m_Runs;  // kept: a steady frame allocates nothing
  runs.clear();
  for (const SSlot& slot : m_Slots) {
    const int first = slot.slot * m_nQuarter, end = first + slot.count;
    if (!runs.empty() && first - runs.back().end <= m_nQuarter)
      runs.back().end = end;
    else
      runs.push_back({first, end});
  }
  SRange places, fades;
  Update(runs, places, fades);
  WritePlaces(places);
  WriteFades(fades);
  m_pDevice->SetVertexDeclaration(m_pDeclaration);
  m_pDevice->SetStreamSource(0, m_pPositions, 0, kPositionStride);
  m_pDevice->SetStreamSource(1, m_pSurface, 0, kSurfaceStride);
  m_pDevice->SetStreamSource(2, m_pFades, 0, kFadeStride);
  m_pDevice->SetIndices(m_pIndices);
  for (const SRun& run : runs) {
    const auto copies = static_cast<UINT>(run.end - run.first);
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(run.first * m_nVerts),
                                    copies * static_cast<UINT>(m_nVerts), static_cast<UINT>(run.first * m_nTris * 3),
                                    copies * static_cast<UINT>(m_nTris));
  }
  m_pDevice->SetStreamSource(1, nullptr, 0, 0);
  m_pDevice->SetStreamSource(2, nullptr, 0, 0);
  return static_cast<int>(runs.size());
}
