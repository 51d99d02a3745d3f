/*
 * Spreads tufts of grass over blocks of ground around a reference point and draws them by
 * instancing. The constructor loads the tuft variants, merges them into shared buffers and lays
 * out a local grid, each step using sizes set by the one before. BuildBatch then places a batch on
 * the ground, sorts the tufts with grass to the front of each quarter and fades them by distance;
 * batch 0 goes first, because it moves the centre for the others. Draw and DrawPlaced send only
 * the leading part of each quarter that the fading found worth drawing.
 */
#include "terrain/InctancedGrass/GrassObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/FileSystem.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/RandBetween.h"
#include "core/Singleton.h"
#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/Texture.h"
#include "terrain/GrassMap.h"
#include "terrain/MapHeight.h"
#include "terrain/TerrainHost.h"

namespace {

// The vertex layout: POSITION FLOAT4 (w = copy index), NORMAL FLOAT3, TEXCOORD0 FLOAT2.
const D3DVERTEXELEMENT9 kGrassTuftElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// SetLights computes positions in this list from the light's number, so the order is fixed: three
// names for light 0, then a direction and a colour for each of the other two.
const char* const kGrassLightNames[7] = {"VDIR", "VAMBIENT", "VDIFFUSE", "VDIR1", "VDIFFUSE1", "VDIR2", "VDIFFUSE2"};

// A model's static vertex: position, normal, texture coordinates.
struct SGrassModelVertex {
  float x, y, z, nx, ny, nz, u, v;
};
// LoadVariants copies raw mesh bytes into this struct, so its size must equal the stride of the
// stored vertices.
static_assert(sizeof(SGrassModelVertex) == 32);

// Whether the file system holds the file, without the missing-file notice.
bool GrassTuftFileExists(const std::string& name) {
  CFileSystem* files = CSingleton<CFileSystem>::m_instance;
  return files != nullptr && files->Exists(name);
}

// trunc(value) as an int, bounded so that far-away points cannot overflow.
int GrassTruncate(float value) {
  // Only NaN differs from itself; converting it to int would be undefined. The bounds below fit a
  // 32-bit int.
  if (!(value == value)) return 0;
  return static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f));
}

D3DXVECTOR4 GrassColour(const D3DCOLORVALUE& c) { return D3DXVECTOR4(c.r, c.g, c.b, c.a); }

}  // namespace

// The fade distance is kept squared because FadeBatch compares squared distances. The batch count
// is clamped, as it later limits the index into m_Batches.
GrassObject::GrassObject(IDirect3DDevice9* device, const char* textureName, const char* tuftName,
                         const std::string& effectName, int batchCount, int countX, int countZ, int fadeDistance,
                         bool follow)
    : EffectFactory(device),
      m_nCountX(countX),
      m_nCountZ(countZ),
      m_nBatchCount(std::clamp(batchCount, 0, MAX_BATCHES)),
      m_bFollow(follow),
      m_fMaxDistSq(static_cast<float>(fadeDistance) * static_cast<float>(fadeDistance)) {
  const std::string tuft = tuftName != nullptr ? tuftName : "";
  if (countX <= 0 || countZ <= 0 || countX * countZ > MAX_QUARTER_TUFTS)
    THROW_GAME_EXCEPTION("GrassObject: the grid of " + tuft + " must hold 1 to " + std::to_string(MAX_QUARTER_TUFTS) +
                         " tufts a quarter");
  m_nQuarter = countX * countZ;
  LoadEffect(effectName.c_str());
  BindTexture(textureName, "g_txScene");
  for (SBatch& batch : m_Batches) {
    batch.local.assign(static_cast<std::size_t>(QUARTERS * m_nQuarter), D3DXVECTOR4(0, 0, 0, 0));
    batch.world.assign(batch.local.size(), D3DXVECTOR3(0, 0, 0));
    D3DXMatrixIdentity(&batch.matrix);
  }
  std::vector<std::vector<SVertex>> vertices;
  std::vector<std::vector<std::uint32_t>> indices;
  LoadVariants(tuft, vertices, indices);
  BuildGeometry(device, tuft, vertices, indices);
  // The destructor does not run when a constructor throws, so the raw geometry pointer has to be
  // deleted by hand from here on.
  try {
    BuildGrid();
    m_pMapHeight = CSingleton<CMapHeight>::Instance();
    m_pFrustum = CSingleton<CFrustum>::Instance();
    m_pGrassMap = CSingleton<CGrassMap>::Instance();
    ReadExtent(tuft);
    for (std::size_t i = 0; i < m_hLights.size(); ++i)
      m_hLights[i] = GetD3DEffect()->GetParameterByName(nullptr, kGrassLightNames[i]);
    m_hFadedOut = GetD3DEffect()->GetParameterByName(nullptr, "FADED_OUT");
    // This follows the lookup of the handle, since without it the limit would not reach the
    // shader.
    SetSkipFadedOut(true);
  } catch (...) {
    delete m_pGeometry;
    m_pGeometry = nullptr;
    throw;
  }
}

GrassObject::~GrassObject() noexcept(false) {
  m_pPlaced.reset();
  delete m_pGeometry;
}

// Loads the variants numbered from 0 up to the first missing file: with 0, 1 and 3 present, only 0
// and 1 are used. All must have the vertex and triangle counts of variant 0, because the shared
// buffers find a copy by multiplying its position with these counts.
void GrassObject::LoadVariants(const std::string& tuftName, std::vector<std::vector<SVertex>>& vertices,
                               std::vector<std::vector<std::uint32_t>>& indices) {
  CMO3DManager* models = CSingleton<CMO3DManager>::Instance();
  for (int i = 0; i < MAX_VARIANTS; ++i) {
    const std::string name = tuftName + std::to_string(i);
    if (!GrassTuftFileExists(name + ".gdl")) break;
    CGdlModel* model = models->Get(name, TUFT_LOAD_FLAGS);
    if (model == nullptr) break;
    const ST_BASE_MESH* mesh = !model->m_Nodes.empty() ? model->m_Nodes[0]->m_pMesh.get() : nullptr;
    const std::size_t kept = mesh != nullptr ? mesh->m_Vertices.size() / sizeof(SGrassModelVertex) : 0;
    // The mesh must hold as many whole vertices as it claims and three indices for each triangle,
    // so that the copying below stays inside both arrays.
    const bool usable = mesh != nullptr && !mesh->m_IndexBuffers.empty() && mesh->m_nVertexCount > 0 &&
                        kept >= mesh->m_nVertexCount && mesh->m_IndexBuffers[0].m_nTriangleCount > 0 &&
                        mesh->m_IndexBuffers[0].m_Indices.size() >= 3u * mesh->m_IndexBuffers[0].m_nTriangleCount;
    if (!usable) {
      // Each model obtained from Get is given back once: here before the throw, otherwise after
      // its data has been copied.
      models->Release(name);
      THROW_GAME_EXCEPTION("GrassObject: the tuft " + name + " has no static mesh to draw");
    }
    const int verts = static_cast<int>(mesh->m_nVertexCount);
    const int tris = static_cast<int>(mesh->m_IndexBuffers[0].m_nTriangleCount);
    if (i > 0 && (verts != m_nVertsPerTuft || tris != m_nTrisPerTuft)) {
      models->Release(name);
      THROW_GAME_EXCEPTION("GrassObject: the tuft " + name + " has " + std::to_string(verts) + " vertices and " +
                           std::to_string(tris) + " triangles, unlike " + tuftName + "0 (" +
                           std::to_string(m_nVertsPerTuft) + " and " + std::to_string(m_nTrisPerTuft) + ")");
    }
    m_nVertsPerTuft = verts;
    m_nTrisPerTuft = tris;
    // Each variant overwrites this value, so the last one loaded decides the spacing of the grid.
    m_fTuftSize = model->m_vBoxCorners[2].x - model->m_vBoxCorners[0].x;
    std::vector<SVertex>& copy = vertices.emplace_back();
    for (int k = 0; k < verts; ++k) {
      SGrassModelVertex in{};
      std::memcpy(&in, mesh->m_Vertices.data() + static_cast<std::size_t>(k) * sizeof in, sizeof in);
      // The 0 after the position is the copy index, which BuildGeometry fills in.
      copy.push_back({in.x * TUFT_SCALE, in.y * TUFT_SCALE, in.z * TUFT_SCALE, 0.0f, in.nx, in.ny, in.nz, in.u, in.v});
    }
    const std::vector<std::uint16_t>& from = mesh->m_IndexBuffers[0].m_Indices;
    indices.emplace_back(from.begin(), from.begin() + 3 * tris);
    models->Release(name);
    ++m_nVariants;
  }
  if (m_nVariants == 0) THROW_GAME_EXCEPTION("GrassObject: no variant of the tuft " + tuftName + " (" + tuftName + "0.gdl)");
  BoundVariants(vertices);
  m_fSpacing = 2.0f * m_fTuftSize;
  // With 11 tufts across and down and a tuft size of 1.25 the spacing is 2.5, the width 10 * 2.5 *
  // 2.1 = 52.5, cut to 52, and the depth 10 * 2.5 * 1.95 = 48.75, cut to 48. Whole numbers keep
  // the block arithmetic in BlockOf and BuildBatch in step.
  m_nBlockW = GrassTruncate(static_cast<float>(m_nCountX - 1) * m_fSpacing * 2.1f);
  m_nBlockD = GrassTruncate(static_cast<float>(m_nCountZ - 1) * m_fSpacing * 1.95f);
  // Blocks without size would put every point into one block of no extent.
  if (m_nBlockW <= 0 || m_nBlockD <= 0)
    THROW_GAME_EXCEPTION("GrassObject: the tuft " + tuftName + " is too small for blocks of its grid");
}

// Finds one sphere that encloses every variant, for OutOfView. Its centre lies on the tuft's
// vertical axis, halfway between the lowest and highest vertex. If the heights run from 0 to 2 and
// the farthest vertex is (1, 2, 0), the middle is 1 and the radius 1.01 * 1.414 + 0.01, about
// 1.44. The vertices must already be scaled.
void GrassObject::BoundVariants(const std::vector<std::vector<SVertex>>& vertices) {
  float low = std::numeric_limits<float>::max(), high = -low;
  for (const std::vector<SVertex>& variant : vertices) {
    for (const SVertex& v : variant) {
      low = std::min(low, v.y);
      high = std::max(high, v.y);
    }
  }
  m_fTuftMiddle = 0.5f * (low + high);
  float radiusSq = 0.0f;
  for (const std::vector<SVertex>& variant : vertices) {
    for (const SVertex& v : variant) {
      const float dy = v.y - m_fTuftMiddle;
      radiusSq = std::max(radiusSq, v.x * v.x + dy * dy + v.z * v.z);
    }
  }
  // A margin over the rounding of the planes and of the shader's transform.
  m_fTuftRadius = 1.01f * std::sqrt(radiusSq) + 0.01f;
}

// Joins all copies into one vertex and one index buffer, each copy with a randomly drawn variant.
// Because the copies lie one after another with equal counts, drawing d tufts means drawing the
// first d copies.
void GrassObject::BuildGeometry(IDirect3DDevice9* device, const std::string& tuftName,
                                const std::vector<std::vector<SVertex>>& vertices,
                                const std::vector<std::vector<std::uint32_t>>& indices) {
  const int copies = QUARTERS * m_nQuarter;
  // The draws index copies 0 .. Q - 1 only; past 16 bits the indices are 32-bit.
  const std::uint64_t highest = static_cast<std::uint64_t>(m_nQuarter) * static_cast<std::uint64_t>(m_nVertsPerTuft);
  if (highest > std::numeric_limits<std::uint32_t>::max())
    THROW_GAME_EXCEPTION("GrassObject: the tuft " + tuftName + " has too many vertices");
  // The largest index is highest - 1: 600 tufts of 100 vertices end at 59999 and fit 16 bits, 700
  // end at 69999 and do not.
  m_bWideIndices = highest - 1 > 0xFFFF;
  std::vector<int> copyVariants;
  std::vector<SVertex> allVertices;
  allVertices.reserve(static_cast<std::size_t>(copies) * static_cast<std::size_t>(m_nVertsPerTuft));
  std::vector<std::uint32_t> allIndices;
  allIndices.reserve(static_cast<std::size_t>(copies) * 3u * static_cast<std::size_t>(m_nTrisPerTuft));
  // j starts again at 0 with each quarter. With 100 tufts a quarter, copy 205 gets index 5, and at
  // 30 vertices a tuft its indices are shifted by 150.
  for (int k = 0, j = 0; k < copies; ++k, j = (j + 1) % m_nQuarter) {
    const int v = std::clamp(static_cast<int>(RandBetween(0.0f, static_cast<float>(m_nVariants - 1))), 0,
                             m_nVariants - 1);
    // Only the copies that the draws can reach are noted, to be handed to CPlacedTufts below.
    if (k < m_nQuarter) copyVariants.push_back(v);
    for (SVertex vertex : vertices[static_cast<std::size_t>(v)]) {
      vertex.index = static_cast<float>(j);
      allVertices.push_back(vertex);
    }
    const auto base = static_cast<std::uint32_t>(j) * static_cast<std::uint32_t>(m_nVertsPerTuft);
    for (std::uint32_t index : indices[static_cast<std::size_t>(v)]) allIndices.push_back(index + base);
  }
  const auto vertexBytes = static_cast<int>(allVertices.size() * sizeof(SVertex));
  if (m_bWideIndices) {
    m_pGeometry = new InstancedGeometry(device, copies, kGrassTuftElements, 4, allVertices.data(), vertexBytes,
                                        allIndices.data(), static_cast<int>(allIndices.size() * 4), D3DFMT_INDEX32);
  } else {
    const std::vector<std::uint16_t> narrow(allIndices.begin(), allIndices.end());
    m_pGeometry = new InstancedGeometry(device, copies, kGrassTuftElements, 4, allVertices.data(), vertexBytes,
                                        narrow.data(), static_cast<int>(narrow.size() * 2), D3DFMT_INDEX16);
  }
  std::vector<std::vector<CPlacedTufts::SVariantVertex>> placed;
  for (const std::vector<SVertex>& variant : vertices) {
    std::vector<CPlacedTufts::SVariantVertex>& out = placed.emplace_back();
    for (const SVertex& v : variant) out.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v});
  }
  // There is one slot for each quarter of each batch; DrawPlaced numbers them as b * QUARTERS + q.
  m_pPlaced = std::make_unique<CPlacedTufts>(device, m_nBatchCount * QUARTERS, m_nQuarter, placed, indices, copyVariants);
}

void GrassObject::BuildGrid() {
  // Quarters spread from the block centre into the four directions; a row holds countX + 1
  // positions, so the last row of a quarter may be partial.
  static constexpr float kSigns[QUARTERS][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  std::vector<D3DXVECTOR4>& grid = m_Batches[0].local;
  for (int q = 0; q < QUARTERS; ++q) {
    int c = 0, r = 0;
    for (int i = 0; i < m_nQuarter; ++i) {
      // c runs from 0 to countX inclusive. With countX = 4 and countZ = 3 the 12 tufts of a
      // quarter fill rows of 5, 5 and 2.
      if (c > m_nCountX) {
        ++r;
        c = 0;
      }
      grid[static_cast<std::size_t>(q * m_nQuarter + i)] =
          D3DXVECTOR4(kSigns[q][0] * static_cast<float>(c) * m_fSpacing, 0.0f,
                      kSigns[q][1] * static_cast<float>(r) * m_fSpacing, 0.0f);
      ++c;
    }
  }
  // Every batch needs its own copy of the grid, because Place reorders it and writes heights into
  // it.
  for (int b = 1; b < MAX_BATCHES; ++b) m_Batches[b].local = grid;
}

// Without an extent everything becomes 0. BlockOf still works then, as it divides only by the
// block sizes, which LoadVariants has made sure are positive.
void GrassObject::ReadExtent(const std::string& tuftName) {
  (void)tuftName;
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  if (!m_pMapHeight->GetExtent(minX, maxX, minZ, maxZ)) minX = maxX = minZ = maxZ = 0.0f;
  m_fMinX = minX;
  m_fMaxZ = maxZ;
  m_fWidth = maxX - minX;
  m_fDepth = maxZ - minZ;
  // Only whole blocks count: a width of 1000 with blocks of 52 gives 19.
  m_nBlocksAcross = GrassTruncate(m_fWidth) / m_nBlockW;
  m_nBlocksDown = GrassTruncate(m_fDepth) / m_nBlockD;
}

// Gives the point the grass is centred on: the camera's target in battle, the hero's position
// otherwise. On false there is no such point, and BuildBatch hides the batch.
bool GrassObject::ReferencePoint(D3DXVECTOR3& out) {
  const ITerrainHost& host = CHostSlot<ITerrainHost>::Get();
  if (host.IsInBattle()) {
    CCamera* camera = CSingleton<CCamera>::m_instance;
    if (camera == nullptr) return false;
    out = *camera->GetTarget();
    return true;
  }
  return host.GetHeroPosition(out);
}

// Columns count up from the lowest x and rows down from the highest z. With m_fMaxZ = 500 and a
// block depth of 48, z = 400 lies 100 below the edge and falls into row 2.
GrassObject::SBlock GrassObject::BlockOf(const D3DXVECTOR3& point) const {
  return {GrassTruncate((point.x - m_fMinX) / static_cast<float>(m_nBlockW)),
          GrassTruncate((m_fMaxZ - point.z) / static_cast<float>(m_nBlockD))};
}

// Batch 0 takes the block of the reference point and the others its eight neighbours. All are
// marked dirty, including those whose block was covered before, since a batch's placement is tied
// to its own number.
void GrassObject::MoveCentre(const SBlock& c) {
  static constexpr int kOffsets[MAX_BATCHES][2] = {{0, 0},  {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                   {1, 0},  {-1, 1},  {0, 1},  {1, 1}};
  m_Centre = c;
  m_bHasCentre = true;
  for (int b = 0; b < MAX_BATCHES; ++b) {
    m_Batches[b].block = {c.x + kOffsets[b][0], c.z + kOffsets[b][1]};
    m_Batches[b].dirty = true;
  }
  m_bChanged = true;
}

// Gives each tuft its ground height and finds out whether grass grows there. It reads
// batch.centre, so BuildBatch has to set that first.
void GrassObject::Place(SBatch& batch) {
  ++m_nPlacements;
  for (int q = 0; q < QUARTERS; ++q) {
    const auto first = batch.local.begin() + q * m_nQuarter;
    int count = 0;
    for (auto it = first; it != first + m_nQuarter; ++it) {
      const float x = it->x + batch.centre.x, z = it->z + batch.centre.z;
      it->y = m_pMapHeight->GetHeight(x, z);
      const bool grass = m_pGrassMap->IsGrassAt(x, z);
      // Until FadeBatch overwrites it, w is only the sort key: 0 with grass, 1 without.
      it->w = grass ? 0.0f : 1.0f;
      count += grass ? 1 : 0;
    }
    // Whole vectors move, so each height stays with its position. Keys of 1, 0, 1, 0 bring the
    // second and fourth tuft to the front, with a count of 2; being stable, the sort leaves them
    // in grid order.
    std::stable_sort(first, first + m_nQuarter,
                     [](const D3DXVECTOR4& a, const D3DXVECTOR4& b) { return a.w < b.w; });
    batch.counts[static_cast<std::size_t>(q)] = count;
  }
  batch.dirty = false;
}

// Falls with the squared distance and drops further at a quarter, a third and half of maxSq. With
// maxSq = 10000 and nearSq = 0, dSq = 2400 gives 0.76, 2600 gives 0.74 - 0.1 = 0.64, 4000 gives
// 0.4 and 6000 gives 0. The result can be negative, which counts as faded out. The first test also
// keeps a fade distance of 0 from dividing by zero.
float GrassObject::Fade(float dSq, float nearSq, float maxSq) {
  if (!(maxSq > 0.0f)) return 0.0f;
  const float base = 1.0f - (nearSq + dSq) / maxSq;
  if (dSq < std::trunc(maxSq / 4.0f)) return base;
  if (dSq < std::trunc(maxSq / 3.0f)) return base - 0.1f;
  if (dSq < std::trunc(maxSq / 2.0f)) return base - 0.2f;
  return base - 0.4f;
}

// The planes stay until the next call, so this belongs before BuildBatch whenever the view has
// changed. Before the first call no tuft is dropped for being out of view.
void GrassObject::SetViewProjection(const D3DXMATRIX& viewProjection) {
  CFrustum::BuildPlanes(viewProjection, m_ViewPlanes);
  m_bViewKnown = true;
}

// The planes face into the view, so a tuft is out once its whole sphere lies behind one of them. A
// sphere near a corner may pass although it is not visible, which costs a tuft drawn but never
// loses one.
bool GrassObject::OutOfView(const D3DXVECTOR3& foot) const {
  const D3DXVECTOR3 middle(foot.x, foot.y + m_fTuftMiddle, foot.z);
  for (const D3DXPLANE& plane : m_ViewPlanes) {
    if (D3DXPlaneDotCoord(&plane, &middle) <= -m_fTuftRadius) return true;
  }
  return false;
}

// Writes the fade of each tuft with grass into w and finds how far each quarter has to be drawn.
// The world positions must be in the same order as the local ones, so BuildBatch refreshes them
// after placing.
void GrassObject::FadeBatch(SBatch& batch, const D3DXVECTOR3& eye) {
  const bool cull = m_bSkipFadedOut && m_bViewKnown;
  for (int q = 0; q < QUARTERS; ++q) {
    int seen = 0;
    for (int i = 0; i < batch.counts[static_cast<std::size_t>(q)]; ++i) {
      const std::size_t k = static_cast<std::size_t>(q * m_nQuarter + i);
      D3DXVECTOR4& local = batch.local[k];
      const D3DXVECTOR3 d = batch.world[k] - eye;
      const float dSq = d.x * d.x + d.y * d.y + d.z * d.z;
      // This value can only shrink from what BuildBatch set, so a start of 0 stays 0. Each tuft is
      // faded with the minimum reached up to it.
      m_fNearDistSq = std::min(m_fNearDistSq, dSq);
      local.w = Fade(dSq, m_fNearDistSq, m_fMaxDistSq);
      // A tuft out of view shows no pixel: it is dropped as a faded-out one is.
      if (cull && local.w >= FADED_OUT && OutOfView(batch.world[k])) local.w = 0.0f;
      // seen is an end position, not a number of visible tufts: if those at 0, 1 and 4 pass, it is
      // 5, and the two between are sent too and left to the shader to drop.
      if (local.w >= FADED_OUT) seen = i + 1;
    }
    batch.seen[static_cast<std::size_t>(q)] = seen;
  }
}

// The flag and the shader's limit have to change together: with the flag off the draws send every
// tuft with grass, whatever its fade.
void GrassObject::SetSkipFadedOut(bool skip) {
  m_bSkipFadedOut = skip;
  // The shader drops tufts faded below this; the lowest float drops none.
  if (GetD3DEffect() != nullptr && m_hFadedOut != nullptr)
    GetD3DEffect()->SetFloat(m_hFadedOut, skip ? FADED_OUT : -std::numeric_limits<float>::max());
}

// Prepares one batch for drawing: finds its centre, places it if needed, then tests its visibility
// and fades it. The order matters, as each step reads what the one before wrote.
void GrassObject::BuildBatch(int b, bool nearFade) {
  if (b < 0 || b >= m_nBatchCount) return;
  SBatch& batch = m_Batches[static_cast<std::size_t>(b)];
  D3DXVECTOR3 reference;
  if (!ReferencePoint(reference)) {
    batch.visible = false;
    return;
  }
  CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXVECTOR3 eye = camera->m_vPosition;
  const float nearGap = 50.0f - camera->m_fDistance;
  // This is the square of twice the gap: a camera distance of 30 leaves a gap of 20 and gives 4 *
  // 400 = 1600.
  m_fNearDistSq = nearFade ? 4.0f * nearGap * nearGap : 0.0f;

  const SBlock block = BlockOf(reference);
  // When batch 0 comes round again in the same block, the placing that followed the last move
  // ends. The other batches must therefore be built before that, or they keep their old placement
  // until the next move.
  if (b == 0 && m_bHasCentre && block == m_Centre) m_bChanged = false;
  if (!m_bFollow && b == 0 && (!m_bHasCentre || !(block == m_Centre))) MoveCentre(block);

  if (m_bFollow) {
    batch.centre = D3DXVECTOR3(reference.x, 0.0f, reference.z);
  } else {
    // The centre is the middle of the block: with m_fMinX = -500, a width of 52 and block 3, x is
    // 156 - 500 + 26 = -318.
    batch.centre = D3DXVECTOR3(static_cast<float>(batch.block.x * m_nBlockW) + m_fMinX + static_cast<float>(m_nBlockW / 2),
                               0.0f,
                               m_fMaxZ - static_cast<float>(batch.block.z * m_nBlockD) - static_cast<float>(m_nBlockD / 2));
  }
  D3DXMatrixTranslation(&batch.matrix, batch.centre.x, 0.0f, batch.centre.z);
  if (m_bChanged && batch.dirty) Place(batch);
  // World positions after the placement, so that they follow its order.
  for (std::size_t k = 0; k < batch.local.size(); ++k) {
    const D3DXVECTOR4& p = batch.local[k];
    batch.world[k] = D3DXVECTOR3(p.x + batch.centre.x, p.y, p.z + batch.centre.z);
  }
  // Only the drawing methods look at this flag; the fading runs either way, so the seen counts fit
  // the current positions.
  batch.visible = m_pFrustum->IsSphereVisible(batch.centre.x, m_pMapHeight->GetHeight(batch.centre.x, batch.centre.z),
                                              batch.centre.z, static_cast<float>(m_nBlockW / 2));
  FadeBatch(batch, eye);
}

void GrassObject::SetLights() {
  ID3DXEffect* effect = GetD3DEffect();
  IDirect3DDevice9* device = GetDevice();
  if (effect == nullptr || device == nullptr) return;
  for (DWORD i = 0; i < 3; ++i) {
    D3DLIGHT9 light{};
    // A failed query yields a zeroed light, so the shader gets black and no values left from an
    // earlier light.
    if (FAILED(device->GetLight(i, &light))) light = D3DLIGHT9{};
    const D3DXVECTOR4 direction(light.Direction.x, light.Direction.y, light.Direction.z, 0.0f);
    if (i == 0) {
      effect->SetVector(m_hLights[0], &direction);
      const D3DXVECTOR4 ambient = GrassColour(light.Ambient);
      effect->SetVector(m_hLights[1], &ambient);
      const D3DXVECTOR4 diffuse = GrassColour(light.Diffuse);
      effect->SetVector(m_hLights[2], &diffuse);
    } else {
      // Light i has its direction at 1 + 2i and its colour at 2 + 2i, so light 2 uses entries 5
      // and 6.
      effect->SetVector(m_hLights[1 + 2 * i], &direction);
      const D3DXVECTOR4 diffuse = GrassColour(light.Diffuse);
      effect->SetVector(m_hLights[2 + 2 * i], &diffuse);
    }
  }
}

// Draws one batch, one call for each quarter that has something to show. A batch number out of
// range or a hidden batch is no error and returns D3D_OK.
HRESULT GrassObject::Draw(const char* technique, float ignored, int b) {
  (void)ignored;
  if (b < 0 || b >= m_nBatchCount) return D3D_OK;
  SBatch& batch = m_Batches[static_cast<std::size_t>(b)];
  ID3DXEffect* effect = GetD3DEffect();
  IDirect3DDevice9* device = GetDevice();
  if (!batch.visible || effect == nullptr || m_pGeometry == nullptr) return D3D_OK;
  const HRESULT set = effect->SetTechnique(technique);
  if (FAILED(set)) return set;
  DrawPasses([&] {
    for (int q = 0; q < QUARTERS; ++q) {
      const int d = (m_bSkipFadedOut ? batch.seen : batch.counts)[static_cast<std::size_t>(q)];
      if (d <= 0) continue;
      m_pGeometry->SetSource(d);
      // The copy index in the vertices picks an entry of this array, so the array has to start at
      // the quarter's first tuft. As it changes inside an open pass, CommitChanges must follow
      // before the draw call.
      effect->SetVectorArray(GetInstanceArrayHandle(), &batch.local[static_cast<std::size_t>(q * m_nQuarter)],
                             static_cast<UINT>(d));
      effect->CommitChanges();
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(d * m_nVertsPerTuft), 0,
                                   static_cast<UINT>(d * m_nTrisPerTuft));
    }
  });
  m_pGeometry->ResetSource();
  return D3D_OK;
}

// Runs drawInPass once for every pass that begins, with the alpha reference at 0, and puts the old
// reference back even when the effect does not begin. Callers must have checked that there is an
// effect and have set the technique.
template <class DrawInPass>
void GrassObject::DrawPasses(DrawInPass drawInPass) {
  ID3DXEffect* effect = GetD3DEffect();
  IDirect3DDevice9* device = GetDevice();
  DWORD alphaRef = 0;
  device->GetRenderState(D3DRS_ALPHAREF, &alphaRef);
  device->SetRenderState(D3DRS_ALPHAREF, 0);
  UINT passes = 0;
  if (SUCCEEDED(effect->Begin(&passes, 0))) {
    CTexture* texture = GetBoundTexture();
    for (UINT pass = 0; pass < passes; ++pass) {
      if (FAILED(effect->BeginPass(pass))) continue;
      // The texture is set inside the pass, so it reaches the device only through the
      // CommitChanges that drawInPass has to call.
      effect->SetTexture("g_txScene", texture != nullptr ? texture->GetD3DTexture() : nullptr);
      drawInPass();
      effect->EndPass();
    }
    effect->End();
  }
  device->SetRenderState(D3DRS_ALPHAREF, alphaRef);
}

// Gathers the leading tufts of all visible batches first and then draws them together in each
// pass. Positions are handed over relative to the block, with the batch's centre beside them.
HRESULT GrassObject::DrawPlaced(const char* technique) {
  m_nPlacedDraws = 0;
  ID3DXEffect* effect = GetD3DEffect();
  if (effect == nullptr || m_pPlaced == nullptr) return D3D_OK;
  const HRESULT set = effect->SetTechnique(technique);
  if (FAILED(set)) return set;
  // Without skipping, the limit is the lowest float, the same value SetSkipFadedOut gives the
  // shader, so no fade falls below it.
  m_pPlaced->Begin(m_bSkipFadedOut ? FADED_OUT : -std::numeric_limits<float>::max());
  for (int b = 0; b < m_nBatchCount; ++b) {
    const SBatch& batch = m_Batches[static_cast<std::size_t>(b)];
    if (!batch.visible) continue;
    for (int q = 0; q < QUARTERS; ++q) {
      const int d = (m_bSkipFadedOut ? batch.seen : batch.counts)[static_cast<std::size_t>(q)];
      m_pPlaced->AddSlot(b * QUARTERS + q, &batch.local[static_cast<std::size_t>(q * m_nQuarter)], d, batch.centre);
    }
  }
  DrawPasses([&] {
    effect->CommitChanges();
    // The draws add up over the passes; the reset at the top leaves 0 when the method returns
    // early.
    m_nPlacedDraws += m_pPlaced->Draw();
  });
  return D3D_OK;
}
