/*
 * Builds the wolf in code: a tree of bones, boxes and pyramids bound to them, and seven clips,
 * each a function that fills a pose for a time t in seconds. The helpers Set and Legs write turns
 * into the pose by bone name, so the names used in the clips must be those given to AddBone. The
 * palette's materials and the finished rig go into the document only at the end.
 */
#include "tools/model/gen/CreatureModels.h"

#include <cmath>
#include <string>

#include "tools/model/gen/Palette.h"
#include "tools/model/gen/Rig.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// How far the wolf walks forward (+z) in one loop of the walk clip.
constexpr float kWolfWalkTravel = 1.4f;

// Replaces the bone's turn rather than adding to it, so the last call for a bone within a clip
// wins.
void Set(const CRig& rig, ST_POSE& pose, const std::string& bone, const Vec3& turn) {
  pose.m_Turns[static_cast<std::size_t>(rig.Bone(bone))] = turn;
}

// The legs in diagonal pairs: front left with hind right.
void Legs(const CRig& rig, ST_POSE& pose, float swing, float bend) {
  // Only the pair whose sign matches the swing bends its lower legs, by bend * |swing| / 25. At
  // swing 25 and bend 35 the front left leg turns -25 above and -35 below, the hind right -25 and
  // 35, while the other pair turns 25 with straight lower legs.
  const char* legs[4] = {"Front.L", "Front.R", "Hind.L", "Hind.R"};
  const float sign[4] = {1, -1, -1, 1};
  for (int i = 0; i < 4; ++i) {
    Set(rig, pose, std::string("Upper") + legs[i], {-swing * sign[i], 0, 0});
    const float knee = i < 2 ? -bend : bend;  // front knees bend back, hocks forward
    Set(rig, pose, std::string("Lower") + legs[i], {knee * std::max(0.0f, sign[i] * swing / 25.0f), 0, 0});
  }
}

}  // namespace

void CCreatureModels::Wolf(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  CShapeBuilder& s = rig.Shapes();
  // A bone's index is the parent argument of its children, so parents come first. Positions are in
  // the same model coordinates as the boxes below.
  const int root = rig.AddBone("Root", -1, {0, 0, 0});
  const int body = rig.AddBone("Body", root, {0, 0.56f, -0.05f});
  const int chest = rig.AddBone("Chest", body, {0, 0.58f, 0.20f});
  const int neck = rig.AddBone("Neck", chest, {0, 0.66f, 0.38f});
  const int head = rig.AddBone("Head", neck, {0, 0.76f, 0.52f});
  const int jaw = rig.AddBone("Jaw", head, {0, 0.70f, 0.60f});
  const int tail1 = rig.AddBone("Tail1", body, {0, 0.62f, -0.34f});
  const int tail2 = rig.AddBone("Tail2", tail1, {0, 0.56f, -0.56f});
  s.Box({0, 0.58f, -0.12f}, {0.14f, 0.13f, 0.22f}, PAL_FUR, {body});
  s.Box({0, 0.61f, 0.22f}, {0.16f, 0.15f, 0.16f}, PAL_FUR, {chest, body, 0.3f, 2, -1});
  s.Box({0, 0.68f, 0.42f}, {0.08f, 0.09f, 0.09f}, PAL_FUR, {neck, chest, 0.3f, 2, -1}, {-30, 0, 0});
  s.Box({0, 0.78f, 0.58f}, {0.09f, 0.08f, 0.10f}, PAL_FUR, {head});
  s.Box({0, 0.75f, 0.73f}, {0.05f, 0.04f, 0.07f}, PAL_FUR, {head});                 // snout
  s.Box({0, 0.765f, 0.80f}, {0.02f, 0.015f, 0.01f}, PAL_DARK, {head});              // nose
  s.Box({0, 0.69f, 0.70f}, {0.045f, 0.02f, 0.08f}, PAL_DARK, {jaw});
  s.Box({0, 0.80f, 0.685f}, {0.06f, 0.012f, 0.005f}, PAL_GOLD, {head});             // eyes
  for (int side : {1, -1}) s.Pyramid({0.05f * static_cast<float>(side), 0.86f, 0.55f}, 0.03f, 0.02f, 0.09f, PAL_FUR, {head});
  s.Box({0, 0.60f, -0.45f}, {0.045f, 0.045f, 0.12f}, PAL_FUR, {tail1, body, 0.3f, 2, 1}, {20, 0, 0});
  s.Box({0, 0.53f, -0.65f}, {0.04f, 0.04f, 0.11f}, PAL_DARK, {tail2, tail1, 0.3f, 2, 1}, {30, 0, 0});
  for (const char* leg : {"Front.L", "Front.R", "Hind.L", "Hind.R"}) {
    const float x = std::string(leg).find(".L") != std::string::npos ? 0.11f : -0.11f;
    const bool front = leg[0] == 'F';
    const float z = front ? 0.26f : -0.24f;
    const int upper = rig.AddBone(std::string("Upper") + leg, front ? chest : body, {x, 0.52f, z});
    const int lower = rig.AddBone(std::string("Lower") + leg, upper, {x, 0.27f, z});
    // Boxes are given by centre and half sizes: the upper one reaches from y 0.53 down to 0.27 and
    // the lower from 0.28 to 0.02, so they overlap at the lower bone's height of 0.27. The foot
    // rests on y = 0.
    s.Box({x, 0.40f, z}, {0.045f, 0.13f, 0.05f}, PAL_FUR, {upper, front ? chest : body, 0.3f});
    s.Box({x, 0.15f, z}, {0.035f, 0.13f, 0.04f}, PAL_FUR, {lower, upper, 0.3f});
    s.Box({x, 0.02f, z + 0.03f}, {0.04f, 0.02f, 0.06f}, PAL_DARK, {lower});
  }
  // The clips hold this pointer, so they may run only while the local rig exists; Write is called
  // within that time.
  const CRig* r = &rig;
  rig.AddClip("idle", 2.0f, [r](float t, ST_POSE& pose) {
    // The sines run through whole periods in 2 s, so the first and last poses agree. The second
    // tail bone trails the first by 0.8 radians, about 0.13 s.
    const float breath = std::sin(kPi * t);
    Set(*r, pose, "Chest", {2 * breath, 0, 0});
    Set(*r, pose, "Head", {5 * breath, 10 * std::sin(kPi * t / 2 * 2), 0});
    Set(*r, pose, "Tail1", {-10, 20 * std::sin(2 * kPi * t), 0});
    Set(*r, pose, "Tail2", {0, 25 * std::sin(2 * kPi * t - 0.8f), 0});
  });
  rig.AddClip("walk", 1.0f, [r](float t, ST_POSE& pose) {
    const float phase = 2 * kPi * t;
    Legs(*r, pose, 25 * std::sin(phase), 35);
    Set(*r, pose, "Head", {4 * std::sin(2 * phase), 0, 0});
    Set(*r, pose, "Tail1", {-5, 12 * std::sin(phase), 0});
    // The limbs are back at their start at t = 1, but the root is then 1.4 further on. The
    // absolute sine lifts the body twice per loop, once for each leg pair's swing.
    pose.m_RootShift = {0, 0.02f * std::fabs(std::sin(phase)), kWolfWalkTravel * t};  // forward, +z
  });
  rig.AddClip("attack", 1.0f, [r](float t, ST_POSE& pose) {
    // Crouch (0 - 0.35 s), lunge and bite (0.35 - 0.6 s), back.
    const float crouch = t < 0.35f ? t / 0.35f : (t < 0.6f ? 1 - (t - 0.35f) / 0.25f : 0);
    // The pieces of both curves meet at 0.35 s and 0.6 s, so nothing jumps. At 0.475 s crouch and
    // lunge are both 0.5, which gives the neck 2.5 and the root shift (0, -0.01, 0.15).
    const float lunge = t < 0.35f ? 0 : (t < 0.6f ? (t - 0.35f) / 0.25f : 1 - (t - 0.6f) / 0.4f);
    Set(*r, pose, "Body", {-8 * lunge, 0, 0});
    Set(*r, pose, "Neck", {20 * crouch - 15 * lunge, 0, 0});
    Set(*r, pose, "Jaw", {35 * lunge, 0, 0});
    Set(*r, pose, "Tail1", {-25 * crouch, 0, 0});
    Legs(*r, pose, 0, 0);
    pose.m_RootShift = {0, -0.08f * crouch + 0.06f * lunge, 0.3f * lunge};
  });
  rig.AddClip("death", 1.0f, [r](float t, ST_POSE& pose) {
    // Rolls onto its side and sinks to the ground; the last frame lies still.
    const float fall = std::min(1.0f, t / 0.8f);
    // The other bones all hang from Root, so this turn lays down the whole wolf. fall stays at 1
    // from 0.8 s on, which holds the final pose.
    Set(*r, pose, "Root", {0, 0, 85 * fall});
    Set(*r, pose, "Neck", {-20 * fall, 0, 0});
    Set(*r, pose, "Jaw", {15 * fall, 0, 0});
    Set(*r, pose, "Tail1", {-15 * fall, 0, 0});
    Legs(*r, pose, 20 * fall, 30 * fall);
    pose.m_RootShift = {0, -0.3f * fall, 0};
  });
  // The clips of the battle, after the world map's; none travels. Struck (the impact at
  // 0.3 s): the wolf shies back with its head low.
  rig.AddClip("defence", 1.0f, [r](float t, ST_POSE& pose) {
    // Half a sine: zero at the start, full at 0.4 s and back at rest from 0.8 s on, where the
    // limit keeps it from going negative.
    const float hit = std::sin(kPi * std::min(1.0f, t / 0.8f));
    Set(*r, pose, "Body", {6 * hit, 0, 0});
    Set(*r, pose, "Neck", {25 * hit, 0, 0});
    Set(*r, pose, "Head", {-10 * hit, 15 * hit, 0});
    Set(*r, pose, "Tail1", {25 * hit, 0, 0});
    Legs(*r, pose, -10 * hit, 20 * hit);
    pose.m_RootShift = {0, -0.05f * hit, -0.1f * hit};
  });
  // A howl (its height at 0.6 s): the head goes up, the jaw opens.
  rig.AddClip("cast", 1.2f, [r](float t, ST_POSE& pose) {
    const float up = std::sin(kPi * std::min(1.0f, t / 1.2f));
    Set(*r, pose, "Body", {-10 * up, 0, 0});
    Set(*r, pose, "Neck", {-45 * up, 0, 0});
    Set(*r, pose, "Head", {-15 * up, 0, 0});
    Set(*r, pose, "Jaw", {25 * up, 0, 0});
    Set(*r, pose, "Tail1", {-20 * up, 0, 0});
  });
  // Triumph: two playful hops with a wagging tail.
  rig.AddClip("victory", 2.0f, [r](float t, ST_POSE& pose) {
    // The absolute sine is zero at 0, 1 and 2 s and peaks at 0.5 and 1.5 s. At a peak the swing of
    // 15 bends one leg pair by 25 * 15 / 25 = 15.
    const float hop = std::fabs(std::sin(kPi * t / 1.0f));
    Legs(*r, pose, 15 * hop, 25 * hop);
    Set(*r, pose, "Neck", {-15 * hop, 0, 0});
    Set(*r, pose, "Tail1", {-25, 30 * std::sin(4 * kPi * t), 0});
    Set(*r, pose, "Tail2", {0, 30 * std::sin(4 * kPi * t - 0.8f), 0});
    pose.m_RootShift = {0, 0.12f * hop, 0};
  });
  CPalette::AddMaterials(document);
  rig.Write(document, "Wolf");
}
