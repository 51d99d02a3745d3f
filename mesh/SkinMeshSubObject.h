#pragma once
// A part of a skinned mesh level: the materials it draws with and the drawing operations.
// Skeleton sub-objects are deformed on the CPU from their bone keys; matrix sub-objects
// are rigid parts attached to one bone.
#include <vector>

#include "mesh/Material.h"
#include "mesh/SkinRecords.h"
#include "mesh/SkinTrackList.h"
#include "platform/D3DX9Math.h"

class CEffect;
class CTexture;

namespace NSkinAnimation {

class CSkinMeshSubObject {
 public:
  // The materials of the records; their textures come with CreateResources.
  explicit CSkinMeshSubObject(const std::vector<ST_SKIN_MATERIAL_RECORD>& materials);
  CSkinMeshSubObject(const CSkinMeshSubObject&) = delete;
  CSkinMeshSubObject& operator=(const CSkinMeshSubObject&) = delete;
  virtual ~CSkinMeshSubObject() noexcept(false) = default;

  // Draws with every pass of the effect; a texture given overrides the materials' own.
  virtual void Draw(const SkinTrackList& tracks, int frame, CEffect* effect, CTexture* texture) = 0;
  // Whether the ray hits the part posed at the frame, its corners transformed by the matrix.
  virtual bool IntersectAtFrame(const SkinTrackList& tracks, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                const D3DXMATRIX& matrix, int frame) = 0;
  // Draws inside the caller's effect pass.
  virtual void DrawInPass(const SkinTrackList& tracks, int frame, CTexture* texture) = 0;
  // Creates the material textures and the device buffers.
  virtual void CreateResources() = 0;
  // Widens lo..hi (x, y) to hold the points an in-pass draw at the frame would place,
  // taken through the matrix (divided by w).
  virtual void BoundPosedPoints(const SkinTrackList& tracks, int frame, const D3DXMATRIX& matrix, D3DXVECTOR2& lo,
                                D3DXVECTOR2& hi) const = 0;
  // Widens lo..hi (the mesh's own space, before any placing matrix) to hold every point at
  // which IntersectAtFrame could meet the part posed at the frame. False when the part does
  // not pose at that frame: it is then never hit there.
  virtual bool BoundAtFrame(const SkinTrackList& tracks, int frame, D3DXVECTOR3& lo, D3DXVECTOR3& hi) = 0;

  const std::vector<ST_MATERIAL>& GetMaterials() const { return m_Materials; }

 protected:
  // A texture (flags 0) for every material with a texture name; an empty name means none.
  void CreateTextures();
  // Sets the material and, when useTexture, its texture on stage 0; then draws its triangles.
  static void DrawMaterial(const ST_MATERIAL& material, bool useTexture, UINT vertexCount);
  // Widens lo..hi to hold each vertex's position taken through the matrix.
  static void BoundVertices(const std::vector<ST_SKIN_VERTEX>& vertices, const D3DXMATRIX& matrix, D3DXVECTOR2& lo,
                            D3DXVECTOR2& hi);
  // Widens lo..hi to hold each vertex's position, taken through the matrix when one is given.
  static void BoundVertices(const std::vector<ST_SKIN_VERTEX>& vertices, const D3DXMATRIX* matrix, D3DXVECTOR3& lo,
                            D3DXVECTOR3& hi);

  std::vector<ST_MATERIAL> m_Materials;
};

}  // namespace NSkinAnimation
