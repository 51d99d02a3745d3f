// The converter's files as the game reads them: the skinned test figure read by the game's
// ".skm" and ".ska" readers and posed by its CPU skinning, and every demo model of the
// content build walked by the game's own checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "mesh/GdlLayout.h"
#include "mesh/GdlModel.h"
#include "mesh/GdlReader.h"
#include "mesh/SkeletonSkinning.h"
#include "mesh/SkinTrack.h"
#include "mesh/SkinTrackList.h"
#include "mesh/SkmReader.h"
#include "mesh/TrackText.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ModelTestScenes.h"

namespace {

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

NSkinAnimation::ST_SKM_CONTENTS ReadSkm(const std::string& path, const std::vector<char>& bytes) {
  return NSkinAnimation::ReadSkmContents(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Poses every skeleton of the mesh at the frame with the game's skinning.
std::vector<std::vector<NSkinAnimation::ST_SKIN_VERTEX>> Skin(const NSkinAnimation::ST_SKM_CONTENTS& mesh,
                                                              const NSkinAnimation::SkinTrackList& tracks, int frame) {
  std::vector<std::vector<NSkinAnimation::ST_SKIN_VERTEX>> posed;
  for (const NSkinAnimation::ST_SKELETON_RECORD& record : mesh.m_Skeletons) {
    std::vector<D3DXVECTOR3> points(record.m_Points.size()), normals(record.m_Points.size());
    std::vector<NSkinAnimation::ST_SKIN_VERTEX> out = record.m_Output;
    EXPECT_TRUE(NSkinAnimation::SkinSkeleton(record, tracks, frame, points.data(), normals.data(), out.data()));
    posed.push_back(out);
  }
  return posed;
}

// The mean z of the figure's posed points at the frame.
float MeanZ(const NSkinAnimation::ST_SKM_CONTENTS& mesh, const NSkinAnimation::SkinTrackList& tracks, int frame) {
  float sum = 0;
  int count = 0;
  for (const auto& skeleton : Skin(mesh, tracks, frame)) {
    for (const auto& vertex : skeleton) {
      sum += vertex.m_vPosition.z;
      ++count;
    }
  }
  return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

void WalkGdl(const std::string& path) {
  const std::vector<char> bytes = ReadBytes(path);
  ASSERT_FALSE(bytes.empty()) << path;
  CGdlReader reader(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), path);
  EXPECT_NO_THROW(nGdl::SkimGdl(reader, GDL_KEEP_GEOMETRY)) << path;
}

}  // namespace

TEST(ModelGameReaders, PoseTheConvertedFigureAsTheSceneDoes) {
  TempDir scratch;
  const std::string folder = scratch.Path().string();
  CTestFigure::Write(folder + "/figure.gltf");
  const ST_TOOL_RUN run = RunModelTool(folder, {"skin", folder + "/figure.gltf", folder + "/figure"});
  ASSERT_EQ(run.m_nExitCode, 0) << run.m_sError;
  const std::vector<char> meshBytes = ReadBytes(folder + "/figure0.skm");
  const std::vector<char> trackBytes = ReadBytes(folder + "/figure.ska");
  const NSkinAnimation::ST_SKM_CONTENTS mesh = ReadSkm("figure0.skm", meshBytes);
  const NSkinAnimation::SkinTrackList tracks =
      NSkinAnimation::CSkinTrack::ReadTracks("figure.ska", trackBytes.data(), trackBytes.size());
  ASSERT_EQ(mesh.m_Skeletons.size(), 1u);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].m_nFrameCount, 47);
  EXPECT_EQ(tracks[0].m_nKeysPerFrame, CTestFigure::kBones);

  const std::vector<Mat4> bind = CTestFigure::BindPose();
  const std::vector<Mat4> pose = CTestFigure::Pose(0, 1.0 / 3);
  const std::vector<NSkinAnimation::ST_SKIN_VERTEX> posed = Skin(mesh, tracks, 10).at(0);
  ASSERT_EQ(posed.size(), CTestFigure::Vertices().size());
  for (const NSkinAnimation::ST_SKIN_VERTEX& vertex : posed) {
    const ST_FIGURE_VERTEX& source = CTestFigure::Vertices().at(static_cast<std::size_t>(std::lround(vertex.m_fU * 10)));
    std::vector<std::pair<int, float>> weights = source.m_Weights;
    std::sort(weights.begin(), weights.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    weights.resize(std::min<std::size_t>(weights.size(), 4));
    float total = 0;
    for (const auto& weight : weights) total += weight.second;
    Float3 expected{0, 0, 0};
    for (const auto& [bone, weight] : weights) {
      const Float3 p = Apply(pose[bone] * RigidInverse(bind[bone]), source.m_Position);
      for (int c = 0; c < 3; ++c) expected[c] += p[c] * weight / total;
    }
    EXPECT_NEAR(vertex.m_vPosition.x, expected[0], 1e-4f);
    EXPECT_NEAR(vertex.m_vPosition.y, expected[1], 1e-4f);
    // A third of the way through "wave": the hip's travel (0.5 along +z) is in the root
    // track, not in the bones.
    EXPECT_NEAR(vertex.m_vPosition.z, -expected[2] + 0.5f / 3, 1e-4f);
  }
}

TEST(ModelGameReaders, AcceptEveryDemoModel) {
  const std::string folder = CORVANEX_BINARY_DIR "/generated-content/";
  for (const char* figure : {"heroWarrior", "heroMage", "heroValkyrie", "npcCaptain", "creatureWolf", "creatureArcher"}) {
    const std::vector<char> meshBytes = ReadBytes(folder + figure + "0.skm");
    const std::vector<char> trackBytes = ReadBytes(folder + figure + ".ska");
    NSkinAnimation::ST_SKM_CONTENTS mesh;
    NSkinAnimation::SkinTrackList tracks;
    ASSERT_NO_THROW(mesh = ReadSkm(figure, meshBytes)) << figure;
    ASSERT_NO_THROW(tracks = NSkinAnimation::CSkinTrack::ReadTracks(figure, trackBytes.data(), trackBytes.size()))
        << figure;
    // Every frame poses, and the feet stay near the ground at the first frame.
    float lowest = 1e9f;
    for (int frame = 0; frame < tracks.at(0).m_nFrameCount; frame += 7) {
      for (const auto& skeleton : Skin(mesh, tracks, frame)) {
        for (const auto& vertex : skeleton) {
          if (frame == 0) lowest = std::min(lowest, vertex.m_vPosition.y);
          ASSERT_TRUE(std::isfinite(vertex.m_vPosition.x) && std::isfinite(vertex.m_vPosition.y) &&
                      std::isfinite(vertex.m_vPosition.z))
              << figure;
        }
      }
    }
    EXPECT_NEAR(lowest, 0.0f, 0.05f) << figure;
  }
  for (const char* scenery : {"Tree", "House", "Town"}) WalkGdl(folder + scenery + ".gdl");

  TempDir scratch;
  const std::string own = scratch.Path().string();
  CTestScenery::WriteSpinner(own + "/spinner.gltf");
  ASSERT_EQ(RunModelTool(own, {"gdl", own + "/spinner.gltf", own + "/spinner.gdl", "--animated"}).m_nExitCode, 0);
  WalkGdl(own + "/spinner.gdl");
}

TEST(ModelGameReaders, DemoFiguresWalkForwardOnTheirRootTrackAndStandStillOtherwise) {
  const std::string folder = CORVANEX_BINARY_DIR "/generated-content/";
  const struct {
    const char* m_pName;
    float m_fWalkTravel;  // per loop of the walk clip, in model units
  } figures[] = {{"heroWarrior", 2.2f}, {"heroMage", 2.2f}, {"heroValkyrie", 2.2f}, {"npcCaptain", 2.2f}, {"creatureWolf", 1.4f},
                 {"creatureArcher", 2.2f}};
  for (const auto& figure : figures) {
    SCOPED_TRACE(figure.m_pName);
    const std::vector<char> text = ReadBytes(folder + figure.m_pName + ".trk");
    const std::vector<D3DXVECTOR3> track = ParseTrackText(text.data(), text.size(), 0.1f, figure.m_pName);
    const std::vector<char> meshBytes = ReadBytes(folder + figure.m_pName + "0.skm");
    const std::vector<char> trackBytes = ReadBytes(folder + figure.m_pName + ".ska");
    const NSkinAnimation::ST_SKM_CONTENTS mesh = ReadSkm(figure.m_pName, meshBytes);
    const NSkinAnimation::SkinTrackList tracks =
        NSkinAnimation::CSkinTrack::ReadTracks(figure.m_pName, trackBytes.data(), trackBytes.size());
    ASSERT_EQ(track.size(), static_cast<std::size_t>(tracks.at(0).m_nFrameCount) + 1);

    const std::vector<char> clipText = ReadBytes(folder + figure.m_pName + ".clips");
    std::istringstream clips(std::string(clipText.begin(), clipText.end()));
    std::string name;
    int first = 0, last = 0, seen = 0;
    while (clips >> name >> first >> last) {
      ASSERT_TRUE(first >= 0 && first < last && last < static_cast<int>(track.size())) << name;
      ++seen;
      // The figures face -z in the game's space: forward steps make z smaller, steps back
      // larger, and every other clip stays on the spot.
      const float travel = name == "walk" ? -figure.m_fWalkTravel : (name == "walkback" ? figure.m_fWalkTravel : 0);
      for (int frame = first + 1; frame <= last; ++frame) {
        const D3DXVECTOR3 step = track[static_cast<std::size_t>(frame)] - track[static_cast<std::size_t>(frame - 1)];
        EXPECT_NEAR(step.x, 0.0f, 1e-5f) << name << " frame " << frame;
        EXPECT_NEAR(step.z, travel / static_cast<float>(last - first), 1e-4f) << name << " frame " << frame;
      }
      if (travel == 0) continue;
      const std::size_t a = static_cast<std::size_t>(first), b = static_cast<std::size_t>(last);
      EXPECT_NEAR(track[b].z - track[a].z, travel, 1e-3f);
      // The travel is the track's alone: halfway through, the mesh has not moved with it.
      EXPECT_NEAR(MeanZ(mesh, tracks, (first + last) / 2), MeanZ(mesh, tracks, first), 0.1f);
    }
    EXPECT_GE(seen, 4);
  }
}

// The archer's arrow is a rigid part of its own (its first matrix sub-object, after the
// body's skeleton: sub-object 1) on a track of its own. Drawn as the game draws it (its
// bone's key matrix times diag(-1, -1, -1, 1)) it hangs from the right hand beside the leg
// while the archer stands, and points straight ahead at the height of the shoulders, in
// front of the body, at the shot's release frame.
TEST(ModelGameReaders, TheArchersArrowIsARigidPartInTheRightHandAimedAtTheRelease) {
  const std::string folder = CORVANEX_BINARY_DIR "/generated-content/";
  const std::vector<char> meshBytes = ReadBytes(folder + "creatureArcher0.skm");
  const std::vector<char> trackBytes = ReadBytes(folder + "creatureArcher.ska");
  const NSkinAnimation::ST_SKM_CONTENTS mesh = ReadSkm("creatureArcher", meshBytes);
  const NSkinAnimation::SkinTrackList tracks =
      NSkinAnimation::CSkinTrack::ReadTracks("creatureArcher", trackBytes.data(), trackBytes.size());
  ASSERT_EQ(mesh.m_Skeletons.size(), 1u);
  ASSERT_EQ(mesh.m_Matrices.size(), 1u);
  const NSkinAnimation::ST_MATRIX_RECORD& arrow = mesh.m_Matrices[0];
  ASSERT_EQ(tracks.size(), 2u);
  ASSERT_EQ(arrow.m_nTrackIndex, 1u);
  EXPECT_EQ(tracks[1].m_nKeysPerFrame, 1);
  EXPECT_EQ(tracks[1].m_nFrameCount, tracks[0].m_nFrameCount);
  EXPECT_FALSE(arrow.m_Indices.empty());

  struct ST_EXTENT {
    D3DXVECTOR3 m_Min{1e9f, 1e9f, 1e9f}, m_Max{-1e9f, -1e9f, -1e9f}, m_Mean{0, 0, 0};
  };
  const auto extent = [&](int frame) {
    D3DXMATRIX negate, part;
    D3DXMatrixScaling(&negate, -1.0f, -1.0f, -1.0f);
    const D3DXMATRIX bone = NSkinAnimation::BoneMatrix(tracks[1].Key(tracks[1].FirstKeyOfFrame(frame)));
    D3DXMatrixMultiply(&part, &bone, &negate);
    ST_EXTENT e;
    for (const NSkinAnimation::ST_SKIN_VERTEX& v : arrow.m_Vertices) {
      D3DXVECTOR3 p;
      D3DXVec3TransformCoord(&p, &v.m_vPosition, &part);
      e.m_Min = {std::min(e.m_Min.x, p.x), std::min(e.m_Min.y, p.y), std::min(e.m_Min.z, p.z)};
      e.m_Max = {std::max(e.m_Max.x, p.x), std::max(e.m_Max.y, p.y), std::max(e.m_Max.z, p.z)};
      e.m_Mean += p / static_cast<float>(arrow.m_Vertices.size());
    }
    return e;
  };
  // Standing (frame 0): beside the right leg (x -0.25 in the model), from the hand down.
  const ST_EXTENT hanging = extent(0);
  EXPECT_GT(hanging.m_Min.x, -0.5f);
  EXPECT_LT(hanging.m_Max.x, -0.1f);
  EXPECT_GT(hanging.m_Min.y, 0.05f);
  EXPECT_LT(hanging.m_Max.y, 1.05f);
  EXPECT_GT(hanging.m_Max.y - hanging.m_Min.y, 0.6f);
  EXPECT_LT(hanging.m_Max.z - hanging.m_Min.z, 0.25f);
  // The release key of the clip "shoot" (369 - 414): level, ahead; the figures face -z.
  const ST_EXTENT aimed = extent(396);
  EXPECT_GT(aimed.m_Max.z - aimed.m_Min.z, 0.6f);
  EXPECT_LT(aimed.m_Max.y - aimed.m_Min.y, 0.15f);
  EXPECT_GT(aimed.m_Mean.y, 1.1f);
  EXPECT_LT(aimed.m_Mean.y, 1.7f);
  EXPECT_LT(aimed.m_Mean.z, MeanZ(mesh, tracks, 396) - 0.3f);
}
