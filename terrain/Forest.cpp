/*
 * Collects tree instances while open, then passes them to one TreeMassive and stays frozen. The
 * constructors make the tree types first, because forest records refer to them through the
 * numbered sets. Instances are kept both in one flat list and grouped by tree name; FinishAdding
 * turns each group into a group of the massive. Later updates, drawing and shadow work are
 * forwarded to the massive, and the methods that need it throw until FinishAdding has succeeded.
 */
#include "terrain/Forest.h"

#include <algorithm>

#include "core/GameException.h"
#include "render/ShadowManager.h"
#include "script/ReadCfg.h"
#include "terrain/ForestFile.h"
#include "terrain/ForestTree.h"
#include "terrain/ForestsCreator.h"
#include "terrain/MapHeight.h"
#include "terrain/TreeMassive.h"

namespace NForest {

namespace {

constexpr const char* kTreeEffect = "FullTree";
constexpr const char* kAfterFinish = "You can not call this method after calling 'FinishAdding()'";

float GroundHeight(float x, float z, float fallback) {
  CMapHeight* heights = CSingleton<CMapHeight>::m_instance;
  return heights != nullptr ? heights->GetHeight(x, z) : fallback;
}

}  // namespace

Forest::Forest() : CShadowObject(true) {
  AddStaticShadowCaster(this);
  // The generator must run before LoadForests, which also looks in its output directory for the
  // forest files.
  CForestsCreator().Run();
  if (const CReadCfg* cfg = CSingleton<CReadCfg>::m_instance) {
    CreateTreeTypes(cfg->m_TreesProperties);
    LoadForests(cfg->m_Forest);
  }
}

Forest::Forest(const KWTreesProperties& properties, const KWForest& forests) : CShadowObject(true) {
  AddStaticShadowCaster(this);
  CreateTreeTypes(properties);
  LoadForests(forests);
}

Forest::~Forest() noexcept(false) {
  // The massives go before the trees, as FinishAdding handed them raw pointers to those trees.
  m_Massives.clear();
  m_Trees.clear();
}

// Sets share tree types by name. With set "a" holding oak and pine and set "b" holding pine and
// fir, the trees are numbered oak 0, pine 1, fir 2, and the sets become {0, 1} and {1, 2}. For a
// repeated name the first entry met supplies the constructor's value; later ones only reuse the
// index.
void Forest::CreateTreeTypes(const KWTreesProperties& properties) {
  m_SetIndex.clear();
  m_TreeIndex.clear();
  m_Sets.assign(properties.m_Sets.size(), {});
  // The configuration's sets come unordered: they are numbered by name.
  std::vector<std::string> names;
  for (const auto& set : properties.m_Sets) names.push_back(set.first);
  std::sort(names.begin(), names.end());
  for (std::size_t b = 0; b < names.size(); ++b) {
    m_SetIndex[names[b]] = static_cast<int>(b);
    for (const ST_CFG_TREE_TYPE& entry : properties.m_Sets.at(names[b])) {
      auto found = m_TreeIndex.find(entry.m_sName);
      if (found == m_TreeIndex.end()) {
        m_Trees.push_back(std::make_unique<Tree>(entry.m_sName, kTreeEffect, entry.m_fValues[4]));
        found = m_TreeIndex.emplace(entry.m_sName, static_cast<int>(m_Trees.size()) - 1).first;
      }
      m_Sets[b].push_back(found->second);
    }
  }
}

void Forest::LoadForests(const KWForest& forests) {
  for (const ST_CFG_FOREST& forest : forests.m_Forests) {
    const int set = m_SetIndex[forest.m_sTreeSet];
    // The archives' file, else the one the generator wrote beside the executable.
    std::vector<ST_FOREST_RECORD> records;
    if (!CForestFile::Load(forest.m_sName, CForestsCreator::DefaultOutputDirectory(), records))
      throw CGameException("Error opening file '" + forest.m_sName + "'.", "Forest", 420);
    // Every record is checked before any is added.
    std::vector<ST_INSTANCE> loaded;
    loaded.reserve(records.size());
    for (const ST_FOREST_RECORD& record : records) {
      // GetTreeOfSet throws on an index outside the set, so a bad record stops the forest before
      // any of its trees join the lists.
      ST_INSTANCE instance{GetTreeOfSet(set, record.m_nIndex), record.m_Matrix};
      // The file's own height counts only when there is no height map; otherwise the tree is set
      // on the ground at its x and z.
      instance.m_mWorld._42 = GroundHeight(record.m_Matrix._41, record.m_Matrix._43, record.m_Matrix._42);
      loaded.push_back(instance);
    }
    for (const ST_INSTANCE& instance : loaded) {
      m_Instances.push_back(instance);
      m_Groups[m_Trees[static_cast<std::size_t>(instance.m_nTree)]->GetName()].push_back(instance);
    }
  }
}

void Forest::RequireFinished() const {
  if (!m_bFinished) throw CGameException("You must call 'FinishAdding()' before call this method", "Forest", 530);
}

void Forest::RequireOpen() const {
  if (m_bFinished) throw CGameException(kAfterFinish, "Forest", 537);
}

// An unknown tree name throws in FindTree before either list is touched.
void Forest::AddTree(const std::string& treeName, ST_CFG_POS position, float yawDegrees) {
  RequireOpen();
  const int index = FindTree(treeName);
  const float y = position.m_bNoHeight ? GroundHeight(position.m_fX, position.m_fZ, position.m_fY) : position.m_fY;
  D3DXMATRIX rotation, translation;
  D3DXMatrixRotationY(&rotation, yawDegrees * 0.0174533f);
  D3DXMatrixTranslation(&translation, position.m_fX, y, position.m_fZ);
  // Rotation comes first, so the tree turns about its own origin and is then moved into place; the
  // reverse order would swing it round the world's origin.
  const ST_INSTANCE instance{index, rotation * translation};
  m_Instances.push_back(instance);
  m_Groups[treeName].push_back(instance);
}

// The order matters: group count, then each group's size, then its trees, then the massive's own
// finish. Groups are numbered in the name order of the map.
void Forest::FinishAdding() {
  RequireOpen();
  if (m_Instances.empty())
    throw CGameException("Forest::FinishAdding() cannot be called because no trees was added", "Forest", 132);
  auto massive = std::make_unique<TreeMassive>();
  massive->SetGroupCount(static_cast<int>(m_Groups.size()));
  int group = 0;
  for (const auto& [name, instances] : m_Groups) {
    Tree* tree = GetTree(FindTree(name));
    massive->SetGroupSize(group, static_cast<int>(instances.size()));
    // The matrices are passed as pointers into m_Groups. Its vectors must not grow or move
    // afterwards, which RequireOpen ensures by refusing AddTree once the forest is finished.
    for (std::size_t i = 0; i < instances.size(); ++i)
      massive->AddTree(group, static_cast<int>(i), &instances[i].m_mWorld, tree);
    ++group;
  }
  massive->FinishAdding();
  m_Massives.push_back(std::move(massive));
  // Set last, so an exception on the way leaves the forest open and without a new massive.
  m_bFinished = true;
}

int Forest::FindTree(const std::string& name) const {
  const auto found = m_TreeIndex.find(name);
  if (found == m_TreeIndex.end()) throw CGameException("Tree name does not exist", "Forest", 504);
  return found->second;
}

Tree* Forest::GetTree(int treeInd) const {
  if (treeInd < 0 || treeInd >= static_cast<int>(m_Trees.size()))
    throw CGameException("Index of argument 'treeInd' is out of range", "Forest", 487);
  return m_Trees[static_cast<std::size_t>(treeInd)].get();
}

// Translates a place within a set into an index for GetTree: in a set {1, 2}, place 0 is tree 1.
// Both arguments are range checked, since treeInd comes straight from a file record.
int Forest::GetTreeOfSet(int setInd, int treeInd) const {
  if (setInd < 0 || setInd >= static_cast<int>(m_Sets.size()))
    throw CGameException("Index of argument 'setInd' is out of range", "Forest", 472);
  const std::vector<int>& set = m_Sets[static_cast<std::size_t>(setInd)];
  if (treeInd < 0 || treeInd >= static_cast<int>(set.size()))
    throw CGameException("Index of argument 'treeInd' is out of range", "Forest", 477);
  return set[static_cast<std::size_t>(treeInd)];
}

void Forest::SetHiddenCircleCenter(const D3DXVECTOR3& centre) {
  RequireFinished();
  m_vHiddenCentre = centre;
}

D3DXVECTOR3 Forest::GetHiddenCircleCenter() const {
  RequireFinished();
  return m_vHiddenCentre;
}

void Forest::SetHiddenCircleEnabled(bool enabled) {
  RequireFinished();
  m_bHiddenCircle = enabled;
}

bool Forest::IsHiddenCircleEnabled() const {
  RequireFinished();
  return m_bHiddenCircle;
}

void Forest::SetHiddenCircleRadius(float radius) {
  RequireFinished();
  // Zero is accepted; only a negative radius throws.
  if (radius < 0.0f) throw CGameException("Radius must be non-negative ", "Forest", 218);
  m_fHiddenRadius = radius;
}

float Forest::GetHiddenCircleRadius() const {
  RequireFinished();
  return m_fHiddenRadius;
}

void Forest::Update(float elapsedMs) {
  RequireFinished();
  // Tree types are shared by many instances, so each is updated once here, ahead of the massives.
  for (const auto& tree : m_Trees) tree->Update(elapsedMs);
  for (const auto& massive : m_Massives) massive->Update(elapsedMs);
}

void Forest::Render() {
  RequireFinished();
  for (const auto& massive : m_Massives) massive->Render();
}

// There is no RequireFinished here or in OnResetDevice: the device may be lost while the forest is
// still open, and the loop then has no massives to visit.
void Forest::OnLostDevice() {
  for (const auto& massive : m_Massives) massive->OnLostDevice();
}

void Forest::OnResetDevice() {
  for (const auto& massive : m_Massives) massive->OnResetDevice();
}

void Forest::Reattach() {
  CRenderObject::Reattach();
  // Written directly because the setter would throw on an unfinished forest. Centre and radius
  // keep their values.
  m_bHiddenCircle = false;
}

// Draws nothing itself; the massives' shadows are drawn from UpdateShadow.
void Forest::RenderShadow() { RequireFinished(); }

void Forest::UpdateShadow() {
  RequireFinished();
  for (const auto& massive : m_Massives) massive->RenderShadow();
}

std::uint64_t Forest::GetShadowStamp() const {
  // Packs count and finish into one number: an open forest without massives gives 0, a finished
  // one with a single massive gives 3.
  const std::uint64_t shape = (static_cast<std::uint64_t>(m_Massives.size()) << 1) | (m_bFinished ? 1u : 0u);
  std::uint64_t stamp = CShadowObject::MixStamp(CShadowObject::STAMP_SEED, &shape, sizeof shape);
  for (const auto& massive : m_Massives) {
    const std::uint64_t trees = massive->GetBands().GetShadowStamp();
    stamp = CShadowObject::MixStamp(stamp, &trees, sizeof trees);
  }
  return stamp;
}

void Forest::RenderReflection() { RequireFinished(); }

}  // namespace NForest
