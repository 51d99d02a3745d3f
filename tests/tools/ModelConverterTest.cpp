// corvanex-model as a program: glTF scenes written here go through the converter and the
// model files are read back with an independent parser; positions are checked against the
// scene's own transforms, mirrored into the game's left-handed space (z negated).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "core/IntersectRayTriangle.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ModelFileParser.h"
#include "tests/tools/ModelTestScenes.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The point mirrored into left-handed space and scaled.
Float3 LeftHanded(const Float3& p, float scale) { return {p[0] * scale, p[1] * scale, -p[2] * scale}; }

void ExpectNear(const Float3& actual, const Float3& expected, float tolerance, const std::string& what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " coordinate " << c;
}

// Where the figure's source vertex ends up at a pose: the weighted sum of bone x inverse
// bind x vertex over its four largest weights, renormalised.
Float3 ExpectedFigureVertex(const ST_FIGURE_VERTEX& vertex, const std::vector<Mat4>& pose) {
  const std::vector<Mat4> bind = CTestFigure::BindPose();
  std::vector<std::pair<int, float>> weights = vertex.m_Weights;
  std::sort(weights.begin(), weights.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  weights.resize(std::min<std::size_t>(weights.size(), 4));
  float total = 0;
  for (const auto& weight : weights) total += weight.second;
  Float3 sum{0, 0, 0};
  for (const auto& [bone, weight] : weights) {
    const Float3 p = Apply(pose[bone] * RigidInverse(bind[bone]), vertex.m_Position);
    for (int c = 0; c < 3; ++c) sum[c] += p[c] * weight / total;
  }
  return sum;
}

}  // namespace

TEST(ModelConverter, SkinnedFigureKeepsItsBonesFramesAndPoses) {
  TempDir scratch;
  const std::string folder = scratch.Path().string();
  CTestFigure::Write(folder + "/figure.gltf");
  const ST_TOOL_RUN run = RunModelTool(folder, {"skin", folder + "/figure.gltf", folder + "/figure", "--levels", "2",
                                                "--scale", "1.5"});
  ASSERT_EQ(run.m_nExitCode, 0) << run.m_sError;
  EXPECT_EQ(ReadText(folder + "/figure0.skm"), ReadText(folder + "/figure1.skm"));
  EXPECT_EQ(ReadText(folder + "/figure.clips"), "wave 0 30\nbow 31 46\n");
  // The root track: frame count + 1 points. "wave" carries the hip 0.5 along +z (-0.75 in
  // the game's space at scale 1.5): its travel, spread evenly; "bow" stays in place.
  std::istringstream trk(ReadText(folder + "/figure.trk"));
  int points = 0;
  trk >> points;
  ASSERT_EQ(points, 48);
  for (int frame = 0; frame < points; ++frame) {
    float x = 1, z = 1, y = 1;  // written x, z, y, scaled by 0.1
    ASSERT_TRUE(trk >> x >> z >> y) << frame;
    const float travel = frame <= 30 ? -0.75f * static_cast<float>(frame) / 30 : 0.0f;
    ExpectNear({x * 0.1f, y * 0.1f, z * 0.1f}, {0, 0, travel}, 1e-5f, "root point " + std::to_string(frame));
  }

  const ST_PARSED_SKM mesh = CModelFileParser::ParseSkm(folder + "/figure0.skm");
  const std::vector<ST_PARSED_TRACK> tracks = CModelFileParser::ParseSka(folder + "/figure.ska");
  ASSERT_EQ(mesh.m_Skeletons.size(), 1u);
  ASSERT_EQ(tracks.size(), 1u);
  const ST_PARSED_SKELETON& body = mesh.m_Skeletons[0];
  EXPECT_EQ(body.m_sName, "Body");
  EXPECT_EQ(body.m_RangeSizes.size(), static_cast<std::size_t>(CTestFigure::kBones));
  EXPECT_EQ(tracks[0].m_nKeysPerFrame, CTestFigure::kBones);
  EXPECT_EQ(tracks[0].m_nFrames, 47);
  ASSERT_EQ(body.m_Outputs.size(), CTestFigure::Vertices().size());
  ASSERT_EQ(body.m_Uv.size(), body.m_Outputs.size());
  ASSERT_EQ(body.m_Materials.size(), 1u);
  EXPECT_EQ(body.m_Materials[0].m_sTexture, "skin.tga");

  // Outputs come list by list (one bone first), and the fifth weight of vertex 4 is cut.
  std::vector<int> source;  // source vertex of each output, from its u
  for (std::size_t o = 0; o < body.m_Outputs.size(); ++o) {
    source.push_back(static_cast<int>(std::lround(body.m_Uv[o][0] * 10)));
    if (o > 0) {
      EXPECT_LE(body.m_Outputs[o - 1].size(), body.m_Outputs[o].size());
    }
    const std::size_t expected = std::min<std::size_t>(CTestFigure::Vertices()[source[o]].m_Weights.size(), 4);
    EXPECT_EQ(body.m_Outputs[o].size(), expected) << "vertex " << source[o];
    float total = 0;
    for (const auto& [point, weight] : body.m_Outputs[o]) total += weight;
    EXPECT_NEAR(total, 1.0f, 1e-5f);
  }
  // The triangles follow their vertices and turn their winding.
  ASSERT_EQ(body.m_Indices.size(), CTestFigure::Triangles().size() * 3);
  for (std::size_t t = 0; t < CTestFigure::Triangles().size(); ++t) {
    const auto& triangle = CTestFigure::Triangles()[t];
    EXPECT_EQ(source[body.m_Indices[t * 3]], triangle[0]);
    EXPECT_EQ(source[body.m_Indices[t * 3 + 1]], triangle[2]);
    EXPECT_EQ(source[body.m_Indices[t * 3 + 2]], triangle[1]);
  }
  // Posed with the game's bone matrices, every vertex lands where the scene puts it, less the
  // travel the root track took over: at a key, between keys and in the second clip.
  const struct {
    int m_nFrame, m_nClip;
    double m_fSeconds;
  } poses[] = {{0, 0, 0}, {10, 0, 1.0 / 3}, {30, 0, 1}, {41, 1, 1.0 / 3}};
  for (const auto& pose : poses) {
    const std::vector<Float3> skinned = CModelFileParser::SkinnedPositions(body, tracks[0], pose.m_nFrame);
    const std::vector<Mat4> bones = CTestFigure::Pose(pose.m_nClip, pose.m_fSeconds);
    for (std::size_t o = 0; o < skinned.size(); ++o) {
      Float3 expected = LeftHanded(ExpectedFigureVertex(CTestFigure::Vertices()[source[o]], bones), 1.5f);
      if (pose.m_nClip == 0) expected[2] += 0.75f * static_cast<float>(pose.m_fSeconds);
      ExpectNear(skinned[o], expected, 1e-4f,
                 "frame " + std::to_string(pose.m_nFrame) + " vertex " + std::to_string(source[o]));
    }
  }
}

TEST(ModelConverter, StaticSceneBecomesNodesInModelSpace) {
  TempDir scratch;
  const std::string folder = scratch.Path().string();
  CTestScenery::Write(folder + "/scenery.gltf");
  const ST_TOOL_RUN run = RunModelTool(folder, {"gdl", folder + "/scenery.gltf", folder + "/scenery.gdl", "--scale", "2"});
  ASSERT_EQ(run.m_nExitCode, 0) << run.m_sError;
  const ST_PARSED_GDL model = CModelFileParser::ParseGdl(folder + "/scenery.gdl");
  EXPECT_TRUE(model.m_Track.empty());
  ASSERT_EQ(model.m_Nodes.size(), 2u);
  const ST_PARSED_GDL_NODE& base = model.m_Nodes[0];
  const ST_PARSED_GDL_NODE& top = model.m_Nodes[1];
  EXPECT_EQ(base.m_sName, "Base");
  EXPECT_EQ(top.m_sName, "Top");
  EXPECT_EQ(top.m_nDepth, 1);
  EXPECT_EQ(base.m_nFrames, 0u);
  ExpectNear(base.m_Pivot, {2, 0, -4}, 1e-5f, "base pivot");
  ExpectNear(top.m_Pivot, {2, 2, -4}, 1e-5f, "top pivot");

  const std::vector<Float3> box = CTestScenery::BoxCorners(), pyramid = CTestScenery::PyramidCorners();
  ASSERT_EQ(base.m_Positions.size(), box.size());
  ASSERT_EQ(top.m_Positions.size(), pyramid.size());
  for (std::size_t v = 0; v < box.size(); ++v) {
    ExpectNear(base.m_Positions[v], LeftHanded(Apply(CTestScenery::BaseTransform(), box[v]), 2), 1e-5f, "box");
  }
  for (std::size_t v = 0; v < pyramid.size(); ++v) {
    ExpectNear(top.m_Positions[v], LeftHanded(Apply(CTestScenery::TopTransform(), pyramid[v]), 2), 1e-5f, "pyramid");
  }
  ASSERT_EQ(base.m_Groups.size(), 1u);
  ASSERT_EQ(base.m_Groups[0].size(), 1u);
  const ST_PARSED_MATERIAL& brick = base.m_Groups[0][0];
  EXPECT_EQ(brick.m_sTexture, "brick.png");
  EXPECT_FLOAT_EQ(brick.m_Diffuse[0], 0.5f);
  EXPECT_FLOAT_EQ(brick.m_Diffuse[1], 0.25f);
  EXPECT_EQ(brick.m_nPrimitives, 12);
  EXPECT_EQ(top.m_Groups[0][0].m_sTexture, "");

  // The box block bounds every vertex: corner 0 the minimum, corner 7 the maximum.
  ASSERT_TRUE(model.m_bBox);
  ExpectNear(model.m_Box[0], {1, 0, -5}, 1e-5f, "box minimum");
  EXPECT_NEAR(model.m_Box[7][1], 3.6f, 1e-5f);

  // Fronts stay outside: the game's one-sided ray test sees the near side of the box from
  // any direction, never the far side.
  const std::vector<std::uint16_t>& indices = base.m_Indices.at(0);
  const D3DXVECTOR3 centre(2, 1, -4);
  const D3DXVECTOR3 directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}};
  for (const D3DXVECTOR3& direction : directions) {
    const D3DXVECTOR3 origin = centre - direction * 10.0f;
    int hits = 0;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
      D3DXVECTOR3 corners[3];
      for (int c = 0; c < 3; ++c) {
        const Float3& p = base.m_Positions[indices[i + c]];
        corners[c] = D3DXVECTOR3(p[0], p[1], p[2]);
      }
      if (!IntersectRayTriangle(origin, direction, corners[0], corners[1], corners[2])) continue;
      ++hits;
      const D3DXVECTOR3 outward = (corners[0] + corners[1] + corners[2]) / 3.0f - centre;
      EXPECT_LT(D3DXVec3Dot(&outward, &direction), 0) << "a far face was hit";
    }
    EXPECT_GE(hits, 1);
  }
}

TEST(ModelConverter, AnimatedNodeIsSampledIntoOneKeyPerFrame) {
  TempDir scratch;
  const std::string folder = scratch.Path().string();
  CTestScenery::WriteSpinner(folder + "/spinner.gltf");
  const ST_TOOL_RUN run = RunModelTool(folder, {"gdl", folder + "/spinner.gltf", folder + "/spinner.gdl", "--animated"});
  ASSERT_EQ(run.m_nExitCode, 0) << run.m_sError;
  EXPECT_EQ(ReadText(folder + "/spinner.clips"), "spin 0 30\n");
  const ST_PARSED_GDL model = CModelFileParser::ParseGdl(folder + "/spinner.gdl");
  EXPECT_EQ(model.m_Track, std::vector<float>(31 * 3, 0.0f));
  ASSERT_EQ(model.m_Nodes.size(), 1u);
  const ST_PARSED_GDL_NODE& node = model.m_Nodes[0];
  ASSERT_EQ(node.m_nFrames, 31u);
  ASSERT_EQ(node.m_KeyPositions.size(), 31u);
  for (std::uint32_t f = 0; f < node.m_nFrames; ++f) {
    EXPECT_EQ(node.m_Frames[f].first, static_cast<std::int32_t>(f));
    EXPECT_EQ(node.m_Frames[f].second, 0.0f);
  }
  const std::vector<Float3> box = CTestScenery::BoxCorners();
  for (const int frame : {0, 15, 30}) {
    const double t = frame / 30.0;
    const Mat4 pose = Translation(0, 0, 3 * t) * Rotation(1, 90 * t);
    ASSERT_EQ(node.m_KeyPositions[frame].size(), box.size());
    for (std::size_t v = 0; v < box.size(); ++v) {
      ExpectNear(node.m_KeyPositions[frame][v], LeftHanded(Apply(pose, box[v]), 1), 1e-5f, "frame " + std::to_string(frame));
    }
  }
}

TEST(ModelConverter, ObjQuadKeepsItsMaterialAndFacesTheViewer) {
  TempDir scratch;
  const std::string folder = scratch.Path().string();
  // A square facing +z (toward the viewer in the file's right-handed space).
  std::ofstream(folder + "/quad.obj") << "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                                         "vt 0 1\nvn 0 0 1\nusemtl Red\nf 1/1/1 2/2/1 3/3/1 4/4/1\n";
  std::ofstream(folder + "/quad.mtl") << "newmtl Red\nKd 1 0 0\nmap_Kd tex/red.tga\n";
  const ST_TOOL_RUN run = RunModelTool(folder, {"gdl", folder + "/quad.obj", folder + "/quad.gdl"});
  ASSERT_EQ(run.m_nExitCode, 0) << run.m_sError;
  const ST_PARSED_GDL model = CModelFileParser::ParseGdl(folder + "/quad.gdl");
  ASSERT_EQ(model.m_Nodes.size(), 1u);
  const ST_PARSED_GDL_NODE& node = model.m_Nodes[0];
  EXPECT_EQ(node.m_Positions.size(), 4u);
  ASSERT_EQ(node.m_Indices.at(0).size(), 6u);
  EXPECT_EQ(node.m_Groups.at(0).at(0).m_sTexture, "red.tga");
  EXPECT_FLOAT_EQ(node.m_Groups[0][0].m_Diffuse[0], 1.0f);
  EXPECT_FLOAT_EQ(node.m_Groups[0][0].m_Diffuse[1], 0.0f);
  for (const Float3& normal : node.m_Normals) ExpectNear(normal, {0, 0, -1}, 1e-5f, "normal");
  // In the game's space the viewer looks along +z: both triangles face it.
  const std::vector<std::uint16_t>& indices = node.m_Indices[0];
  for (std::size_t i = 0; i < indices.size(); i += 3) {
    D3DXVECTOR3 corners[3];
    for (int c = 0; c < 3; ++c) {
      const Float3& p = node.m_Positions[indices[i + c]];
      corners[c] = D3DXVECTOR3(p[0], p[1], p[2]);
    }
    const D3DXVECTOR3 middle = (corners[0] + corners[1] + corners[2]) / 3.0f;
    EXPECT_TRUE(IntersectRayTriangle(middle - D3DXVECTOR3(0, 0, 10), D3DXVECTOR3(0, 0, 1), corners[0], corners[1],
                                     corners[2]));
  }
}
