#include "tools/model/gen/HeroModels.h"

#include <cmath>

#include "tools/model/gen/Palette.h"
#include "tools/model/gen/Rig.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct ST_HERO_COLOURS {
  int m_nTorso, m_nBelly, m_nArms, m_nLegs, m_nFeet;
};

// A blend of the box's corners on one side with a second bone.
ST_SKIN_BIND Soft(int bone, int other, float weight, int sign = 1) { return {bone, other, weight, 1, sign}; }

float Smooth(float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}

// The skeleton and body every hero shares. Left is +x (the figure faces +z).
void Body(CRig& rig, const ST_HERO_COLOURS& c) {
  const int root = rig.AddBone("Root", -1, {0, 0, 0});
  const int pelvis = rig.AddBone("Pelvis", root, {0, 0.95f, 0});
  const int spine = rig.AddBone("Spine", pelvis, {0, 1.15f, 0});
  const int chest = rig.AddBone("Chest", spine, {0, 1.35f, 0});
  const int neck = rig.AddBone("Neck", chest, {0, 1.55f, 0});
  const int head = rig.AddBone("Head", neck, {0, 1.62f, 0});
  CShapeBuilder& s = rig.Shapes();
  s.Box({0, 0.95f, 0}, {0.17f, 0.08f, 0.10f}, c.m_nBelly, {pelvis});
  s.Box({0, 1.13f, 0}, {0.15f, 0.10f, 0.09f}, c.m_nBelly, Soft(spine, pelvis, 0.3f, -1));
  s.Box({0, 1.38f, 0}, {0.19f, 0.14f, 0.11f}, c.m_nTorso, Soft(chest, spine, 0.3f, -1));
  s.Box({0, 1.575f, 0}, {0.05f, 0.045f, 0.05f}, PAL_SKIN, {neck});
  s.Box({0, 1.72f, 0.01f}, {0.10f, 0.11f, 0.11f}, PAL_SKIN, {head});
  s.Box({0, 1.74f, 0.115f}, {0.06f, 0.015f, 0.005f}, PAL_DARK, {head});  // eyes
  for (int side : {1, -1}) {
    const char* suffix = side > 0 ? ".L" : ".R";
    const float x = 0.25f * static_cast<float>(side), hip = 0.10f * static_cast<float>(side);
    const int upper = rig.AddBone(std::string("UpperArm") + suffix, chest, {x, 1.48f, 0});
    const int fore = rig.AddBone(std::string("Forearm") + suffix, upper, {x, 1.22f, 0});
    const int hand = rig.AddBone(std::string("Hand") + suffix, fore, {x, 0.97f, 0});
    const int thigh = rig.AddBone(std::string("Thigh") + suffix, pelvis, {hip, 0.92f, 0});
    const int shin = rig.AddBone(std::string("Shin") + suffix, thigh, {hip, 0.50f, 0});
    const int foot = rig.AddBone(std::string("Foot") + suffix, shin, {hip, 0.08f, 0});
    s.Box({x, 1.35f, 0}, {0.06f, 0.14f, 0.06f}, c.m_nArms, Soft(upper, chest, 0.2f));
    s.Box({x, 1.09f, 0}, {0.05f, 0.13f, 0.05f}, c.m_nArms, Soft(fore, upper, 0.3f));
    s.Box({x, 0.91f, 0.01f}, {0.04f, 0.06f, 0.05f}, PAL_SKIN, {hand});
    s.Box({hip, 0.71f, 0}, {0.075f, 0.21f, 0.075f}, c.m_nLegs, Soft(thigh, pelvis, 0.3f));
    s.Box({hip, 0.30f, 0}, {0.06f, 0.20f, 0.06f}, c.m_nLegs, Soft(shin, thigh, 0.3f));
    s.Box({hip, 0.04f, 0.05f}, {0.06f, 0.04f, 0.11f}, c.m_nFeet, {foot});
  }
}

// Turns of one side's bone pair: left gets the angles, right the mirrored ones (z and y
// negated) so that "outward" means the same on both sides.
void Sides(const CRig& rig, ST_POSE& pose, const std::string& bone, const Vec3& left, const Vec3& right) {
  pose.m_Turns[static_cast<std::size_t>(rig.Bone(bone + ".L"))] = left;
  pose.m_Turns[static_cast<std::size_t>(rig.Bone(bone + ".R"))] = {right[0], -right[1], -right[2]};
}

void Turn(const CRig& rig, ST_POSE& pose, const std::string& bone, const Vec3& turn) {
  pose.m_Turns[static_cast<std::size_t>(rig.Bone(bone))] = turn;
}

// How far a hero walks forward (+z) in one loop of the walk clip.
constexpr float kHeroWalkTravel = 2.2f;

// A bump that rises from 0 at a to 1 at b, holds, and falls back to 0 from c to d.
float Bump(float t, float a, float b, float c, float d) { return Smooth((t - a) / (b - a)) * (1 - Smooth((t - c) / (d - c))); }

// The clips of the battle, after the world map's: defence, death, cast and victory. None of
// them travels: each ends where it began, so they keep their motion in the bones. Their key
// frames (the impact of a blow, the release of a spell) are named in content/Units.lua.
void BattleClips(CRig& rig, float weaponLift) {
  const CRig* r = &rig;
  // Struck (the impact at 0.3 s): the body flinches back behind raised arms and recovers.
  rig.AddClip("defence", 1.0f, [r](float t, ST_POSE& pose) {
    const float hit = Bump(t, 0.05f, 0.3f, 0.45f, 1.0f);
    Turn(*r, pose, "Chest", {-18 * hit, 0, 0});
    Turn(*r, pose, "Head", {-12 * hit, 0, 0});
    Sides(*r, pose, "UpperArm", {-50 * hit, 0, 10}, {-50 * hit, 0, 10});
    Sides(*r, pose, "Forearm", {-60 * hit, 0, 0}, {-60 * hit, 0, 0});
    Sides(*r, pose, "Thigh", {-10 * hit, 0, 0}, {12 * hit, 0, 0});
    Sides(*r, pose, "Shin", {15 * hit, 0, 0}, {5 * hit, 0, 0});
    pose.m_RootShift = {0, -0.04f * hit, -0.12f * hit};
  });
  // Killed (the blow lands at 0.2 s): the knees give, the body falls onto its back (about
  // the feet) and lies still from 1.2 s on.
  rig.AddClip("death", 1.5f, [r](float t, ST_POSE& pose) {
    const float give = Smooth(t / 0.4f), fall = Smooth((t - 0.2f) / 1.0f);
    Turn(*r, pose, "Root", {-84 * fall, 0, 0});
    Turn(*r, pose, "Head", {25 * give - 15 * fall, 0, 0});
    Sides(*r, pose, "UpperArm", {-40 * fall, 0, 25 * fall}, {-30 * fall, 0, 35 * fall});
    Sides(*r, pose, "Forearm", {-30 * give, 0, 0}, {-20 * give, 0, 0});
    Sides(*r, pose, "Thigh", {-25 * give + 15 * fall, 0, 0}, {-15 * give + 10 * fall, 0, 0});
    Sides(*r, pose, "Shin", {40 * give - 25 * fall, 0, 0}, {30 * give - 20 * fall, 0, 0});
    pose.m_RootShift = {0, -0.1f * give * (1 - fall), 0};
  });
  // A spell (released at 0.6 s): both arms rise before the body and thrust forward.
  rig.AddClip("cast", 1.2f, [r](float t, ST_POSE& pose) {
    const float rise = Bump(t, 0.0f, 0.5f, 0.75f, 1.2f), thrust = Bump(t, 0.5f, 0.6f, 0.7f, 1.1f);
    Sides(*r, pose, "UpperArm", {-120 * rise + 30 * thrust, 0, 15 * rise}, {-120 * rise + 30 * thrust, 0, 15 * rise});
    Sides(*r, pose, "Forearm", {-30 * rise * (1 - thrust), 0, 0}, {-30 * rise * (1 - thrust), 0, 0});
    Turn(*r, pose, "Chest", {-8 * rise + 14 * thrust, 0, 0});
    Turn(*r, pose, "Head", {-10 * rise, 0, 0});
  });
  // Triumph: the weapon arm goes up twice with a small hop.
  rig.AddClip("victory", 2.0f, [r, weaponLift](float t, ST_POSE& pose) {
    const float up = Bump(t, 0.0f, 0.4f, 1.6f, 2.0f), hop = std::fabs(std::sin(kPi * t / 0.8f)) * up;
    Sides(*r, pose, "UpperArm", {0, 0, 12 + 10 * up}, {-(weaponLift + 10) * up, 0, 10});
    Sides(*r, pose, "Forearm", {-15 * up, 0, 0}, {-20 * up * (1 - hop), 0, 0});
    Turn(*r, pose, "Head", {-15 * up, 0, 0});
    Turn(*r, pose, "Chest", {-6 * up, 0, 0});
    Sides(*r, pose, "Thigh", {-20 * hop, 0, 0}, {-20 * hop, 0, 0});
    Sides(*r, pose, "Shin", {35 * hop, 0, 0}, {35 * hop, 0, 0});
    pose.m_RootShift = {0, 0.08f * hop, 0};
  });
}

void Clips(CRig& rig, float attackLift) {
  const CRig* r = &rig;
  rig.AddClip("idle", 2.0f, [r](float t, ST_POSE& pose) {
    const float breath = std::sin(2 * kPi * t / 2.0f);
    Turn(*r, pose, "Chest", {2 * breath, 0, 0});
    Turn(*r, pose, "Head", {-2 * breath, 4 * std::sin(kPi * t), 0});
    Sides(*r, pose, "UpperArm", {0, 0, 6 + 2 * breath}, {0, 0, 6 + 2 * breath});
    Sides(*r, pose, "Forearm", {-8, 0, 0}, {-8, 0, 0});
    pose.m_RootShift = {0, -0.01f * (1 - breath) / 2, 0};
  });
  const PoseFunction walk = [r](float t, ST_POSE& pose) {
    const float phase = 2 * kPi * t, swing = std::sin(phase);
    Sides(*r, pose, "Thigh", {-30 * swing, 0, 0}, {30 * swing, 0, 0});
    Sides(*r, pose, "Shin", {20 * (1 + std::sin(phase + kPi / 2)), 0, 0}, {20 * (1 + std::sin(phase - kPi / 2)), 0, 0});
    Sides(*r, pose, "UpperArm", {25 * swing, 0, 5}, {-25 * swing, 0, 5});
    Sides(*r, pose, "Forearm", {-15, 0, 0}, {-15, 0, 0});
    Turn(*r, pose, "Chest", {3, 5 * swing, 0});
    pose.m_RootShift = {0, 0.03f * std::fabs(std::cos(phase)) - 0.03f, kHeroWalkTravel * t};
  };
  rig.AddClip("walk", 1.0f, walk);
  rig.AddClip("attack", 1.0f, [r, attackLift](float t, ST_POSE& pose) {
    // Wind up (0 - 0.4 s), strike (0.4 - 0.55 s), recover.
    const float lift = t < 0.4f ? Smooth(t / 0.4f) : (t < 0.55f ? 1 - Smooth((t - 0.4f) / 0.15f) * 1.3f
                                                                 : -0.3f * (1 - Smooth((t - 0.55f) / 0.45f)));
    Sides(*r, pose, "UpperArm", {-30 * std::max(lift, 0.0f), 0, 10}, {-attackLift * lift, 0, 8});
    Sides(*r, pose, "Forearm", {-20, 0, 0}, {-40 * std::max(lift, 0.0f), 0, 0});
    Turn(*r, pose, "Chest", {6 * (1 - lift), -20 * lift, 0});
    Sides(*r, pose, "Thigh", {-15, 0, 0}, {10, 0, 0});
    Sides(*r, pose, "Shin", {15, 0, 0}, {5, 0, 0});
  });
  // 40 frames at 30 per second: 39 intervals.
  rig.AddClip("rankchange", 39.0f / 30.0f, [r](float t, ST_POSE& pose) {
    const float up = std::sin(kPi * t / (39.0f / 30.0f));
    Sides(*r, pose, "UpperArm", {0, 0, 150 * up}, {0, 0, 150 * up});
    Sides(*r, pose, "Forearm", {0, 0, 20 * up}, {0, 0, 20 * up});
    Turn(*r, pose, "Head", {-20 * up, 0, 0});
    Sides(*r, pose, "Thigh", {-20 * up, 0, 0}, {-20 * up, 0, 0});
    Sides(*r, pose, "Shin", {40 * up, 0, 0}, {40 * up, 0, 0});
    pose.m_RootShift = {0, 0.25f * up * up, 0};
  });
  // Stepping back: the walk played backwards, travelling -z. Last, so that the frames of the
  // clips before it stay where the clip lists expect them.
  rig.AddClip("walkback", 1.0f, [walk](float t, ST_POSE& pose) { walk(1 - t, pose); });
  BattleClips(rig, attackLift);
}

void Finish(CRig& rig, CGltfDocument& document, const std::string& name, float attackLift) {
  Clips(rig, attackLift);
  CPalette::AddMaterials(document);
  rig.Write(document, name);
}

// The warrior: his body and gear.
void WarriorFigure(CRig& rig) {
  Body(rig, {PAL_STEEL, PAL_RED, PAL_RED, PAL_LEATHER, PAL_DARK});
  CShapeBuilder& s = rig.Shapes();
  const int head = rig.Bone("Head"), leftArm = rig.Bone("Forearm.L"), rightHand = rig.Bone("Hand.R");
  s.Box({0, 1.84f, 0.01f}, {0.115f, 0.035f, 0.12f}, PAL_STEEL, {head});          // helmet
  s.Box({0, 1.79f, 0.0f}, {0.12f, 0.03f, 0.125f}, PAL_STEEL, {head});
  s.Box({0.33f, 1.08f, 0.02f}, {0.02f, 0.22f, 0.17f}, PAL_BLUE, {leftArm});       // shield
  s.Box({0.35f, 1.08f, 0.02f}, {0.01f, 0.08f, 0.06f}, PAL_GOLD, {leftArm});
  s.Box({-0.25f, 0.91f, 0.08f}, {0.06f, 0.015f, 0.015f}, PAL_GOLD, {rightHand});  // sword guard
  s.Box({-0.25f, 0.91f, 0.38f}, {0.012f, 0.03f, 0.28f}, PAL_STEEL, {rightHand});  // blade
}

}  // namespace

void CHeroModels::Warrior(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  WarriorFigure(rig);
  Finish(rig, document, "HeroWarrior", 150);
}

void CHeroModels::WarriorAppearance(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  WarriorFigure(rig);
  const CRig* r = &rig;
  // 386 frames at 30 per second: 385 intervals. Crouched (0 - 4 s), rising (4 - 8 s), the
  // sword raised (8 - 10.5 s), lowered into the stance.
  constexpr float kSeconds = 385.0f / 30.0f;
  rig.AddClip("appear", kSeconds, [r](float t, ST_POSE& pose) {
    const float crouch = 1 - Smooth((t - 4.0f) / 4.0f);
    const float raise = Smooth((t - 8.0f) / 1.0f) * (1 - Smooth((t - 10.5f) / 1.5f));
    const float breath = std::sin(2 * kPi * t / 2.0f);
    Sides(*r, pose, "Thigh", {-80 * crouch, 0, 0}, {-20 * crouch, 0, 0});
    Sides(*r, pose, "Shin", {100 * crouch, 0, 0}, {60 * crouch, 0, 0});
    Turn(*r, pose, "Chest", {25 * crouch + 2 * breath, 0, 0});
    Turn(*r, pose, "Head", {20 * crouch - 10 * raise, 0, 0});
    Sides(*r, pose, "UpperArm", {0, 0, 6 + 10 * crouch}, {-150 * raise, 0, 8 + 10 * crouch});
    Sides(*r, pose, "Forearm", {-8, 0, 0}, {-8 - 30 * raise, 0, 0});
    pose.m_RootShift = {0, -0.45f * crouch, 0};
  });
  CPalette::AddMaterials(document);
  rig.Write(document, "WarriorAppearance");
}

void CHeroModels::AppearanceBody(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  const int root = rig.AddBone("Root", -1, {0, 0, 0});
  CShapeBuilder& s = rig.Shapes();
  s.Box({0, 1.5f, 0}, {0.25f, 1.5f, 0.25f}, PAL_GOLD, {root});   // the pillar
  s.Box({0, 0.02f, 0}, {0.6f, 0.02f, 0.6f}, PAL_WHITE, {root});  // its glow on the ground
  // 45 frames at 30 per second: 44 intervals.
  rig.AddClip("rise", 44.0f / 30.0f, [](float t, ST_POSE& pose) {
    pose.m_RootShift = {0, -3.0f * (1 - Smooth(t / (44.0f / 30.0f))), 0};
  });
  CPalette::AddMaterials(document);
  rig.Write(document, "AppearanceBody");
}

void CHeroModels::Mage(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  Body(rig, {PAL_PURPLE, PAL_PURPLE, PAL_PURPLE, PAL_PURPLE, PAL_LEATHER});
  CShapeBuilder& s = rig.Shapes();
  const int head = rig.Bone("Head"), pelvis = rig.Bone("Pelvis"), rightHand = rig.Bone("Hand.R");
  s.Box({0, 0.55f, 0}, {0.21f, 0.38f, 0.15f}, PAL_PURPLE, {pelvis});                 // robe skirt
  s.Box({0, 1.835f, 0.01f}, {0.19f, 0.012f, 0.19f}, PAL_PURPLE, {head});              // hat brim
  s.Pyramid({0, 1.845f, 0.01f}, 0.12f, 0.12f, 0.42f, PAL_PURPLE, {head});             // hat
  s.Box({0, 1.66f, 0.115f}, {0.06f, 0.06f, 0.01f}, PAL_WHITE, {head});                // beard
  s.Box({-0.25f, 1.0f, 0.06f}, {0.018f, 0.95f, 0.018f}, PAL_WOOD, {rightHand});       // staff
  s.Box({-0.25f, 1.98f, 0.06f}, {0.05f, 0.05f, 0.05f}, PAL_GOLD, {rightHand}, {45, 45, 0});
  Finish(rig, document, "HeroMage", 110);
}

void CHeroModels::Archer(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  Body(rig, {PAL_LEAF, PAL_LEATHER, PAL_LEAF, PAL_LEATHER, PAL_DARK});
  CShapeBuilder& s = rig.Shapes();
  const int head = rig.Bone("Head"), chest = rig.Bone("Chest"), leftHand = rig.Bone("Hand.L");
  const int rightHand = rig.Bone("Hand.R");
  s.Box({0, 1.80f, 0.0f}, {0.115f, 0.05f, 0.12f}, PAL_LEAF, {head});                   // hood
  s.Box({0.12f, 1.45f, -0.16f}, {0.05f, 0.20f, 0.05f}, PAL_LEATHER, {chest}, {0, 0, -20});  // quiver
  // The bow lies along z in the bind pose, so that it stands upright when the arm is raised
  // forward; its string is on the archer's side of the stave once raised.
  s.Box({0.25f, 0.91f, 0.02f}, {0.018f, 0.025f, 0.16f}, PAL_WOOD, {leftHand});
  for (int end : {1, -1}) {
    const float z = static_cast<float>(end);
    s.Box({0.25f, 0.95f, 0.02f + 0.33f * z}, {0.014f, 0.02f, 0.18f}, PAL_WOOD, {leftHand}, {20 * z, 0, 0});
  }
  s.Box({0.25f, 1.02f, 0.02f}, {0.004f, 0.004f, 0.50f}, PAL_WHITE, {leftHand});          // string
  // The arrow hangs from the right hand, nock up, and points forward when the arm is raised.
  const int arrow = rig.AddPart("Arrow");  // kArcherArrowPart
  CShapeBuilder& a = rig.Shapes(arrow);
  a.Box({-0.25f, 0.58f, 0.03f}, {0.008f, 0.34f, 0.008f}, PAL_WOOD, {rightHand});          // shaft
  a.Box({-0.25f, 0.21f, 0.03f}, {0.02f, 0.04f, 0.006f}, PAL_STEEL, {rightHand});          // head
  a.Box({-0.25f, 0.86f, 0.03f}, {0.025f, 0.05f, 0.003f}, PAL_WHITE, {rightHand});         // fletching
  const CRig* r = &rig;
  Clips(rig, 100);
  // Shooting: both arms come forward (0 - 0.4 s), the right hand draws the string back to
  // the chest (0.3 - 0.8 s), the arrow leaves at 0.9 s and the arms come down.
  rig.AddClip("shoot", 1.5f, [r](float t, ST_POSE& pose) {
    const float raise = Bump(t, 0.0f, 0.4f, 1.0f, 1.5f);
    const float draw = Smooth((t - 0.3f) / 0.5f) * (t < 0.9f ? 1.0f : 1 - Smooth((t - 0.9f) / 0.1f));
    Turn(*r, pose, "UpperArm.L", {-90 * raise, 0, 0});
    Turn(*r, pose, "UpperArm.R", {-90 * raise, 0, 0});
    // The forearm bends across the chest; the hand turns back so that the arrow keeps
    // pointing forward.
    Turn(*r, pose, "Forearm.R", {0, 0, 80 * draw});
    Turn(*r, pose, "Hand.R", {0, 0, -80 * draw});
    Turn(*r, pose, "Chest", {0, 15 * raise, 0});
    Turn(*r, pose, "Head", {0, -10 * raise, 0});
    Sides(*r, pose, "Thigh", {-10 * raise, 0, 0}, {8 * raise, 0, 0});
  });
  CPalette::AddMaterials(document);
  rig.Write(document, "Archer");
}

void CHeroModels::Captain(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  Body(rig, {PAL_BLUE, PAL_STEEL, PAL_STEEL, PAL_DARK, PAL_LEATHER});
  CShapeBuilder& s = rig.Shapes();
  const int head = rig.Bone("Head"), chest = rig.Bone("Chest"), pelvis = rig.Bone("Pelvis");
  const int rightHand = rig.Bone("Hand.R");
  s.Box({0, 1.39f, 0.115f}, {0.13f, 0.12f, 0.008f}, PAL_GOLD, {chest});              // the town's badge
  s.Box({0, 0.78f, 0}, {0.20f, 0.16f, 0.12f}, PAL_BLUE, {pelvis});                   // tabard skirt
  s.Box({0, 1.70f, -0.09f}, {0.10f, 0.16f, 0.05f}, PAL_LEATHER, {head});             // braid
  s.Box({0, 1.83f, 0.01f}, {0.115f, 0.03f, 0.12f}, PAL_STEEL, {head});               // helmet
  s.Box({0, 1.93f, -0.02f}, {0.02f, 0.07f, 0.10f}, PAL_RED, {head});                 // plume
  s.Box({-0.25f, 0.91f, 0.08f}, {0.05f, 0.015f, 0.015f}, PAL_GOLD, {rightHand});     // sword guard
  s.Box({-0.25f, 0.91f, 0.32f}, {0.01f, 0.025f, 0.22f}, PAL_STEEL, {rightHand});     // blade
  Finish(rig, document, "Captain", 120);
}

void CHeroModels::Valkyrie(CGltfDocument& document) {
  CRig rig(PAL_COUNT);
  Body(rig, {PAL_GOLD, PAL_BLUE, PAL_WHITE, PAL_WHITE, PAL_GOLD});
  CShapeBuilder& s = rig.Shapes();
  const int head = rig.Bone("Head"), chest = rig.Bone("Chest"), pelvis = rig.Bone("Pelvis");
  const int rightHand = rig.Bone("Hand.R");
  s.Box({0, 0.80f, 0}, {0.19f, 0.12f, 0.13f}, PAL_BLUE, {pelvis});                    // skirt
  s.Box({0, 1.76f, -0.06f}, {0.105f, 0.13f, 0.07f}, PAL_GOLD, {head});                 // hair
  s.Box({0, 1.83f, 0.01f}, {0.11f, 0.03f, 0.115f}, PAL_STEEL, {head});                 // helmet
  for (int side : {1, -1}) {
    const float x = static_cast<float>(side);
    s.Box({0.32f * x, 1.55f, -0.17f}, {0.30f, 0.10f, 0.012f}, PAL_WHITE, {chest}, {0, 0, 30 * x});   // wings
    s.Box({0.30f * x, 1.42f, -0.18f}, {0.26f, 0.07f, 0.010f}, PAL_WHITE, {chest}, {0, 0, 15 * x});
  }
  s.Box({-0.25f, 1.05f, 0.06f}, {0.015f, 1.0f, 0.015f}, PAL_WOOD, {rightHand});       // spear shaft
  s.Pyramid({-0.25f, 2.05f, 0.06f}, 0.035f, 0.035f, 0.22f, PAL_STEEL, {rightHand});   // spear head
  Finish(rig, document, "HeroValkyrie", 90);
}
