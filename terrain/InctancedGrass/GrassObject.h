#pragma once
// One layer of grass tufts around the hero: a 3 x 3 set of square blocks centred on the
// block holding the hero (or the camera target during a battle on the world map). Each
// block holds a fixed grid of tuft positions in four quarters; when the centre block
// changes, the nine blocks are placed anew: every position takes the ground height and is
// kept only where the grass map has grass (kept positions first in their quarter). Every
// frame each kept tuft fades by its distance to the eye. The tuft variants ("<tuft><i>.gdl")
// are baked into one geometry, one copy per grid position, placed by the shader from the
// effect array "BOXINSTANCEARRAY_POSITION"; a draw covers one quarter of a block.
// A tuft faded so far that none of its pixels can pass the alpha test is not drawn, nor is
// a tuft wholly outside the view of the frame's camera (SetViewProjection): a quarter's draw
// ends at its last tuft still seen, and the shader drops the others before it (under the
// battle's low camera, the far half of the field is faded out; under the world map's camera
// behind the hero, half the tufts around him are behind the eye).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"
#include "render/Frustum.h"
#include "terrain/InctancedGrass/EffectFactory.h"
#include "terrain/InctancedGrass/InstancedGeometry.h"
#include "terrain/InctancedGrass/PlacedTufts.h"

class CGrassMap;
class CMapHeight;

class GrassObject : public EffectFactory {
 public:
  static constexpr int QUARTERS = 4;
  static constexpr int MAX_BATCHES = 9;
  // The length of the shader's position array: a quarter holds at most this many tufts.
  static constexpr int MAX_QUARTER_TUFTS = 210;
  static constexpr int MAX_VARIANTS = 50;
  // The tuft models' load flags: kept geometry, no textures (the layer binds its own).
  static constexpr int TUFT_LOAD_FLAGS = 6;
  // Tuft models are enlarged this much on every axis.
  static constexpr float TUFT_SCALE = 4.0f;
  // Below this fade no pixel of a tuft is seen: its alpha (the texel's times the fade)
  // stays under half a step of 255, which the alpha test (alpha above 0) refuses.
  static constexpr float FADED_OUT = 1.0f / 512.0f;

  // The geometry vertex: position with the copy's index in w, normal, texture coordinates.
  struct SVertex {
    float x, y, z, index;
    float nx, ny, nz;
    float u, v;
  };
  static_assert(sizeof(SVertex) == 36);

  // Loads the effect and binds textureName to "g_txScene"; loads the variants tuftName +
  // "0", "1", ... while their ".gdl" files exist. No variant, variants of unequal vertex or
  // triangle counts, a tuft without size, or a quarter larger than the shader's array
  // throw a CGameException naming the tuft. The continent's extent comes from the height
  // map. batchCount is at most 9.
  GrassObject(IDirect3DDevice9* device, const char* textureName, const char* tuftName, const std::string& effectName,
              int batchCount, int countX, int countZ, int fadeDistance, bool follow);
  ~GrassObject() noexcept(false) override;

  // The view the next batches are drawn with: tufts wholly outside it are left out.
  void SetViewProjection(const D3DXMATRIX& viewProjection);
  // Places (on a change of the centre block, decided by batch 0) and fades the tufts of
  // batch b; with nearFade the fade starts from 4 (50 - camera distance)^2. Without a hero
  // (or a camera target in battle) nothing is placed and no batch is drawn.
  void BuildBatch(int batch, bool nearFade);
  // Lights 0 to 2 of the device into "VDIR", "VAMBIENT", "VDIFFUSE", "VDIR1", ... .
  void SetLights();
  // Draws batch b's quarters that hold tufts; the result of setting the technique or D3D_OK.
  HRESULT Draw(const char* technique, float ignored, int batch);
  // Draws every visible batch's quarters, in batch and quarter order, with the picture Draw
  // gives for b = 0, 1, ... (the same tufts, fades and order) in one draw of a technique
  // that reads placed vertices (CPlacedTufts); the result of setting the technique (an
  // effect without it draws nothing) or D3D_OK. The batches are built and the matrices and
  // lights set first, as for Draw.
  HRESULT DrawPlaced(const char* technique);
  // The draws the last DrawPlaced made.
  int GetPlacedDrawCount() const { return m_nPlacedDraws; }
  // The placed tufts DrawPlaced draws (null when the layer could not build them).
  const CPlacedTufts* GetPlacedTufts() const { return m_pPlaced.get(); }
  // Whether tufts that show no pixel (faded out, or outside the view) are left out of the
  // draws (the default); off, every placed tuft is drawn, the alpha test hides the faded
  // ones and clipping the ones out of view (tests compare the pictures).
  void SetSkipFadedOut(bool skip);
  bool GetSkipFadedOut() const { return m_bSkipFadedOut; }

  // What the layer holds (tests and the benchmark read it).
  struct SBlock {
    int x = 0, z = 0;
    bool operator==(const SBlock& other) const { return x == other.x && z == other.z; }
  };
  const std::vector<D3DXVECTOR4>& GetLocalPositions(int batch) const { return m_Batches[batch].local; }
  const std::vector<D3DXVECTOR3>& GetWorldPositions(int batch) const { return m_Batches[batch].world; }
  int GetQuarterCount(int batch, int quarter) const { return m_Batches[batch].counts[quarter]; }
  // The tufts the quarter's draw covers: up to its last one still seen after the fade.
  int GetQuarterDrawCount(int batch, int quarter) const { return m_Batches[batch].seen[quarter]; }
  SBlock GetBatchBlock(int batch) const { return m_Batches[batch].block; }
  const D3DXMATRIX& GetBatchMatrix(int batch) const { return m_Batches[batch].matrix; }
  bool IsBatchVisible(int batch) const { return m_Batches[batch].visible; }
  bool HasCentre() const { return m_bHasCentre; }
  SBlock GetCentre() const { return m_Centre; }
  bool IsChanged() const { return m_bChanged; }
  // How many times a batch was placed (height and grass looked up, sorted).
  int GetPlacementCount() const { return m_nPlacements; }
  int GetBlockWidth() const { return m_nBlockW; }
  int GetBlockDepth() const { return m_nBlockD; }
  int GetCountX() const { return m_nCountX; }
  int GetCountZ() const { return m_nCountZ; }
  int GetBatchCount() const { return m_nBatchCount; }
  int GetVariantCount() const { return m_nVariants; }
  int GetVertsPerTuft() const { return m_nVertsPerTuft; }
  int GetTrisPerTuft() const { return m_nTrisPerTuft; }
  float GetSpacing() const { return m_fSpacing; }
  float GetMaxDistSq() const { return m_fMaxDistSq; }
  bool HasWideIndices() const { return m_bWideIndices; }
  const InstancedGeometry* GetGeometry() const { return m_pGeometry; }

  // The fade of a tuft at squared distance dSq with nearSq the nearest so far, for the
  // layer's squared fade distance maxSq (the bands start at maxSq / 4, / 3 and / 2).
  static float Fade(float dSq, float nearSq, float maxSq);

 private:
  struct SBatch {
    D3DXMATRIX matrix;
    std::vector<D3DXVECTOR4> local;
    std::vector<D3DXVECTOR3> world;
    std::array<int, QUARTERS> counts{};
    std::array<int, QUARTERS> seen{};
    SBlock block;
    D3DXVECTOR3 centre{0, 0, 0};
    bool visible = false;
    bool dirty = false;
  };

  void LoadVariants(const std::string& tuftName, std::vector<std::vector<SVertex>>& vertices,
                    std::vector<std::vector<std::uint32_t>>& indices);
  void BuildGeometry(IDirect3DDevice9* device, const std::string& tuftName,
                     const std::vector<std::vector<SVertex>>& vertices,
                     const std::vector<std::vector<std::uint32_t>>& indices);
  // The sphere around every variant's vertices (m_fTuftMiddle, m_fTuftRadius).
  void BoundVariants(const std::vector<std::vector<SVertex>>& vertices);
  void BuildGrid();
  void ReadExtent(const std::string& tuftName);
  static bool ReferencePoint(D3DXVECTOR3& out);
  SBlock BlockOf(const D3DXVECTOR3& point) const;
  void MoveCentre(const SBlock& centre);
  void Place(SBatch& batch);
  void FadeBatch(SBatch& batch, const D3DXVECTOR3& eye);
  // The effect's passes (its technique set) with the layer's texture and the alpha reference
  // at 0; drawInPass() draws inside each pass.
  template <class DrawInPass>
  void DrawPasses(DrawInPass drawInPass);
  // Whether the tuft standing at the point lies wholly outside the view's planes.
  bool OutOfView(const D3DXVECTOR3& foot) const;

  int m_nCountX = 0, m_nCountZ = 0;
  int m_nQuarter = 0;  // positions per quarter
  int m_nBatchCount = 0;
  bool m_bFollow = false;
  float m_fMaxDistSq = 0.0f;
  float m_fNearDistSq = 0.0f;
  int m_nVariants = 0;
  int m_nVertsPerTuft = 0;
  int m_nTrisPerTuft = 0;
  float m_fTuftSize = 0.0f;
  // Every variant's vertices (as drawn) lie within this sphere around the point this high
  // above the tuft's foot.
  float m_fTuftMiddle = 0.0f;
  float m_fTuftRadius = 0.0f;
  D3DXPLANE m_ViewPlanes[CFrustum::FP_COUNT] = {};
  bool m_bViewKnown = false;
  float m_fSpacing = 0.0f;
  bool m_bWideIndices = false;
  float m_fMinX = 0.0f, m_fMaxZ = 0.0f, m_fWidth = 0.0f, m_fDepth = 0.0f;
  int m_nBlockW = 0, m_nBlockD = 0;
  int m_nBlocksAcross = 0, m_nBlocksDown = 0;
  bool m_bHasCentre = false;
  SBlock m_Centre;
  bool m_bChanged = false;
  int m_nPlacements = 0;
  std::array<SBatch, MAX_BATCHES> m_Batches;
  InstancedGeometry* m_pGeometry = nullptr;
  std::unique_ptr<CPlacedTufts> m_pPlaced;
  int m_nPlacedDraws = 0;
  CMapHeight* m_pMapHeight = nullptr;
  CFrustum* m_pFrustum = nullptr;
  CGrassMap* m_pGrassMap = nullptr;
  std::array<D3DXHANDLE, 7> m_hLights{};
  D3DXHANDLE m_hFadedOut = nullptr;
  bool m_bSkipFadedOut = true;
};
