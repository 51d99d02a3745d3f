#pragma once
// The world map's ground: one pre-built mesh culled by its quadtree, refined at run time
// around the point in view, drawn with the level's effect over a shadow map of the casters
// around the camera, a scrolling cloud matrix and a mask matrix that follows the eye; its
// mirror image is drawn into the water's reflection. Loading it also loads the height map,
// gives the face finder its mesh (through the tree) and starts the continent's ambient
// sounds. The shadow map is drawn again only when the camera's cell, the light or what the
// casters draw changes (a battle's field keeps it); the cells near the eye go through the
// effect's single near pass when it has one, so that each of their pixels is shaded once.
// The continent's ambient sounds go back to the terrain host when the continent goes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/D3D9.h"
#include "platform/D3DX9Core.h"
#include "platform/D3DX9Math.h"
#include "render/ReflRenderObject.h"
#include "render/RenderObject3D.h"
#include "terrain/ContinentGeometry.h"
#include "terrain/TerrainVertex.h"

class CCulledContinent;
class CContinentReflection;
class CQuadTree;
class CScene;
class CShadowManager;
class CShadowObject;
class CTexture;
namespace NSound {
class AmbientSoundManager;
}
namespace NTesselation {
class CTesselation;
}

class CContinent : public CRenderObject3D, public CReflRenderObject {
 public:
  // The owner is not used. Throws a CGameException when a file is missing or malformed or a
  // device buffer cannot be made.
  CContinent(CScene* owner, CShadowManager* shadows, const std::string& effectFile);
  ~CContinent() noexcept(false) override;
  CContinent(const CContinent&) = delete;
  CContinent& operator=(const CContinent&) = delete;

  void Update(float elapsedMs) override;
  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;
  void FixedUpdate() override;
  void RenderReflection() override;

  // Finishes the refinement around the current point at once and uploads it; returns the
  // vertex count.
  int Retesselate();
  // The ground point (x, z) hit by the ray; false, outputs untouched, without a hit.
  bool PickRay(float ox, float oy, float oz, float dx, float dy, float dz, float* outX, float* outZ);

  CQuadTree* GetQuadTree() const;
  const std::vector<ST_TERRAIN_VERTEX>& GetVertices() const { return m_Vertices; }
  const std::vector<ST_INDEX>& GetFaces() const { return m_Faces; }
  float GetWidth() const { return m_fWidth; }
  float GetDepth() const { return m_fDepth; }
  int GetVertexCount() const { return m_nVertexCount; }
  int GetDrawTriangles() const { return m_nDrawTriangles; }
  int GetNearTriangles() const { return m_nNearTriangles; }
  // Of the near and of the far faces drawn, the plain grass ones.
  int GetNearGrassTriangles() const { return m_nNearGrassTriangles; }
  int GetFarGrassTriangles() const { return m_nFarGrassTriangles; }
  int GetVertexBufferSize() const { return m_nVertexBufferSize; }
  int GetIndexBufferSize() const { return m_nIndexBufferSize; }
  const D3DXMATRIX& GetAnimMatrix() const { return m_mAnim; }
  CTexture* GetShadowTexture() const { return m_pShadowTexture; }
  NTesselation::CTesselation* GetTesselation() const { return m_pTesselation; }

  // The shadow texture is drawn again every frame, as if it could never be kept (to compare
  // the kept picture with a fresh one).
  static inline bool s_bRedrawShadowEachFrame = false;
  // The near cells drawn in two passes even where the effect has the single one: the ground
  // over all cells, then the detail blended over the near ones (to compare the two).
  static inline bool s_bNearGroundInTwoPasses = false;
  // How often any continent drew its shadow texture since start.
  static std::uint64_t GetShadowTextureDraws() { return s_nShadowTextureDraws; }
  // Whether the shadow texture holds the light's view of the last shadow pass.
  bool IsShadowKept() const { return m_bShadowKept; }

 private:
  // What the shadow texture was drawn for: the camera's cell, the light and the casters.
  struct ST_SHADOW_KEY {
    int m_nCellX = 0;
    int m_nCellZ = 0;
    D3DXVECTOR3 m_vLight{0.0f, 0.0f, 0.0f};
    std::uint64_t m_nCasters = 0;
    bool operator==(const ST_SHADOW_KEY&) const = default;
  };

  void CreateVertexBuffers();
  void CreateIndexBuffer();
  void CreateRenderToSurface();
  void FillVertexBuffer(IDirect3DVertexBuffer9* vb);
  void Upload();
  void RefreshAndFill();
  void ShadowPass(int cx, int cz, float& k, float& azimuth);
  void CameraCell(int& cx, int& cz) const;
  void ReleaseDeviceObjects();

  int m_nVertexCount = 0;
  int m_nDrawTriangles = 0;
  int m_nNearTriangles = 0;
  int m_nNearGrassTriangles = 0;
  int m_nFarGrassTriangles = 0;
  std::vector<ST_INDEX> m_FaceScratch;
  bool m_bGrassRange = false;
  CContinentGeometry::ST_GRASS_RANGE m_GrassRange;
  NTesselation::CTesselation* m_pTesselation = nullptr;
  std::vector<ST_TERRAIN_VERTEX> m_Vertices;
  std::vector<ST_INDEX> m_Faces;
  IDirect3DVertexBuffer9* m_pVB1 = nullptr;
  IDirect3DVertexBuffer9* m_pVB2 = nullptr;
  IDirect3DVertexBuffer9* m_pCurrentVB = nullptr;
  IDirect3DIndexBuffer9* m_pIB = nullptr;
  CCulledContinent* m_pCulled = nullptr;
  D3DXMATRIX m_mAnim;
  float m_fCloudsSpeed = 0.0f;
  int m_nLevel = 0;
  float m_fWidth = 0.0f;
  float m_fDepth = 0.0f;
  CContinentReflection* m_pReflection = nullptr;
  CShadowManager* m_pShadowManager = nullptr;
  NSound::AmbientSoundManager* m_pAmbientSound = nullptr;
  CTexture* m_pShadowTexture = nullptr;
  D3DXMATRIX m_mShadow;
  ST_SHADOW_KEY m_ShadowKey;
  // The casters of the last shadow pass, kept from frame to frame for its room.
  std::vector<CShadowObject*> m_ShadowCasters;
  bool m_bShadowKept = false;
  static inline std::uint64_t s_nShadowTextureDraws = 0;
  ID3DXRenderToSurface* m_pRenderToSurface = nullptr;
  std::vector<std::vector<std::vector<ST_INDEX>>> m_LeafFaces;
  int m_nShadowTexSize = 0;
  int m_nVertexBufferSize = 0;
  int m_nIndexBufferSize = 0;
};
