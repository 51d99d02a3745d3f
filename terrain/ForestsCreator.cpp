/*
 * Fills the outlines of the configured forests with trees and writes one placement file per
 * forest. Generate wraps DoGenerate, which checks the tree types, reads the outline, estimates how
 * many trees fit, and then grows groups of one to five trees outward from a start point. The steps
 * share the type tables, the work lists, the cluster list and a spacing grid, so their order
 * matters: types and outline come before the grid, and the grid before the first cluster. Random
 * draws are taken in sequence from one seed, so adding or moving a draw changes the layouts that
 * follow.
 */
#include "terrain/ForestsCreator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/SafeFile.h"
#include "core/UtilityFunctions.h"
#include "platform/CRuntime.h"
#include "render/iHeightMap.h"
#include "script/ConsoleOutput.h"
#include "script/ReadCfg.h"
#include "terrain/ForestFile.h"

namespace {

// The cluster templates: the classes of trees 0-4, and for every tree after the first its
// anchor, its band tree and the trees it must keep clear of (digits).
struct ST_CLUSTER_TEMPLATE {
  // One digit per tree. For "1232", the list "120" of tree 3 means: placed around tree 1, within
  // the band of tree 2, clear of tree 0. A list may name only trees with a lower number, since
  // those already have their offsets.
  const char* m_pClasses;
  const char* m_pLists[4];
};

// The table must fill all TEMPLATE_COUNT rows; a missing one would have a null class string, which
// BuildCluster reads.
constexpr ST_CLUSTER_TEMPLATE kTemplates[CForestsCreator::TEMPLATE_COUNT] = {
    {"1", {}},
    {"2", {}},
    {"3", {}},
    {"11", {"00"}},
    {"12", {"00"}},
    {"13", {"00"}},
    {"22", {"00"}},
    {"23", {"00"}},
    {"33", {"00"}},
    {"122", {"00", "01"}},
    {"123", {"00", "01"}},
    {"133", {"00", "01"}},
    {"112", {"00", "01"}},
    {"113", {"00", "01"}},
    {"222", {"00", "01"}},
    {"223", {"00", "01"}},
    {"233", {"00", "01"}},
    {"333", {"00", "01"}},
    {"1222", {"00", "01", "012"}},
    {"1232", {"00", "01", "120"}},
    {"1233", {"00", "001", "021"}},
    {"1333", {"00", "01", "0012"}},
    {"1122", {"00", "01", "012"}},
    {"1231", {"00", "01", "120"}},
    {"1133", {"00", "01", "002"}},
    {"3322", {"00", "01", "120"}},
    {"2232", {"00", "01", "2201"}},
    {"2333", {"00", "001", "0012"}},
    {"12223", {"00", "01", "0012", "0312"}},
    {"12323", {"00", "01", "021", "0313"}},
    {"12333", {"00", "01", "021", "00123"}},
    {"11222", {"00", "01", "021", "0123"}},
    {"12213", {"00", "01", "130", "2301"}},
    {"11233", {"00", "01", "012", "1302"}},
    {"11333", {"00", "01", "021", "1203"}},
    {"23223", {"00", "01", "012", "0213"}},
    {"23323", {"00", "01", "120", "0213"}},
};

constexpr float kPi = 3.14159265f;
constexpr float kDistanceStep = 0.2f;
constexpr float kAngleStep = 0.034906f;       // 2 degrees
constexpr float kFullTurn = 6.283185f;
constexpr float kGrowthAngleStep = 0.52358997f;  // 30 degrees
constexpr int kFirstClusterTries = 1000;
// Bounds the memory of the grid: a very large outline gets wider cells instead of more of them.
constexpr int kMaxGridSide = 1024;

// Two passes, each swapping element i with a random element.
template <typename T>
void Shuffle(std::vector<T>& list) {
  // The modulo below would divide by zero on an empty list.
  if (list.empty()) return;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < list.size(); ++i) std::swap(list[i], list[static_cast<std::size_t>(CrtRand()) % list.size()]);
}

// Sizes are used in pairs, added up over the two trees concerned: 0 and 1 are the nearest and
// farthest distance within a cluster, 2 and 3 those between trees of different clusters.
float Size(const CLink& link, int tree, int which) { return link.m_Trees[tree].m_pType->m_fSize[which]; }

float HorizontalDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A file name that stays inside the output folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != ".." &&
         name.find('\0') == std::string::npos;
}

}  // namespace

CForestsCreator::CForestsCreator() : m_sOutputDir(DefaultOutputDirectory()) {}

CForestsCreator::~CForestsCreator() noexcept(false) = default;

std::string CForestsCreator::DefaultOutputDirectory() {
  // The configuration is read at start-up; without it (tools, tests) the folder is relative.
  const CConfig* config = CSingleton<CConfig>::m_instance;
  return (config != nullptr ? config->m_sExeDir : std::string()) + "Resource/Forests/";
}

bool CForestsCreator::Run() {
  bool all = true;
  for (const ST_CFG_FOREST& forest : CSingleton<CReadCfg>::Instance()->m_Forest.m_Forests) {
    // A name that is not plain is not looked up on disk; it goes on to Generate, which refuses it,
    // so Run returns false.
    if (IsPlainName(forest.m_sName) && CForestFile::IsWhole(forest.m_sName, m_sOutputDir)) continue;
    // A failed forest does not stop the ones after it.
    if (!Generate(forest)) all = false;
  }
  return all;
}

// Turns a CGameException or a lack of memory into false plus a text in m_sError; other exceptions
// pass to the caller.
bool CForestsCreator::Generate(const ST_CFG_FOREST& forest) {
  m_sError.clear();
  m_sFileName = forest.m_sName;
  m_nPlaced = 0;
  try {
    DoGenerate(forest);
    return true;
  } catch (const CGameException& e) {
    m_sError = e;
  } catch (const std::bad_alloc&) {
    m_sError = "Forest '" + forest.m_sName + "': out of memory";
  }
  Progress(m_sError);
  return false;
}

void CForestsCreator::DoGenerate(const ST_CFG_FOREST& forest) {
  if (!IsPlainName(forest.m_sName))
    THROW_GAME_EXCEPTION("Forest '" + forest.m_sName + "': the name must be a plain file name");
  const auto& sets = CSingleton<CReadCfg>::Instance()->m_TreesProperties.m_Sets;
  const auto set = sets.find(forest.m_sTreeSet);
  if (set == sets.end())
    THROW_GAME_EXCEPTION("Forest '" + forest.m_sName + "': there is no tree set '" + forest.m_sTreeSet + "'");
  TakeTypes(forest, set->second);

  const std::string outlineName = forest.m_sName + ".dat";
  std::string text;
  if (!CForestFile::ReadContent(outlineName, m_sOutlineDir.empty() ? m_sOutputDir : m_sOutlineDir, text))
    THROW_GAME_EXCEPTION("Forest '" + forest.m_sName + "': its outline '" + outlineName + "' cannot be opened");
  m_Outline.Parse(outlineName, text.data(), text.size());

  // Seeded anew for each forest, so its CrtRand draws do not depend on which forests were
  // generated or skipped before it.
  CrtSrand(m_nSeed);
  double radius = 0.0;
  for (const ST_OUTLINE_TYPE& o : m_OutlineTypes) {
    const float* s = m_Types[o.m_nClass][o.m_nIndexInClass].m_fSize;
    // The mean of the four sizes stands for one type, so 1, 2, 3, 4 give 2.5. The shares do not
    // weigh in the average over the types.
    radius += (s[0] + s[1] + s[2] + s[3]) / 4.0;
  }
  // The divisor is not zero, because TakeTypes has refused a forest that lacks any of the three
  // classes.
  radius /= static_cast<double>(m_OutlineTypes.size());
  if (!(radius > 0.0))
    THROW_GAME_EXCEPTION("Forest '" + forest.m_sName + "': the tree sizes of its set give no spacing");
  // The outline's area divided by the circle one tree takes: 10000 with radius 2.5 gives about
  // 509. This sizes the work lists and does not limit the trees placed, since BuildCluster starts
  // a list again when it runs out.
  const double around = m_Outline.Area() / (kPi * radius * radius);
  // Limited before the cast, because converting a double too large for unsigned is undefined.
  // Three classes of MAX_WORK entries each are the most the lists can hold.
  const unsigned treeCount = static_cast<unsigned>(std::min(around, 3.0 * MAX_WORK));
  Progress("AroundTrees: " + std::to_string(treeCount));
  FillWorkLists(treeCount);

  m_Clusters.clear();
  m_Open.clear();
  // Needs the types and the outline of this forest, and must precede the first Accept, which
  // writes into the grid.
  ResetGrid();
  // Value 0 is the scale used by TakeTypes; 1 and 2 are the start point.
  const float startX = forest.m_fValues[1], startZ = forest.m_fValues[2];
  if (!m_Outline.IsInside(startX, startZ))
    THROW_GAME_EXCEPTION("Error in '" + forest.m_sName + "': первое дерево не внутри линии леса");
  if (!PlaceFirstCluster(startX, startZ))
    THROW_GAME_EXCEPTION("Forest '" + forest.m_sName + "': no cluster fits inside the outline at the start point");
  Grow();
  Progress("Calculate " + std::to_string(m_nPlaced) + " trees");
  WriteFile(forest.m_sName);
}

void CForestsCreator::TakeTypes(const ST_CFG_FOREST& forest, const std::vector<ST_CFG_TREE_TYPE>& set) {
  for (auto& types : m_Types) types.clear();
  m_OutlineTypes.clear();
  const std::string who = "Forest '" + forest.m_sName + "'";
  const float scale = forest.m_fValues[0];
  if (!std::isfinite(scale) || !(scale > 0.0f)) THROW_GAME_EXCEPTION(who + ": the scale must be a positive number");
  for (const ST_CFG_FOREST_ITEM& item : forest.m_Items) {
    const auto entry = std::find_if(set.begin(), set.end(), [&](const ST_CFG_TREE_TYPE& t) { return t.m_sName == item.m_sName; });
    if (entry == set.end())
      THROW_GAME_EXCEPTION(who + ": the tree '" + item.m_sName + "' is not in the set '" + forest.m_sTreeSet + "'");
    // The size class is the last character of the name: a name ending in 2 has class 2 and goes
    // into m_Types[1].
    const char digit = item.m_sName.empty() ? '\0' : item.m_sName.back();
    if (digit < '1' || digit > '3')
      THROW_GAME_EXCEPTION(who + ": the tree name '" + item.m_sName + "' does not end in its size class 1, 2 or 3");
    if (!std::isfinite(item.m_fValue) || item.m_fValue < 0.0f)
      THROW_GAME_EXCEPTION(who + ": the share of '" + item.m_sName + "' must be a number of at least 0");
    const int cls = digit - '1';
    ST_FOREST_TREE_TYPE type;
    type.m_sName = entry->m_sName;
    type.m_nClass = cls + 1;
    // The position in the tree set, not in the forest's own list. WriteFile stores this number
    // instead of the name, so the order of the set gives the records their meaning.
    type.m_nIndex = static_cast<int>(entry - set.begin());
    for (int k = 0; k < 4; ++k) {
      type.m_fSize[k] = entry->m_fValues[k] * scale;
      if (!std::isfinite(type.m_fSize[k]) || type.m_fSize[k] < 0.0f || type.m_fSize[k] > MAX_SIZE)
        THROW_GAME_EXCEPTION(who + ": the sizes of '" + item.m_sName + "' must lie in [0, " +
                             std::to_string(static_cast<int>(MAX_SIZE)) + "] after scaling");
    }
    // s0 <= s1 guarantees PlaceInCluster at least one distance to try, and s2 <= s3 keeps the
    // range for the random distance in TryAround the right way round.
    if (type.m_fSize[0] > type.m_fSize[1] || type.m_fSize[2] > type.m_fSize[3])
      THROW_GAME_EXCEPTION(who + ": the sizes of '" + item.m_sName + "' must keep s0 <= s1 and s2 <= s3");
    if (static_cast<int>(m_Types[cls].size()) >= MAX_TYPES_PER_CLASS)
      THROW_GAME_EXCEPTION(who + ": more than " + std::to_string(MAX_TYPES_PER_CLASS) + " tree types of class " +
                           std::to_string(cls + 1));
    // Must come before the push into m_Types: the current size is the index the type is about to
    // get. The share is a percentage, so 25 becomes 0.25.
    m_OutlineTypes.push_back({cls, static_cast<int>(m_Types[cls].size()), item.m_fValue / 100.0f});
    m_Types[cls].push_back(std::move(type));
  }
  // The templates use all three classes, and BuildCluster picks from a class without checking that
  // it has types.
  for (int cls = 0; cls < 3; ++cls)
    if (m_Types[cls].empty())
      THROW_GAME_EXCEPTION(who + ": its tree list has no tree of size class " + std::to_string(cls + 1));
}

void CForestsCreator::FillWorkLists(unsigned treeCount) {
  // Splits the estimate 26 / 37 / rest: 100 trees give 26, 37 and 37. The third class is found by
  // subtraction, so nothing is lost to rounding down.
  const unsigned first = static_cast<unsigned>(0.26 * treeCount);
  const unsigned second = static_cast<unsigned>(0.37 * treeCount);
  const unsigned counts[3] = {first, second, treeCount - first - second};
  for (int cls = 0; cls < 3; ++cls) {
    // Every class takes at least one entry (a small outline would leave a class without
    // any) and no more than the store holds.
    const std::size_t count = std::clamp<std::size_t>(counts[cls], 1, MAX_WORK);
    // Position t here equals the index in m_Types[cls], because TakeTypes appends to both in the
    // same order. That is why t itself can be stored as the work entry.
    std::vector<float> shares;
    for (const ST_OUTLINE_TYPE& o : m_OutlineTypes)
      if (o.m_nClass == cls) shares.push_back(o.m_fShare);
    float sum = 0.0f;
    for (float s : shares) sum += s;
    // Shares that are all zero mean an equal split and avoid a division by zero; other sums are
    // scaled to 1.
    if (sum <= 0.0f) std::fill(shares.begin(), shares.end(), 1.0f / static_cast<float>(shares.size()));
    else if (sum != 1.0f)
      for (float& s : shares) s /= sum;
    std::vector<int>& work = m_Work[cls];
    work.clear();
    for (std::size_t t = 0; t + 1 < shares.size(); ++t) {
      // Rounded down, and held to the room left so that count - work.size() cannot wrap.
      const auto entries = std::min(static_cast<std::size_t>(shares[t] * static_cast<float>(count)), count - work.size());
      work.insert(work.end(), entries, static_cast<int>(t));
    }
    // The last type takes what rounding left over: 10 entries with shares 0.5, 0.25, 0.25 become
    // 5, 2 and 3.
    work.insert(work.end(), count - work.size(), static_cast<int>(shares.size() - 1));
    Shuffle(work);
    m_nCursor[cls] = 0;
  }
}

// Draws a template at random, takes the next type of each class it asks for, then places the trees
// after the first one by one. Only offsets within the cluster are settled here; the position in
// the world comes from MoveTo.
CLink CForestsCreator::BuildCluster() {
  const ST_CLUSTER_TEMPLATE& tmpl = kTemplates[CrtRand() % TEMPLATE_COUNT];
  CLink link;
  for (const char* c = tmpl.m_pClasses; *c != '\0'; ++c) {
    const int cls = *c - '1';
    std::size_t& cursor = m_nCursor[cls];
    // The work list is used as a ring, and FillWorkLists leaves at least one entry in it. Entries
    // count as used even when the cluster is thrown away later.
    if (cursor >= m_Work[cls].size()) cursor = 0;
    // Trees refer to elements of m_Types by pointer, so those vectors must not change while
    // clusters are being placed and written.
    link.Add(&m_Types[cls][static_cast<std::size_t>(m_Work[cls][cursor++])]);
  }
  for (int k = 1; k < link.m_nCount; ++k) {
    const char* list = tmpl.m_pLists[k - 1];
    int digits[CLink::MAX_TREES] = {};
    int length = 0;
    for (const char* d = list; *d != '\0' && length < CLink::MAX_TREES; ++d) digits[length++] = *d - '0';
    PlaceInCluster(link, k, digits, length);
  }
  return link;
}

// Tree k around its anchor: the first (shuffled) distance and angle whose offset keeps the
// band tree within the band and the clear trees clear. When none passes the tree stays at
// the last candidate tried.
void CForestsCreator::PlaceInCluster(CLink& link, int k, const int* list, int listLength) {
  const int anchor = list[0], band = list[1];
  std::vector<float> distances;
  // Distances run from the sum of the s0 sizes to the sum of the s1 sizes: from 2.0 to 2.9 the
  // candidates are 2.0, 2.2, 2.4, 2.6 and 2.8.
  const float last = Size(link, anchor, 1) + Size(link, k, 1);
  const float first = Size(link, anchor, 0) + Size(link, k, 0);
  for (int i = 0;; ++i) {
    const float rho = first + kDistanceStep * static_cast<float>(i);
    if (rho > last) break;
    distances.push_back(rho);
  }
  std::vector<float> angles;
  for (int i = 0;; ++i) {
    const float theta = kAngleStep * static_cast<float>(i);
    if (theta >= kFullTurn) break;
    angles.push_back(theta);
  }
  Shuffle(distances);
  Shuffle(angles);
  CLink::ST_TREE& tree = link.m_Trees[k];
  const D3DXVECTOR3 base = link.m_Trees[anchor].m_Offset;
  // All angles are tried at one distance before the next distance is taken.
  for (float rho : distances)
    for (float theta : angles) {
      tree.m_Offset = D3DXVECTOR3(base.x + rho * std::cos(theta), 0.0f, base.z + rho * std::sin(theta));
      const float d = HorizontalDistance(tree.m_Offset, link.m_Trees[band].m_Offset);
      // The same s0 to s1 range as for the anchor, measured to the band tree. With a list such as
      // "00" both are the same tree, and the test merely repeats the range rho was taken from.
      if (d < Size(link, band, 0) + Size(link, k, 0) || d > Size(link, band, 1) + Size(link, k, 1)) continue;
      bool clear = true;
      // Clear trees must be at least the sum of the s1 sizes away, that is, at or beyond the outer
      // end of the band.
      for (int c = 2; c < listLength && clear; ++c)
        clear = HorizontalDistance(tree.m_Offset, link.m_Trees[list[c]].m_Offset) >= Size(link, list[c], 1) + Size(link, k, 1);
      if (clear) return;
    }
}

// Tries new random clusters with their tree 0 on the start point until one lies wholly inside the
// outline. Spacing needs no check, as the grid is still empty.
bool CForestsCreator::PlaceFirstCluster(float x, float z) {
  for (int attempt = 0; attempt < kFirstClusterTries; ++attempt) {
    CLink link = BuildCluster();
    link.MoveTo(0, x, z);
    bool inside = true;
    for (int i = 0; i < link.m_nCount && inside; ++i) inside = m_Outline.IsInside(link.m_Trees[i].m_World.x, link.m_Trees[i].m_World.z);
    if (inside) {
      Accept(link);
      return true;
    }
  }
  return false;
}

void CForestsCreator::Grow() {
  // Clusters after the anchor are closed at all times: the anchor is either the newest cluster or
  // was reached by walking back over closed ones. A backward search is therefore enough to find
  // the next open one.
  std::size_t anchor = 0;
  for (;;) {
    if (m_Clusters.size() >= MAX_CLUSTERS) {
      Progress("Forest '" + m_sFileName + "': the cluster store is full; the rest of the outline stays empty");
      return;
    }
    CLink link = BuildCluster();
    // An anchor gets one random cluster per turn, and a single failure closes it for good.
    if (TryAround(m_Clusters[anchor], link)) {
      // Accept may move the storage of m_Clusters, so the anchor is kept as an index and not as a
      // reference across this call.
      Accept(link);
      anchor = m_Clusters.size() - 1;
      if (m_Clusters.size() % 500 == 0) Progress("Calculate " + std::to_string(m_nPlaced) + " trees");
      continue;
    }
    // The anchor is closed; the most recent earlier cluster still open (the first cluster
    // included) takes over. Placement ends when none is open.
    m_Open[anchor] = false;
    while (anchor > 0 && !m_Open[anchor]) --anchor;
    // The walk back also stops at cluster 0 without looking at its flag, so the flag is tested
    // here.
    if (!m_Open[anchor]) return;
  }
}

// Tries each tree of the new cluster beside each tree of the anchor, with one random distance per
// pair and twelve directions 30 degrees apart in random order. On failure the link is left at the
// last position tried, and Grow drops it.
bool CForestsCreator::TryAround(const CLink& anchor, CLink& link) {
  for (int t = 0; t < anchor.m_nCount; ++t)
    for (int j = 0; j < link.m_nCount; ++j) {
      const float rho = RandomFloat(Size(anchor, t, 2) + Size(link, j, 2), Size(anchor, t, 3) + Size(link, j, 3), 100.0f);
      std::vector<int> turns(12);
      for (int a = 0; a < 12; ++a) turns[static_cast<std::size_t>(a)] = a;
      Shuffle(turns);
      for (int a : turns) {
        const float theta = kGrowthAngleStep * static_cast<float>(a);
        const D3DXVECTOR3& at = anchor.m_Trees[t].m_World;
        // The whole cluster moves so that its tree j lands on this point, and Fits then judges all
        // its trees.
        link.MoveTo(j, at.x + rho * std::cos(theta), at.z + rho * std::sin(theta));
        if (Fits(link)) return true;
      }
    }
  return false;
}

// Checks the outline for all trees first, then the spacing to trees already accepted. Trees of the
// link are not compared with one another, since their distances were settled in PlaceInCluster.
bool CForestsCreator::Fits(const CLink& link) const {
  for (int i = 0; i < link.m_nCount; ++i) {
    const CLink::ST_TREE& tree = link.m_Trees[i];
    if (!m_Outline.IsInside(tree.m_World.x, tree.m_World.z)) return false;
  }
  for (int i = 0; i < link.m_nCount; ++i) {
    const CLink::ST_TREE& tree = link.m_Trees[i];
    const int cell = CellOf(tree.m_World.x, tree.m_World.z);
    // Undoes the cz * m_nGridW + cx of CellOf to get column and row back.
    const int cx = cell % m_nGridW, cz = cell / m_nGridW;
    for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, m_nGridH - 1); ++z)
      for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, m_nGridW - 1); ++x)
        for (const ST_PLACED& p : m_Grid[static_cast<std::size_t>(z * m_nGridW + x)]) {
          const float dx = p.m_fX - tree.m_World.x, dz = p.m_fZ - tree.m_World.z;
          // Touching is allowed: with s2 sizes 2 and 3 a distance of 5 passes and 4.9 does not.
          if (std::sqrt(dx * dx + dz * dz) < p.m_fS2 + tree.m_pType->m_fSize[2]) return false;
        }
  }
  return true;
}

void CForestsCreator::Accept(const CLink& link) {
  m_Clusters.push_back(link);
  // m_Open runs parallel to m_Clusters, so both must grow together.
  m_Open.push_back(true);
  for (int i = 0; i < link.m_nCount; ++i) {
    const CLink::ST_TREE& tree = link.m_Trees[i];
    // The grid holds copies of position and s2, so it does not depend on where the clusters are
    // stored.
    m_Grid[static_cast<std::size_t>(CellOf(tree.m_World.x, tree.m_World.z))].push_back(
        {tree.m_World.x, tree.m_World.z, tree.m_pType->m_fSize[2]});
  }
  m_nPlaced += static_cast<std::size_t>(link.m_nCount);
}

// The grid covers the outline's box with cells at least as wide as the largest spacing of
// two trees, so a conflicting tree always lies in a neighbouring cell.
void CForestsCreator::ResetGrid() {
  float minX = m_Outline.Vertices()[0].x, maxX = minX, minZ = m_Outline.Vertices()[0].z, maxZ = minZ;
  for (const D3DXVECTOR3& v : m_Outline.Vertices()) {
    minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
  }
  float largest = 0.0f;
  for (const auto& types : m_Types)
    for (const ST_FOREST_TREE_TYPE& t : types) largest = std::max(largest, t.m_fSize[2]);
  const double width = static_cast<double>(maxX) - minX, height = static_cast<double>(maxZ) - minZ;
  // The floor of 1.0 prevents a division by zero when the s2 sizes are all 0. With width and
  // height 4096 and largest 1.5 the cell is max(3, 1, 4, 4) = 4.
  const double cell = std::max({2.0 * largest, 1.0, width / kMaxGridSide, height / kMaxGridSide});
  m_fCell = static_cast<float>(cell);
  m_fGridX = minX;
  m_fGridZ = minZ;
  // One extra column gives a point on the far edge a cell of its own: 4096 / 4 + 1 = 1025.
  m_nGridW = static_cast<int>(width / cell) + 1;
  m_nGridH = static_cast<int>(height / cell) + 1;
  m_Grid.assign(static_cast<std::size_t>(m_nGridW) * static_cast<std::size_t>(m_nGridH), {});
}

int CForestsCreator::CellOf(float x, float z) const {
  // The clamp keeps a point on or just past the border, for instance through rounding, in a valid
  // cell.
  const int cx = std::clamp(static_cast<int>((static_cast<double>(x) - m_fGridX) / m_fCell), 0, m_nGridW - 1);
  const int cz = std::clamp(static_cast<int>((static_cast<double>(z) - m_fGridZ) / m_fCell), 0, m_nGridH - 1);
  return cz * m_nGridW + cx;
}

void CForestsCreator::WriteFile(const std::string& name) {
  std::string bytes;
  for (const CLink& link : m_Clusters)
    for (int i = 0; i < link.m_nCount; ++i) {
      const CLink::ST_TREE& tree = link.m_Trees[i];
      const float y = iHeightMap::GetTerrainHeight(tree.m_World.x, tree.m_World.z);
      // A tree without ground under it is left out of the file although m_nPlaced has counted it,
      // so the two progress messages can give different numbers.
      if (y <= iHeightMap::OUTSIDE) continue;
      const float yaw = static_cast<float>(CrtRand() % 360) * (kPi / 180.0f);
      const float sy = RandomFloat(0.8f, 1.3f, 100.0f);
      float sxz = RandomFloat(0.9f, 1.1f, 100.0f);
      // Mirrors the width around 1 so that a tree taller than normal is not also thinner, and the
      // reverse: sy 1.2 with sxz 0.95 gives 1.05. The result stays between 0.9 and 1.1.
      if ((sy > 1.0f && sxz < 1.0f) || (sy < 1.0f && sxz > 1.0f)) sxz = 2.0f - sxz;
      D3DXMATRIX scaling, rotation, translation, matrix;
      D3DXMatrixScaling(&scaling, sxz, sy, sxz);
      D3DXMatrixRotationY(&rotation, yaw);
      D3DXMatrixTranslation(&translation, tree.m_World.x, y, tree.m_World.z);
      // D3DX multiplies row vectors, so the left matrix acts first: scale, then turn, then move.
      // With the translation earlier, the position itself would be scaled and turned.
      D3DXMatrixMultiply(&matrix, &scaling, &rotation);
      D3DXMatrixMultiply(&matrix, &matrix, &translation);
      ST_FOREST_RECORD record;
      record.m_nIndex = tree.m_pType->m_nIndex;
      record.m_Matrix = matrix;
      CForestFile::Append(bytes, record);
    }
  const std::filesystem::path path = std::filesystem::path(m_sOutputDir) / (name + ".fst");
  std::error_code error;
  // The error code is not looked at here; a folder that could not be made shows up as a failed
  // write below.
  std::filesystem::create_directories(path.parent_path(), error);
  // Whole or not at all: a crash or a full disk must not leave a file cut short.
  std::string reason;
  if (!ReplaceFile(path.string(), bytes, &reason))
    THROW_GAME_EXCEPTION("Forest '" + name + "': could not write '" + path.string() + "': " + reason);
  Progress("Forest '" + name + "': " + std::to_string(bytes.size() / CForestFile::RECORD_BYTES) + " trees written");
}

void CForestsCreator::Progress(const std::string& text) const { g_pfnConsoleOutput((text + "\n").c_str()); }
