/*
 * Builds an animated torso, a sphere and a stick figure from simple shapes. The torso collects
 * bones, skinned boxes and a clip in a rig, which writes them to the document in one go at the
 * end. The two still models fill a shape builder and put its mesh on a single node at the origin.
 * Each method adds the palette's materials before it writes its mesh, and the shapes refer to them
 * by PAL_ index.
 */
#include "tools/model/gen/ViewerModels.h"

#include <cmath>
#include <vector>

#include "tools/model/gen/Palette.h"
#include "tools/model/gen/Rig.h"
#include "tools/model/gen/ShapeBuilder.h"

namespace {

constexpr float kPi = 3.14159265f;
const float kIdentity[4] = {0, 0, 0, 1};

// A point of the unit sphere at latitude row r of `rows` (0 the south pole) and column c.
Vec3 SpherePoint(int r, int rows, int c, int columns) {
  const float latitude = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rows);
  // Column c = columns comes round to the place of column 0, so the last face of a row closes the
  // sphere without a special case.
  const float longitude = 2 * kPi * static_cast<float>(c) / static_cast<float>(columns);
  return {std::cos(latitude) * std::cos(longitude), std::sin(latitude), std::cos(latitude) * std::sin(longitude)};
}

}  // namespace

void CViewerModels::Torso(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  const int pelvis = rig.AddBone("Pelvis", -1, {0, 0.5f, 0});
  const int chest = rig.AddBone("Chest", pelvis, {0, 0.8f, 0});
  const int head = rig.AddBone("Head", chest, {0, 1.3f, 0});
  // The bones are placed in the same model space as the boxes. The arm bones sit at y = 1.2, near
  // the top of the arm boxes (0.69 to 1.21), so the arms swing from the shoulder.
  const int armL = rig.AddBone("Arm.L", chest, {0.32f, 1.2f, 0});
  const int armR = rig.AddBone("Arm.R", chest, {-0.32f, 1.2f, 0});
  CShapeBuilder& s = rig.Shapes();
  s.Box({0, 0.45f, 0}, {0.22f, 0.12f, 0.14f}, PAL_LEATHER, {pelvis});                // hips
  s.Box({0, 0.95f, 0}, {0.26f, 0.3f, 0.16f}, PAL_FUR, {chest, pelvis, 0.3f, 1, -1});  // chest, bending at the waist
  s.Box({0, 1.42f, 0.02f}, {0.12f, 0.13f, 0.13f}, PAL_FUR, {head});                  // head
  s.Box({0, 1.40f, 0.16f}, {0.05f, 0.04f, 0.05f}, PAL_DARK, {head});                 // snout
  s.Box({0.36f, 0.95f, 0}, {0.06f, 0.26f, 0.06f}, PAL_FUR, {armL});                  // arms
  s.Box({-0.36f, 0.95f, 0}, {0.06f, 0.26f, 0.06f}, PAL_FUR, {armR});
  // 30 frames at 30 per second: 29 intervals.
  const float seconds = 29.0f / 30.0f;
  rig.AddClip("twist", seconds, [=](float t, ST_POSE& pose) {
    // One full sine over the clip: the wave is zero at both ends, so the clip loops, and it peaks
    // at a quarter of the time, with the chest at 25 degrees.
    const float wave = std::sin(2 * kPi * t / seconds);
    pose.m_Turns[static_cast<std::size_t>(chest)] = {0, 25 * wave, 0};
    pose.m_Turns[static_cast<std::size_t>(armL)] = {40 * wave, 0, 0};
    pose.m_Turns[static_cast<std::size_t>(armR)] = {-40 * wave, 0, 0};
    // The sign is opposite to the chest's, so the head turns against it.
    pose.m_Turns[static_cast<std::size_t>(head)] = {0, -15 * wave, 0};
  });
  CPalette::AddMaterials(document);
  rig.Write(document, "torso");
}

void CViewerModels::SphereIdent(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  CShapeBuilder shapes(PAL_COUNT);
  const int rows = 12, columns = 16;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Counter-clockwise seen from outside; the poles' rows make triangles.
      std::vector<Vec3> corners = {SpherePoint(r, rows, c, columns), SpherePoint(r + 1, rows, c, columns),
                                   SpherePoint(r + 1, rows, c + 1, columns), SpherePoint(r, rows, c + 1, columns)};
      // At the south pole corners 0 and 3 fall together, and in the last row corners 1 and 2 do.
      // Dropping one of each pair leaves a triangle without a zero-length edge.
      if (r == 0) corners.erase(corners.begin() + 3);
      if (r == rows - 1) corners.erase(corners.begin() + 1);
      // The flags are sized after the erasing, so their count matches the three or four corners
      // left.
      shapes.Face(corners, PAL_BLUE, {}, std::vector<bool>(corners.size(), false));
    }
  }
  // The temporary Vec3 lives until the end of this statement, so its pointer is good for this call
  // alone.
  const int node = document.AddNode("SphereIdent", Vec3{0, 0, 0}.data(), kIdentity, -1);
  document.SetMesh(node, document.AddMesh("SphereIdent", shapes.Primitives()));
}

void CViewerModels::Skeleton(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  CShapeBuilder bones(PAL_COUNT);
  bones.Box({0, 1.65f, 0}, {0.1f, 0.12f, 0.1f}, PAL_WHITE);                  // skull
  bones.Box({0, 1.2f, 0}, {0.03f, 0.32f, 0.03f}, PAL_WHITE);                 // spine
  bones.Box({0, 1.38f, 0}, {0.22f, 0.03f, 0.03f}, PAL_WHITE);                // shoulders
  bones.Box({0, 0.9f, 0}, {0.15f, 0.03f, 0.03f}, PAL_WHITE);                 // hips
  // The legs span y = 0 to 0.9, from the ground to the hips; the arms hang from the shoulder bar
  // at 1.38 down to 0.82.
  for (float side : {1.0f, -1.0f}) {
    bones.Box({0.22f * side, 1.1f, 0}, {0.025f, 0.28f, 0.025f}, PAL_WHITE);  // arms
    bones.Box({0.13f * side, 0.45f, 0}, {0.03f, 0.45f, 0.03f}, PAL_WHITE);   // legs
  }
  for (int rib = 0; rib < 4; ++rib)
    bones.Box({0, 1.3f - 0.08f * static_cast<float>(rib), 0.04f}, {0.13f, 0.012f, 0.06f}, PAL_WHITE);
  const int node = document.AddNode("Skeleton", Vec3{0, 0, 0}.data(), kIdentity, -1);
  document.SetMesh(node, document.AddMesh("Skeleton", bones.Primitives()));
}
