/*
 * Builds the three models of each forest tree: the tree itself, its crossed planes and its stump.
 * Every public template turns its kind into a fir flag and hands over to a builder in the unnamed
 * namespace. That builder adds the five materials, collects its shapes in shape builders and hangs
 * each finished mesh on a node. The sizes are fractions of one class height, so a tree's models
 * stay in proportion to each other.
 */
#include "tools/model/gen/TreeModels.h"

#include <cmath>
#include <string>

#include "tools/model/gen/ShapeBuilder.h"

namespace {

constexpr float kPi = 3.14159265f;
const float kOrigin[3] = {0, 0, 0};
const float kNoTurn[4] = {0, 0, 0, 1};

// The tree materials, each with its texture (made by corvanex-treetextures).
enum E_TREE_MATERIAL : int { TM_FIR_BARK, TM_BIRCH_BARK, TM_NEEDLES, TM_LEAVES, TM_CUT, TM_COUNT };

void AddTreeMaterials(CGltfDocument& document) {
  const float white[4] = {1, 1, 1, 1};
  // The indexes of the new materials are not kept: the names must stand in the order of
  // E_TREE_MATERIAL, as the shapes pick their material by its enum value.
  for (const char* name : {"TreeFirBark", "TreeBirchBark", "TreeNeedles", "TreeLeaves", "TreeCut"})
    document.AddMaterial(name, white, std::string(name) + ".dds");
}

int Bark(bool fir) { return fir ? TM_FIR_BARK : TM_BIRCH_BARK; }
int Crown(bool fir) { return fir ? TM_NEEDLES : TM_LEAVES; }

// The height of a tree of the size class (1 large .. 3 small).
float ClassHeight(int cls) { return cls == 1 ? 12.0f : cls == 2 ? 8.0f : 4.5f; }

// A fir: a thin trunk and four stacked cones; a birch: a white trunk and a crown of turned
// boxes. The foliage node sits at the top of the trunk's lower part, so its sway pivots there.
void TreeModel(CGltfDocument& document, bool fir, int cls) {
  AddTreeMaterials(document);
  const float h = ClassHeight(cls);
  CShapeBuilder trunk(TM_COUNT), foliage(TM_COUNT);
  const float thick = h * (fir ? 0.025f : 0.02f);
  trunk.Box({0, h * 0.3f, 0}, {thick, h * 0.3f, thick}, Bark(fir));
  // The foliage node stands at this height, so the foliage shapes below measure y from here and
  // not from the ground.
  const float pivot = h * 0.3f;
  if (fir) {
    for (int layer = 0; layer < 4; ++layer) {
      const float f = static_cast<float>(layer);
      const float half = h * (0.24f - 0.045f * f);
      // Each cone starts below the tip of the one under it, so no gap shows: the lowest spans
      // -0.12h to 0.24h and the next starts at 0.05h. The last tip lies 0.63h above the pivot,
      // 0.93h above the ground.
      foliage.Pyramid({0, h * (0.17f * f - 0.12f), 0}, half, half, h * (0.36f - 0.04f * f), TM_NEEDLES);
    }
  } else {
    // The thinner upper trunk runs from 0.30h to 0.94h, inside the crown. As part of the trunk
    // mesh it stays still while the leaves sway.
    trunk.Box({0, h * 0.62f, 0}, {thick * 0.7f, h * 0.32f, thick * 0.7f}, TM_BIRCH_BARK);
    for (int blob = 0; blob < 5; ++blob) {
      // Five steps of 72 degrees close the circle; blob % 3 below staggers the heights as 0.28h,
      // 0.34h, 0.40h, 0.28h, 0.34h.
      const float a = 72.0f * static_cast<float>(blob);
      const float r = h * 0.1f;
      const Vec3 at = {r * std::cos(a * kPi / 180), h * (0.28f + 0.06f * static_cast<float>(blob % 3)),
                       r * std::sin(a * kPi / 180)};
      foliage.Box(at, {h * 0.14f, h * 0.16f, h * 0.14f}, TM_LEAVES, {}, {10.0f * static_cast<float>(blob), a, 15});
    }
  }
  const int root = document.AddNode("Trunk", kOrigin, kNoTurn);
  document.SetMesh(root, document.AddMesh("Trunk", trunk.Primitives()));
  const float at[3] = {0, pivot, 0};
  const int crown = document.AddNode("Foliage", at, kNoTurn, root);
  document.SetMesh(crown, document.AddMesh("Foliage", foliage.Primitives()));

  // Sway: a small tilt about x and z over two seconds, back to the start.
  ST_GLTF_CHANNEL sway;
  sway.m_nNode = crown;
  sway.m_sPath = "rotation";
  // Nine keys 0.25 s apart: key 8 at 2 s repeats the pose of key 0, so the loop has no jump.
  for (int k = 0; k <= 8; ++k) {
    const float phase = 2 * kPi * static_cast<float>(k) / 8;
    // The -3 makes the z tilt start at zero, so the clip begins in the rest pose; z then runs down
    // to -6 degrees at k = 4 and back.
    const auto q = EulerQuaternion({2.0f * std::sin(phase), 0, 3.0f * std::cos(phase) - 3.0f});
    sway.m_Times.push_back(0.25f * static_cast<float>(k));
    sway.m_Values.insert(sway.m_Values.end(), q.begin(), q.end());
  }
  document.AddAnimation("Sway", {sway});
}

// Two crossed upright planes the size of the tree, each face drawn from both sides.
void PlanesModel(CGltfDocument& document, bool fir, int cls) {
  AddTreeMaterials(document);
  // w is half the plane's width: a large fir is 12 high and 6 wide.
  const float h = ClassHeight(cls), w = h * (fir ? 0.25f : 0.3f);
  CShapeBuilder planes(TM_COUNT);
  for (int k = 0; k < 2; ++k) {
    const float dx = k == 0 ? w : 0, dz = k == 0 ? 0 : w;
    const std::vector<Vec3> front = {{-dx, 0, -dz}, {dx, 0, dz}, {dx, h, dz}, {-dx, h, -dz}};
    const std::vector<Vec3> back = {front[3], front[2], front[1], front[0]};
    planes.Face(front, Crown(fir), {}, {});
    planes.Face(back, Crown(fir), {}, {});
  }
  const int node = document.AddNode("Planes", kOrigin, kNoTurn);
  document.SetMesh(node, document.AddMesh("Planes", planes.Primitives()));
}

void StumpModel(CGltfDocument& document, bool fir, int cls) {
  AddTreeMaterials(document);
  const float h = ClassHeight(cls), r = h * 0.04f;
  CShapeBuilder stump(TM_COUNT);
  stump.Box({0, r, 0}, {r, r, r}, Bark(fir));
  // This slab spans 2.0r to 2.1r, so it rests exactly on the block's top.
  stump.Box({0, r * 2.05f, 0}, {r * 0.9f, r * 0.05f, r * 0.9f}, TM_CUT);  // the cut
  const int node = document.AddNode("Stump", kOrigin, kNoTurn);
  document.SetMesh(node, document.AddMesh("Stump", stump.Primitives()));
}

}  // namespace

template <int Kind, int Class>
void CTreeModels::Tree(CGltfDocument& document) {
  TreeModel(document, Kind == TREE_FIR, Class);
}
template <int Kind, int Class>
void CTreeModels::Planes(CGltfDocument& document) {
  PlanesModel(document, Kind == TREE_FIR, Class);
}
template <int Kind, int Class>
void CTreeModels::Stump(CGltfDocument& document) {
  StumpModel(document, Kind == TREE_FIR, Class);
}

// The template bodies are visible in this source alone, so a new kind or class needs its own line
// below, or its users fail to link.
#define CORVANEX_TREE_MODELS(KIND, CLASS)                                  \
  template void CTreeModels::Tree<KIND, CLASS>(CGltfDocument&);            \
  template void CTreeModels::Planes<KIND, CLASS>(CGltfDocument&);          \
  template void CTreeModels::Stump<KIND, CLASS>(CGltfDocument&);
CORVANEX_TREE_MODELS(TREE_FIR, 1)
CORVANEX_TREE_MODELS(TREE_FIR, 2)
CORVANEX_TREE_MODELS(TREE_FIR, 3)
CORVANEX_TREE_MODELS(TREE_BIRCH, 1)
CORVANEX_TREE_MODELS(TREE_BIRCH, 2)
CORVANEX_TREE_MODELS(TREE_BIRCH, 3)
#undef CORVANEX_TREE_MODELS
