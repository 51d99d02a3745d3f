/*
 * Builds the skinned figures of the town: a smith at his anvil, a dog and a gate with two wings.
 * Each method follows the same path: it adds the bones with their joints in model space, binds
 * boxes to them, defines clips that set bone turns from the time, then adds the palette and writes
 * the rig. The clips find their bones by name through TurnBone, so the names there must match
 * those given to AddBone.
 */
#include "tools/model/gen/TownFigureModels.h"

#include <cmath>
#include <string>

#include "tools/model/gen/Palette.h"
#include "tools/model/gen/Rig.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Replaces the bone's whole turn. The name must exist in the rig: Bone returns -1 for an unknown
// one, which would become a huge index here.
void TurnBone(const CRig& rig, ST_POSE& pose, const std::string& bone, const Vec3& turn) {
  pose.m_Turns[static_cast<std::size_t>(rig.Bone(bone))] = turn;
}

float Ease(float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}

}  // namespace

void CTownFigureModels::Smith(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  CShapeBuilder& s = rig.Shapes();
  const int root = rig.AddBone("Root", -1, {0, 0, 0});
  const int body = rig.AddBone("Body", root, {0, 0.95f, 0});
  const int head = rig.AddBone("Head", body, {0, 1.58f, 0});
  const int arm = rig.AddBone("Arm.R", body, {-0.26f, 1.48f, 0});
  const int fore = rig.AddBone("Forearm.R", arm, {-0.26f, 1.20f, 0});
  const int left = rig.AddBone("Arm.L", body, {0.26f, 1.48f, 0});
  s.Box({0, 1.22f, 0}, {0.21f, 0.28f, 0.13f}, PAL_LEATHER, {body});          // apron over the chest
  // Legs, block and anvil hang on the root, which the clips leave still, so they stay put while
  // the body leans.
  s.Box({0, 0.48f, 0}, {0.17f, 0.47f, 0.10f}, PAL_DARK, {root});             // legs
  s.Box({0, 1.72f, 0.01f}, {0.11f, 0.13f, 0.11f}, PAL_SKIN, {head});
  s.Box({0, 1.63f, 0.11f}, {0.08f, 0.05f, 0.02f}, PAL_DARK, {head});          // beard
  s.Box({0.26f, 1.22f, 0}, {0.06f, 0.27f, 0.06f}, PAL_SKIN, {left});
  s.Box({-0.26f, 1.35f, 0}, {0.065f, 0.14f, 0.065f}, PAL_SKIN, {arm});
  s.Box({-0.26f, 1.08f, 0.02f}, {0.055f, 0.13f, 0.055f}, PAL_SKIN, {fore});
  // The hammer has no bone of its own; bound to the forearm, it follows the whole arm chain.
  s.Box({-0.26f, 0.93f, 0.12f}, {0.02f, 0.02f, 0.14f}, PAL_WOOD, {fore});    // hammer shaft
  s.Box({-0.26f, 0.93f, 0.27f}, {0.05f, 0.04f, 0.04f}, PAL_STEEL, {fore});   // hammer head
  s.Box({-0.30f, 0.38f, 0.55f}, {0.12f, 0.19f, 0.10f}, PAL_WOOD, {root});    // the anvil's block
  s.Box({-0.30f, 0.64f, 0.55f}, {0.10f, 0.07f, 0.24f}, PAL_STEEL, {root});   // the anvil
  // The clips hold a pointer to this local rig. That works because Write, which calls them, runs
  // before the method returns.
  const CRig* r = &rig;
  rig.AddClip("hammer", 1.0f, [r](float t, ST_POSE& pose) {
    // Raises the hammer (0 - 0.6 s), strikes (0.6 - 0.75 s), lifts it off.
    const float lift = t < 0.6f ? Ease(t / 0.6f) : (t < 0.75f ? 1 - (t - 0.6f) / 0.15f : 0.2f * (1 - t) / 0.25f);
    // The lift eases up to 1 at 0.6 s, drops in a straight line for the blow, then runs from 0.2
    // back to 0 at 1 s, the value it started with, so the clip can repeat. Negative x turns swing
    // a hanging arm forwards: the upper arm goes from -20 degrees at lift 0 to -90 at lift 1.
    TurnBone(*r, pose, "Arm.R", {-70 * lift - 20, 0, 0});
    TurnBone(*r, pose, "Forearm.R", {-40 * lift, 0, 0});
    TurnBone(*r, pose, "Body", {6 - 6 * lift, 0, 0});
    TurnBone(*r, pose, "Head", {10, 0, 0});
  });
  rig.AddClip("rest", 2.0f, [r](float t, ST_POSE& pose) {
    // Straightens up and wipes his brow with the free hand.
    const float wipe = std::sin(kPi * t / 2);
    TurnBone(*r, pose, "Arm.L", {-150 * wipe, 0, -20 * wipe});
    TurnBone(*r, pose, "Arm.R", {-20, 0, 0});
    TurnBone(*r, pose, "Head", {-8 * wipe, 15 * std::sin(kPi * t), 0});
  });
  CPalette::AddMaterials(document);
  rig.Write(document, "Smith");
}

void CTownFigureModels::Dog(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  CShapeBuilder& s = rig.Shapes();
  const int root = rig.AddBone("Root", -1, {0, 0, 0});
  const int head = rig.AddBone("Head", root, {0, 0.38f, 0.12f});
  const int tail = rig.AddBone("Tail", root, {0, 0.08f, -0.18f});
  // The sitting pose is in the geometry: the box itself is tilted with its front end up, while the
  // bones have no bind rotation.
  s.Box({0, 0.16f, -0.06f}, {0.09f, 0.12f, 0.13f}, PAL_WOOD, {root}, {-35, 0, 0});  // sitting body
  for (int side : {1, -1}) {
    const float x = 0.06f * static_cast<float>(side);
    s.Box({x, 0.10f, 0.08f}, {0.025f, 0.10f, 0.025f}, PAL_WOOD, {root});              // front legs
    s.Box({x, 0.04f, -0.10f}, {0.035f, 0.04f, 0.08f}, PAL_WOOD, {root});              // haunches
    s.Pyramid({0.04f * static_cast<float>(side), 0.46f, 0.12f}, 0.02f, 0.015f, 0.06f, PAL_DARK, {head});
  }
  s.Box({0, 0.41f, 0.14f}, {0.06f, 0.06f, 0.07f}, PAL_WOOD, {head});
  s.Box({0, 0.39f, 0.23f}, {0.035f, 0.03f, 0.04f}, PAL_WOOD, {head});   // muzzle
  s.Box({0, 0.40f, 0.27f}, {0.012f, 0.01f, 0.005f}, PAL_DARK, {head});  // nose
  s.Box({0, 0.12f, -0.28f}, {0.015f, 0.015f, 0.09f}, PAL_DARK, {tail}, {-30, 0, 0});
  const CRig* r = &rig;
  rig.AddClip("wag", 1.0f, [r](float t, ST_POSE& pose) {
    // Two full swings of the tail in the second against one nod of the head. Both are 0 at the
    // start and the end, so the clip repeats without a jump.
    TurnBone(*r, pose, "Tail", {0, 35 * std::sin(4 * kPi * t), 0});
    TurnBone(*r, pose, "Head", {4 * std::sin(2 * kPi * t), 0, 0});
  });
  rig.AddClip("look", 2.0f, [r](float t, ST_POSE& pose) {
    // One full wave in 2 s: 45 degrees to one side at 0.5 s, to the other at 1.5 s, with the head
    // tilting in step.
    TurnBone(*r, pose, "Head", {0, 45 * std::sin(kPi * t), 8 * std::sin(kPi * t)});
    TurnBone(*r, pose, "Tail", {0, 10 * std::sin(2 * kPi * t), 0});
  });
  CPalette::AddMaterials(document);
  rig.Write(document, "Dog");
}

void CTownFigureModels::TownGate(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  CShapeBuilder& s = rig.Shapes();
  const int root = rig.AddBone("Root", -1, {0, 0, 0});
  // Hinges at the posts; each wing reaches to the middle.
  const int wingL = rig.AddBone("Wing.L", root, {2.0f, 0, 0});
  const int wingR = rig.AddBone("Wing.R", root, {-2.0f, 0, 0});
  for (int side : {1, -1}) {
    const float x = static_cast<float>(side);
    s.Box({2.15f * x, 1.7f, 0}, {0.15f, 1.7f, 0.15f}, PAL_STONE, {root});               // posts
    const int wing = side > 0 ? wingL : wingR;
    // Spans 0.02 to 1.98 from the middle, which leaves a narrow slit between the wings and keeps
    // the planks clear of the post's inner face at 2.0.
    s.Box({1.0f * x, 1.4f, 0}, {0.98f, 1.35f, 0.06f}, PAL_WOOD, {wing});                // planks
    s.Box({1.0f * x, 2.2f, -0.08f}, {0.95f, 0.08f, 0.03f}, PAL_DARK, {wing});           // iron bands
    s.Box({1.0f * x, 0.6f, -0.08f}, {0.95f, 0.08f, 0.03f}, PAL_DARK, {wing});
  }
  s.Box({0, 3.5f, 0}, {2.3f, 0.15f, 0.2f}, PAL_STONE, {root});                           // lintel
  const CRig* r = &rig;
  // The wings swing outwards (away from +z, the town's side) about their hinges.
  auto wings = [r](ST_POSE& pose, float open) {
    // The hinges are the bones' joints at x = 2 and x = -2, so opposite signs make the wings
    // mirror each other.
    TurnBone(*r, pose, "Wing.L", {0, 100 * open, 0});
    TurnBone(*r, pose, "Wing.R", {0, -100 * open, 0});
  };
  rig.AddClip("closed", 1.0f, [wings](float, ST_POSE& pose) { wings(pose, 0); });
  // The clip lasts 1 s, so the time serves directly as the opening fraction. It begins in the pose
  // of "closed" and ends in that of "open", so the three clips join up.
  rig.AddClip("opening", 1.0f, [wings](float t, ST_POSE& pose) { wings(pose, Ease(t)); });
  rig.AddClip("open", 1.0f, [wings](float, ST_POSE& pose) { wings(pose, 1); });
  CPalette::AddMaterials(document);
  rig.Write(document, "TownGate");
}
