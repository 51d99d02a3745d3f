// corvanex-model refusing bad input (exit code 1 and the file's name) and a wrong command
// line (exit code 2); and the demo models the content build converts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"
#include "tests/tools/ModelFileParser.h"
#include "tests/tools/ModelTestScenes.h"
#include "tools/model/gen/GltfDocument.h"

namespace {

void ExpectRefused(const std::string& folder, const std::vector<std::string>& args, const std::string& file,
                   const std::string& reason) {
  const ST_TOOL_RUN run = RunModelTool(folder, args);
  EXPECT_EQ(run.m_nExitCode, 1) << run.m_sError;
  EXPECT_NE(run.m_sError.find(file), std::string::npos) << run.m_sError;
  EXPECT_NE(run.m_sError.find(reason), std::string::npos) << run.m_sError;
}

}  // namespace

TEST(ModelConverterErrors, RefusesBadInputNamingTheFile) {
  TempDir scratch;
  const std::string folder = scratch.Path().string();
  ExpectRefused(folder, {"gdl", folder + "/missing.gltf", folder + "/out.gdl"}, "missing.gltf", "no such file");

  std::ofstream(folder + "/junk.gltf") << "{ this is not a model";
  ExpectRefused(folder, {"skin", folder + "/junk.gltf", folder + "/out"}, "junk.gltf", "cannot read");

  CTestScenery::Write(folder + "/scenery.gltf");
  ExpectRefused(folder, {"skin", folder + "/scenery.gltf", folder + "/out"}, "scenery.gltf", "no skin");
  ExpectRefused(folder, {"gdl", folder + "/scenery.gltf", folder + "/out.gdl", "--animated"}, "scenery.gltf",
                "no animation");

  // A spine stretched along its length cannot be a yaw, pitch, roll and translation.
  CTestFigure::Write(folder + "/stretched.gltf", 2);
  ExpectRefused(folder, {"skin", folder + "/stretched.gltf", folder + "/out"}, "stretched.gltf", "'Spine'");

  // A rigid part must name a mesh node bound wholly to one bone; the figure's body blends.
  CTestFigure::Write(folder + "/figure.gltf");
  for (const auto& [node, reason] : {std::pair<std::string, std::string>{"Body", "'Body': a rigid part must be bound wholly to one bone"},
                                     {"Nothing", "no mesh node 'Nothing'"}}) {
    ExpectRefused(folder, {"skin", folder + "/figure.gltf", folder + "/out", "--rigid", node}, "figure.gltf", reason);
  }

  // 70000 distinct vertices in one mesh do not fit 16-bit indices.
  CGltfDocument document;
  ST_GLTF_PRIMITIVE primitive;
  for (std::uint32_t v = 0; v < 70000; ++v) {
    primitive.m_Positions.insert(primitive.m_Positions.end(), {static_cast<float>(v % 300), static_cast<float>(v / 300),
                                                               v % 3 == 1 ? 1.0f : 0.0f});
    primitive.m_Normals.insert(primitive.m_Normals.end(), {0, 0, 1});
    if (v % 3 == 2) primitive.m_Indices.insert(primitive.m_Indices.end(), {v - 2, v - 1, v});
  }
  const float zero[3] = {0, 0, 0}, identity[4] = {0, 0, 0, 1};
  const int node = document.AddNode("Big", zero, identity);
  document.SetMesh(node, document.AddMesh("Big", {primitive}));
  std::string error;
  ASSERT_TRUE(document.Save(folder + "/big.gltf", error)) << error;
  ExpectRefused(folder, {"gdl", folder + "/big.gltf", folder + "/out.gdl"}, "big.gltf", "65535");
  EXPECT_FALSE(std::filesystem::exists(folder + "/out.gdl"));

  // A wrong command line is a usage error.
  EXPECT_EQ(RunModelTool(folder, {"gdl", folder + "/scenery.gltf"}).m_nExitCode, 2);
  EXPECT_EQ(RunModelTool(folder, {"gdl", folder + "/scenery.gltf", folder + "/o.gdl", "--scale", "-1"}).m_nExitCode, 2);
  EXPECT_EQ(RunModelTool(folder, {"skin", folder + "/scenery.gltf", folder + "/o", "--levels", "0"}).m_nExitCode, 2);
}

// Numbers a model file may hold but the game's files may not: NaN and infinities, written
// or made by the scale. Each is refused and no model is written.
TEST(ModelConverterErrors, RefusesVerticesThatAreNotFiniteNumbers) {
  TempDir scratch;
  const std::string folder = scratch.Path().string();
  // One triangle; the first vertex's position and the normal come from the case.
  auto triangle = [](const std::string& first, const std::string& normal) {
    return "v " + first + "\nv 1 0 0\nv 0 1 0\nvn " + normal + "\nf 1//1 2//1 3//1\n";
  };
  const struct {
    const char* what;
    std::string obj;
    const char* scale;
  } cases[] = {
      {"nan position", triangle("nan 0 0", "0 0 1"), "1"},
      {"overflowing position", triangle("1e39 0 0", "0 0 1"), "1"},
      {"position overflowing by the scale", triangle("1e34 0 0", "0 0 1"), "1000000"},
      {"nan normal", triangle("0 0 0", "nan 0 1"), "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(folder + "/bad.obj", std::ios::trunc) << c.obj;
    ExpectRefused(folder, {"gdl", folder + "/bad.obj", folder + "/out.gdl", "--scale", c.scale}, "bad.obj",
                  "not a finite number");
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.gdl"));
  }
  // The same triangle with finite numbers converts.
  std::ofstream(folder + "/good.obj", std::ios::trunc) << triangle("0 0 0", "0 0 1");
  EXPECT_EQ(RunModelTool(folder, {"gdl", folder + "/good.obj", folder + "/out.gdl"}).m_nExitCode, 0);
}

TEST(ModelConverterErrors, DemoModelsOfTheContentBuildAreWhole) {
  const std::string folder = CORVANEX_BINARY_DIR "/generated-content/";
  const struct {
    const char* m_pName;
    int m_nBones, m_nFrames;
    const char* m_pLastClips;  // the world map's clips keep their frames; the battle's follow
    float m_fMinHeight, m_fMaxHeight;
  } figures[] = {
      {"heroWarrior", 18, 369, "walkback 163 193\ndefence 194 224\ndeath 225 270\ncast 271 307\nvictory 308 368\n",
       1.8f, 2.1f},
      {"heroMage", 18, 369, "walkback 163 193\ndefence 194 224\ndeath 225 270\ncast 271 307\nvictory 308 368\n",
       1.8f, 2.4f},
      {"heroValkyrie", 18, 369, "walkback 163 193\ndefence 194 224\ndeath 225 270\ncast 271 307\nvictory 308 368\n",
       1.8f, 2.4f},
      {"creatureWolf", 16, 283, "death 123 153\ndefence 154 184\ncast 185 221\nvictory 222 282\n", 0.7f, 1.1f}};
  for (const auto& figure : figures) {
    const ST_PARSED_SKM mesh = CModelFileParser::ParseSkm(folder + figure.m_pName + "0.skm");
    const std::vector<ST_PARSED_TRACK> tracks = CModelFileParser::ParseSka(folder + figure.m_pName + ".ska");
    ASSERT_EQ(mesh.m_Skeletons.size(), 1u) << figure.m_pName;
    EXPECT_EQ(mesh.m_Skeletons[0].m_RangeSizes.size(), static_cast<std::size_t>(figure.m_nBones)) << figure.m_pName;
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].m_nKeysPerFrame, figure.m_nBones) << figure.m_pName;
    EXPECT_EQ(tracks[0].m_nFrames, figure.m_nFrames) << figure.m_pName;
    const float height = mesh.m_Box[4][1] - mesh.m_Box[0][1];
    EXPECT_GE(height, figure.m_fMinHeight) << figure.m_pName;
    EXPECT_LE(height, figure.m_fMaxHeight) << figure.m_pName;
    std::ifstream clips(folder + figure.m_pName + ".clips");
    std::stringstream text;
    text << clips.rdbuf();
    EXPECT_NE(text.str().find(figure.m_pLastClips), std::string::npos) << text.str();
  }
  for (const char* scenery : {"Tree", "House", "Town"}) {
    const ST_PARSED_GDL model = CModelFileParser::ParseGdl(folder + scenery + ".gdl");
    EXPECT_FALSE(model.m_Nodes.empty()) << scenery;
    EXPECT_TRUE(model.m_bBox) << scenery;
    std::size_t triangles = 0;
    for (const ST_PARSED_GDL_NODE& node : model.m_Nodes) triangles += node.m_Indices.at(0).size() / 3;
    EXPECT_LE(triangles, 500u) << scenery;
  }
}
