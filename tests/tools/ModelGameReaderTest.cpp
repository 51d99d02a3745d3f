// The converter's files as the game reads them: the skinned test figure read by the game's
// ".skm" and ".ska" readers and posed by its CPU skinning, and every demo model of the
// content build walked by the game's own checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "mesh/GdlLayout.h"
#include "mesh/GdlModel.h"
#include "mesh/GdlReader.h"
#include "mesh/SkeletonSkinning.h"
#include "mesh/SkinTrack.h"
#include "mesh/SkmReader.h"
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
    EXPECT_NEAR(vertex.m_vPosition.z, -expected[2], 1e-4f);
  }
}

TEST(ModelGameReaders, AcceptEveryDemoModel) {
  const std::string folder = CORVANEX_BINARY_DIR "/generated-content/";
  for (const char* figure : {"heroWarrior", "heroMage", "heroValkyrie", "creatureWolf"}) {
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
