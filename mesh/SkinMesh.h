#pragma once
// One level of detail of a skinned mesh, read from a ".skm" file: the skeleton sub-objects
// in file order, then the matrix sub-objects, and the box (8 corners; corner index = 4 x
// (y at maximum) + 2 x (x at maximum) + (z at maximum)). Sub-object i draws with pair
// i + 1 of the texture/effect pairs it is given (pair 0 is not consulted).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mesh/SkinMeshSubObject.h"
#include "mesh/SkinTrackList.h"

struct ST_TEXTURE_EFFECT;

namespace NSkinAnimation {

class CSkinMesh {
 public:
  // Reads the file through the game's file layer and creates the device resources. A file
  // that cannot be opened raises "Не найден файл " + name; a malformed one raises
  // CGameException naming the file.
  explicit CSkinMesh(const std::string& fileName);
  virtual ~CSkinMesh() noexcept(false);
  CSkinMesh(const CSkinMesh&) = delete;
  CSkinMesh& operator=(const CSkinMesh&) = delete;

  // Every sub-object with the effect of its pair, or the default effect when the pair has
  // none, and the pair's texture. Matrix sub-objects only remember the draw.
  void Draw(const SkinTrackList& tracks, int frame, const std::vector<ST_TEXTURE_EFFECT>& pairs,
            CEffect* defaultEffect);
  // Every sub-object inside the caller's pass with the texture of its pair.
  void DrawInPass(const SkinTrackList& tracks, int frame, const std::vector<ST_TEXTURE_EFFECT>& pairs);
  // Widens lo..hi to hold every part's points as an in-pass draw at the frame places them
  // (the skinned parts as last posed), taken through the matrix.
  void BoundPosedPoints(const SkinTrackList& tracks, int frame, const D3DXMATRIX& matrix, D3DXVECTOR2& lo,
                        D3DXVECTOR2& hi) const;

  std::size_t GetSubObjectCount() const { return m_SubObjects.size(); }
  CSkinMeshSubObject* GetSubObject(std::size_t i) const { return m_SubObjects[i].get(); }
  std::size_t GetSkeletonCount() const { return m_nSkeletonCount; }
  const D3DXVECTOR3* GetBox() const { return m_Box.data(); }

 private:
  void Read(const std::string& fileName, const std::uint8_t* data, std::size_t size);

  std::vector<std::unique_ptr<CSkinMeshSubObject>> m_SubObjects;
  std::size_t m_nSkeletonCount = 0;
  std::array<D3DXVECTOR3, 8> m_Box{};
};

}  // namespace NSkinAnimation
