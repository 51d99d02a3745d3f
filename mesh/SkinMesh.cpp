/*
 * Loads one level of a skinned mesh and spreads each draw or bounds request over its sub-objects.
 * The constructor reads the whole file into memory, Read turns it into sub-objects, and only then
 * are device resources made. Each draw picks the texture and effect by the sub-object's position,
 * so the order in which Read adds the parts must match the numbering of the pairs.
 */
#include "mesh/SkinMesh.h"

#include "core/GameException.h"
#include "core/GameFile.h"
#include "mesh/MatrixMeshSubObject.h"
#include "mesh/SkeletonMeshSubObject.h"
#include "mesh/SkmReader.h"
#include "mesh/TextureEffectPair.h"

namespace NSkinAnimation {
namespace {

// With three pairs, sub-objects 0 and 1 get pairs 1 and 2, while sub-object 2 gets null and so
// draws without a replacement texture.
const ST_TEXTURE_EFFECT* PairOf(const std::vector<ST_TEXTURE_EFFECT>& pairs, std::size_t subObject) {
  return subObject + 1 < pairs.size() ? &pairs[subObject + 1] : nullptr;
}

}  // namespace

CSkinMesh::CSkinMesh(const std::string& fileName) {
  CGameFile file;
  if (!file.Open(fileName, true)) throw CGameException("Не найден файл " + fileName, nullptr, 0);
  std::vector<std::uint8_t> bytes(file.GetSize());
  if (!bytes.empty() && file.Read(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size())) {
    throw CGameException(fileName + " - ошибка чтения файла", __FILE__, __LINE__);
  }
  Read(fileName, bytes.data(), bytes.size());
  // Resources come after the whole file has been parsed, so a malformed file throws before any of
  // them is created.
  for (auto& subObject : m_SubObjects) subObject->CreateResources();
}

CSkinMesh::~CSkinMesh() noexcept(false) = default;

void CSkinMesh::Read(const std::string& fileName, const std::uint8_t* data, std::size_t size) {
  ST_SKM_CONTENTS contents = ReadSkmContents(fileName, data, size);
  for (ST_SKELETON_RECORD& s : contents.m_Skeletons) {
    m_SubObjects.push_back(std::make_unique<CSkeletonMeshSubObject>(std::move(s)));
  }
  // The records were moved from, but the vector still holds as many elements, so its size is still
  // the skeleton count.
  m_nSkeletonCount = contents.m_Skeletons.size();
  for (ST_MATRIX_RECORD& m : contents.m_Matrices)
    m_SubObjects.push_back(std::make_unique<CMatrixMeshSubObject>(std::move(m)));
  m_Box = contents.m_Box;
}

void CSkinMesh::Draw(const SkinTrackList& tracks, int frame, const std::vector<ST_TEXTURE_EFFECT>& pairs,
                     CEffect* defaultEffect) {
  for (std::size_t i = 0; i < m_SubObjects.size(); ++i) {
    const ST_TEXTURE_EFFECT* pair = PairOf(pairs, i);
    // The effect may still be null when the default is null too; a skeleton sub-object then draws
    // nothing.
    CEffect* effect = pair != nullptr && pair->m_pEffect != nullptr ? pair->m_pEffect : defaultEffect;
    m_SubObjects[i]->Draw(tracks, frame, effect, pair != nullptr ? pair->m_pTexture.Get() : nullptr);
  }
}

void CSkinMesh::DrawInPass(const SkinTrackList& tracks, int frame, const std::vector<ST_TEXTURE_EFFECT>& pairs) {
  for (std::size_t i = 0; i < m_SubObjects.size(); ++i) {
    const ST_TEXTURE_EFFECT* pair = PairOf(pairs, i);
    // The effect of the pair is not used here, because the caller's effect and pass are already
    // active.
    m_SubObjects[i]->DrawInPass(tracks, frame, pair != nullptr ? pair->m_pTexture.Get() : nullptr);
  }
}

void CSkinMesh::BoundPosedPoints(const SkinTrackList& tracks, int frame, const D3DXMATRIX& matrix, D3DXVECTOR2& lo,
                                 D3DXVECTOR2& hi) const {
  for (const auto& subObject : m_SubObjects) subObject->BoundPosedPoints(tracks, frame, matrix, lo, hi);
}

}  // namespace NSkinAnimation
