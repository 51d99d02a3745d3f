#include "tools/model/gen/StandardModels.h"

#include <cmath>
#include <string>

#include "tools/model/gen/Palette.h"
#include "tools/model/gen/Rig.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// The clips' lengths: 61, 48 and 11 frames at the converter's 30 frames a second.
constexpr float kWaveSeconds = 2.0f;
constexpr float kFallSeconds = 47.0f / 30.0f;
constexpr float kDownSeconds = 10.0f / 30.0f;
// How far the banner leans back when it lies (the ground takes the rest).
constexpr float kLyingAngle = -88.0f;
// The pole stands this far behind the cloth, and is this thick either side of its line.
constexpr float kPoleZ = -0.35f;
constexpr float kPoleHalf = 0.12f;

// The turns of the three cloth strips while waving at time t (a 2 s period).
void Wave(const CRig& rig, ST_POSE& pose, float t, float strength) {
  const float phase = kPi * t;  // one period over the clip
  const char* strips[] = {"Cloth1", "Cloth2", "Cloth3"};
  for (int i = 0; i < 3; ++i) {
    const float lag = static_cast<float>(i) * 1.1f;
    pose.m_Turns[static_cast<std::size_t>(rig.Bone(strips[i]))] = {
        strength * (7.0f + 3.0f * static_cast<float>(i)) * std::sin(phase - lag),
        strength * 6.0f * std::sin(phase - lag + 0.7f), 0};
  }
}

// A banner with the cloth's colour and the colour of its device.
void Banner(CGltfDocument& document, int cloth, int device, const char* name) {
  CRig rig(PAL_COUNT);
  CShapeBuilder& s = rig.Shapes();
  // The banner falls backwards onto its pole, turning about the back edge of the pole's foot:
  // the lying pole rests on the ground under the cloth. Turned about the cloth's foot, the
  // pole would lie its own distance behind the cloth under the ground, and a fallen banner
  // would show a cloth with no pole.
  const int root = rig.AddBone("Root", -1, {0, 0, kPoleZ - kPoleHalf});
  const int strip1 = rig.AddBone("Cloth1", root, {0, 13.0f, 0});
  const int strip2 = rig.AddBone("Cloth2", strip1, {0, 11.0f, 0});
  const int strip3 = rig.AddBone("Cloth3", strip2, {0, 9.0f, 0});
  s.Box({0, 7.1f, kPoleZ}, {kPoleHalf, 7.1f, kPoleHalf}, PAL_WOOD, {root});  // pole
  s.Box({0, 14.45f, kPoleZ}, {0.22f, 0.25f, 0.22f}, PAL_GOLD, {root});        // finial
  s.Box({-0.06f, 13.1f, -0.2f}, {1.32f, 0.08f, 0.08f}, PAL_WOOD, {root}); // crossbar
  // The cloth in three strips; the top corners of each lower strip bend with the strip above.
  s.Box({-0.06f, 12.0f, 0}, {1.2f, 1.0f, 0.04f}, cloth, {strip1});
  s.Box({-0.06f, 10.0f, 0}, {1.2f, 1.0f, 0.04f}, cloth, {strip2, strip1, 0.5f, 1, 1});
  s.Box({-0.06f, 8.0f, 0}, {1.2f, 1.0f, 0.04f}, cloth, {strip3, strip2, 0.5f, 1, 1});
  s.Box({-0.06f, 10.3f, 0.05f}, {0.5f, 0.6f, 0.01f}, device, {strip2});  // the device
  const CRig* r = &rig;
  rig.AddClip("wave", kWaveSeconds, [r](float t, ST_POSE& pose) { Wave(*r, pose, t, 1.0f); });
  rig.AddClip("fall", kFallSeconds, [r](float t, ST_POSE& pose) {
    // Topples faster and faster; the cloth's waving dies away.
    const float u = t / kFallSeconds;
    pose.m_Turns[static_cast<std::size_t>(r->Bone("Root"))] = {kLyingAngle * u * u, 0, 0};
    Wave(*r, pose, t, 1.0f - u);
  });
  rig.AddClip("down", kDownSeconds, [r](float, ST_POSE& pose) {
    pose.m_Turns[static_cast<std::size_t>(r->Bone("Root"))] = {kLyingAngle, 0, 0};
  });
  CPalette::AddMaterials(document);
  rig.Write(document, name);
}

}  // namespace

void CStandardModels::Hero(CGltfDocument& document) { Banner(document, PAL_BLUE, PAL_GOLD, "StandardHero"); }

void CStandardModels::Wolves(CGltfDocument& document) { Banner(document, PAL_RED, PAL_DARK, "StandardWolves"); }
