/*
 * Writes small glTF scenes with known geometry and motion, runs the converter on files, and
 * supplies the matrix arithmetic with which tests work out the expected result. A bone table feeds
 * both the written skeleton and the computed poses, while the animation keys are given twice, as
 * formulas in Locals and as channels in CTestFigure::Write, and have to agree. The scenery
 * likewise repeats its shapes and node transforms in helper methods. Matrices are indexed row
 * first, act on column vectors and keep the translation in the last column.
 */
#include "tests/tools/ModelTestScenes.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tools/model/gen/GltfDocument.h"
#include "tools/model/gen/ShapeBuilder.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Walks the columns outermost because glTF stores matrices column by column; the translation ends
// up in elements 12 to 14.
std::vector<float> ColumnMajor(const Mat4& m) {
  std::vector<float> out;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) out.push_back(static_cast<float>(m[r][c]));
  }
  return out;
}

// Bone parents and bind transforms (translation, then a rotation about one axis).
struct ST_TEST_BONE {
  const char* m_pName;
  int m_nParent;
  Float3 m_Translation;
  int m_nAxis;
  double m_fDegrees;
};
// A parent has to stand before its children, since Pose and Write look it up among the bones
// already handled. The position in this table is also the bone number used by the vertex weights.
const ST_TEST_BONE kTestBones[CTestFigure::kBones] = {{"Hip", -1, {0, 1, 0}, 0, 0},
                                                   {"Spine", 0, {0, 0.5f, 0}, 2, 30},
                                                   {"Arm", 1, {0.4f, 0.3f, 0.1f}, 0, 45},
                                                   {"Leg", 0, {0.2f, -0.5f, 0}, 0, 0},
                                                   {"Tail", 0, {0, 0, -0.4f}, 1, -20}};

// Local transforms of the bones at a time of a clip: the bind values with the animated
// ones replaced (linear in angle and position, as a slerp about one axis is).
std::vector<Mat4> Locals(int clip, double t) {
  std::vector<Mat4> locals;
  for (int b = 0; b < CTestFigure::kBones; ++b) {
    const ST_TEST_BONE& bone = kTestBones[b];
    Float3 at = bone.m_Translation;
    double degrees = bone.m_fDegrees;
    // The formulas for clip 0 mirror the "wave" channels: at t = 1 the hip is at (0, 1.2, 0.5),
    // the last translation key. At t = 1/3 the spine stands at 50 degrees and the arm at 25.
    if (clip == 0 && b == 0) at = {0, static_cast<float>(1 + 0.2 * t), static_cast<float>(0.5 * t)};
    if (clip == 0 && b == 1) degrees = 30 + 60 * t;
    if (clip == 0 && b == 2) degrees = 45 - 60 * t;
    // Clip 1 is "bow", 60 degrees in half a second, thus 120 per second. The formula is not
    // clamped, so it matches the channel up to t = 0.5.
    if (clip == 1 && b == 3) degrees = 120 * t;
    locals.push_back(Translation(at[0], at[1], at[2]) * Rotation(bone.m_nAxis, degrees));
  }
  return locals;
}

}  // namespace

Mat4 Identity() {
  Mat4 m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
  return m;
}

Mat4 Translation(double x, double y, double z) {
  Mat4 m = Identity();
  m[0][3] = x, m[1][3] = y, m[2][3] = z;
  return m;
}

// Right-handed turn about x, y or z (0, 1, 2). The other two axes are taken in cyclic order, which
// gets the signs right without a case for each: axis 1 gives i = 2 and j = 0, and 90 degrees
// carries +z to +x.
Mat4 Rotation(int axis, double degrees) {
  const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  Mat4 m = Identity();
  m[i][i] = c, m[i][j] = -s, m[j][i] = s, m[j][j] = c;
  return m;
}

// With column vectors the right-hand factor acts first, so a global transform is the parent's
// times the local one.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 m{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      for (int k = 0; k < 4; ++k) m[r][c] += a[r][k] * b[k][c];
    }
  }
  return m;
}

// Holds for rotation plus translation without scale: the inverse rotation is then the transpose,
// and the new translation is the old one negated and turned by it. The second loop reads the
// transposed part, so the first must have finished.
Mat4 RigidInverse(const Mat4& m) {
  Mat4 out = Identity();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[r][c] = m[c][r];
  }
  for (int r = 0; r < 3; ++r) out[r][3] = -(out[r][0] * m[0][3] + out[r][1] * m[1][3] + out[r][2] * m[2][3]);
  return out;
}

Float3 Apply(const Mat4& m, const Float3& v) {
  Float3 out{};
  for (int r = 0; r < 3; ++r) out[r] = static_cast<float>(m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2] + m[r][3]);
  return out;
}

// Order x, y, z, w as in glTF. Dividing by 360 rather than 180 gives the half angle a quaternion
// needs: 90 degrees about y is (0, 0.7071, 0, 0.7071).
std::array<float, 4> AxisQuaternion(int axis, double degrees) {
  std::array<float, 4> q{0, 0, 0, static_cast<float>(std::cos(degrees * kPi / 360))};
  q[static_cast<std::size_t>(axis)] = static_cast<float>(std::sin(degrees * kPi / 360));
  return q;
}

// Runs the tool through the shell and waits for it. The quotes keep paths with spaces in one
// piece, and the error output goes to a file in the folder, which must exist, and is read back
// afterwards.
ST_TOOL_RUN RunModelTool(const std::string& folder, const std::vector<std::string>& args) {
  std::string command = "'" CORVANEX_BINARY_DIR "/corvanex-model'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  const std::string errors = folder + "/stderr.txt";
  command += " >/dev/null 2>'" + errors + "'";
  ST_TOOL_RUN run;
  const int status = std::system(command.c_str());
  // The value of std::system is a wait status, not the exit code itself. If the shell did not exit
  // normally the code is -1.
  run.m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors);
  run.m_sError.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

// The vertices have from one to five weights, partly unsorted. The fifth vertex goes beyond four:
// keeping its four heaviest drops 0.05, and the rest must be divided by 0.95 to sum to 1 again.
// The order counts, as the written u coordinate names the index.
const std::vector<ST_FIGURE_VERTEX>& CTestFigure::Vertices() {
  static const std::vector<ST_FIGURE_VERTEX> vertices = {
      {{0.1f, 0.9f, 0.1f}, {{0, 1.0f}}},
      {{0.3f, 1.6f, 0.0f}, {{1, 0.6f}, {2, 0.4f}}},
      {{0.5f, 1.8f, 0.2f}, {{2, 0.5f}, {1, 0.3f}, {0, 0.2f}}},
      {{0.2f, 0.5f, -0.1f}, {{3, 0.4f}, {0, 0.3f}, {4, 0.2f}, {1, 0.1f}}},
      {{0.0f, 1.0f, -0.5f}, {{4, 0.35f}, {0, 0.25f}, {3, 0.05f}, {1, 0.15f}, {2, 0.2f}}},
      {{-0.3f, 1.2f, 0.3f}, {{0, 0.5f}, {1, 0.5f}}}};
  return vertices;
}

// Each of the six vertices is a corner somewhere, so none is lost when a mesh is rebuilt from its
// triangles.
const std::vector<std::array<int, 3>>& CTestFigure::Triangles() {
  static const std::vector<std::array<int, 3>> triangles = {{0, 1, 2}, {0, 2, 3}, {3, 4, 5}, {5, 1, 0}};
  return triangles;
}

// Chains the local transforms from the root outwards in one pass, which works because the table
// puts parents first.
std::vector<Mat4> CTestFigure::Pose(int clip, double seconds) {
  const std::vector<Mat4> locals = Locals(clip, seconds);
  std::vector<Mat4> globals;
  for (int b = 0; b < kBones; ++b) {
    globals.push_back(kTestBones[b].m_nParent < 0 ? locals[b] : globals[static_cast<std::size_t>(kTestBones[b].m_nParent)] * locals[b]);
  }
  return globals;
}

// Clip -1 matches none of the cases in Locals, so the table's own values remain.
std::vector<Mat4> CTestFigure::BindPose() { return Pose(-1, 0); }

void CTestFigure::Write(const std::string& path, float spineScale) {
  CGltfDocument document;
  const float white[4] = {1, 1, 1, 1};
  document.AddMaterial("Skin", white, "skin.tga");
  std::vector<int> nodes;
  std::vector<float> inverseBind;
  const std::vector<Mat4> bind = BindPose();
  for (int b = 0; b < kBones; ++b) {
    const std::array<float, 4> q = AxisQuaternion(kTestBones[b].m_nAxis, kTestBones[b].m_fDegrees);
    nodes.push_back(document.AddNode(kTestBones[b].m_pName, kTestBones[b].m_Translation.data(), q.data(),
                                     kTestBones[b].m_nParent < 0 ? -1 : nodes[static_cast<std::size_t>(kTestBones[b].m_nParent)]));
    // Taken from the unscaled bind pose, whatever spineScale is; the scale goes on the spine node
    // alone, further down.
    const std::vector<float> inverse = ColumnMajor(RigidInverse(bind[static_cast<std::size_t>(b)]));
    inverseBind.insert(inverseBind.end(), inverse.begin(), inverse.end());
  }
  const float scale[3] = {1, spineScale, 1};
  document.SetScale(nodes[1], scale);
  ST_GLTF_PRIMITIVE primitive;
  primitive.m_nMaterial = 0;
  for (std::size_t v = 0; v < Vertices().size(); ++v) {
    const ST_FIGURE_VERTEX& vertex = Vertices()[v];
    primitive.m_Positions.insert(primitive.m_Positions.end(), vertex.m_Position.begin(), vertex.m_Position.end());
    primitive.m_Normals.insert(primitive.m_Normals.end(), {0, 0, 1});
    // u is the vertex index divided by ten, so a test can find the source of a converted vertex:
    // 0.4 * 10 rounds to 4. More than eleven vertices would take u above 1.
    primitive.m_Uv.insert(primitive.m_Uv.end(), {static_cast<float>(v) / 10, 0.5f});
    // Two sets of four influences; unused ones are zero.
    for (std::size_t i = 0; i < 8; ++i) {
      // Eight slots are needed because one vertex has five weights, the last of which falls into
      // the second set.
      const bool used = i < vertex.m_Weights.size();
      primitive.m_Joints.push_back(static_cast<std::uint16_t>(used ? vertex.m_Weights[i].first : 0));
      primitive.m_Weights.push_back(used ? vertex.m_Weights[i].second : 0.0f);
    }
  }
  for (const auto& triangle : Triangles()) {
    for (int corner : triangle) primitive.m_Indices.push_back(static_cast<std::uint32_t>(corner));
  }
  const float zero[3] = {0, 0, 0}, identity[4] = {0, 0, 0, 1};
  const int body = document.AddNode("Body", zero, identity);
  document.SetMesh(body, document.AddMesh("Body", {primitive}), document.AddSkin(nodes, inverseBind));

  // Two keys about one axis. Interpolating between them turns at a constant rate, which is what
  // lets Locals use a formula linear in the angle.
  auto rotation = [](int node, int axis, double from, double to, float seconds) {
    ST_GLTF_CHANNEL channel{node, "rotation", {0, seconds}, {}};
    for (double degrees : {from, to}) {
      const std::array<float, 4> q = AxisQuaternion(axis, degrees);
      channel.m_Values.insert(channel.m_Values.end(), q.begin(), q.end());
    }
    return channel;
  };
  // The end values here and the formulas in Locals have to be changed together, or the expected
  // poses no longer describe the file.
  document.AddAnimation("wave", {rotation(nodes[1], 2, 30, 90, 1), rotation(nodes[2], 0, 45, -15, 1),
                                  {nodes[0], "translation", {0, 1}, {0, 1, 0, 0, 1.2f, 0.5f}}});
  document.AddAnimation("bow", {rotation(nodes[3], 0, 0, 60, 0.5f)});
  std::string error;
  document.Save(path, error);
}

// Repeats the Box call of Write and regroups the flat coordinates in threes, so the corners are in
// the scene's local space and follow the builder's own order.
std::vector<Float3> CTestScenery::BoxCorners() {
  CShapeBuilder shapes(1);
  shapes.Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 0);
  const std::vector<float> p = shapes.Primitives()[0].m_Positions;
  std::vector<Float3> corners;
  for (std::size_t i = 0; i + 2 < p.size(); i += 3) corners.push_back({p[i], p[i + 1], p[i + 2]});
  return corners;
}

std::vector<Float3> CTestScenery::PyramidCorners() {
  // The material slot is 0 here and 1 in Write; the shape's dimensions are the same and must stay
  // so.
  CShapeBuilder shapes(1);
  shapes.Pyramid({0, 0, 0}, 0.4f, 0.3f, 0.8f, 0);
  const std::vector<float> p = shapes.Primitives()[0].m_Positions;
  std::vector<Float3> corners;
  for (std::size_t i = 0; i + 2 < p.size(); i += 3) corners.push_back({p[i], p[i + 1], p[i + 2]});
  return corners;
}

Mat4 CTestScenery::BaseTransform() { return Translation(1, 0, 2); }
// Parent, then offset, then turn, as the nodes are nested in Write. The local point (0.4, 0, 0)
// turns to (0, 0, -0.4), rises to (0, 1, -0.4) and lands at (1, 1, 1.6).
Mat4 CTestScenery::TopTransform() { return BaseTransform() * Translation(0, 1, 0) * Rotation(1, 90); }

void CTestScenery::Write(const std::string& path) {
  CGltfDocument document;
  const float brick[4] = {0.5f, 0.25f, 1, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
  // One material has a texture and the other has none, so the scene covers both cases.
  document.AddMaterial("Brick", brick, "textures/brick.png");
  document.AddMaterial("Slate", grey);
  CShapeBuilder box(2), pyramid(2);
  box.Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 0);
  pyramid.Pyramid({0, 0, 0}, 0.4f, 0.3f, 0.8f, 1);
  const float at[3] = {1, 0, 2}, up[3] = {0, 1, 0}, identity[4] = {0, 0, 0, 1};
  const std::array<float, 4> turn = AxisQuaternion(1, 90);
  const int base = document.AddNode("Base", at, identity);
  document.SetMesh(base, document.AddMesh("Base", box.Primitives()));
  // Passing the base as parent makes the offset and turn relative to it; TopTransform expects
  // that.
  const int top = document.AddNode("Top", up, turn.data(), base);
  document.SetMesh(top, document.AddMesh("Top", pyramid.Primitives()));
  std::string error;
  document.Save(path, error);
}

void CTestScenery::WriteSpinner(const std::string& path) {
  CGltfDocument document;
  const float white[4] = {1, 1, 1, 1};
  document.AddMaterial("Plain", white);
  CShapeBuilder box(1);
  box.Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 0);
  const float zero[3] = {0, 0, 0}, identity[4] = {0, 0, 0, 1};
  const int spinner = document.AddNode("Spinner", zero, identity);
  document.SetMesh(spinner, document.AddMesh("Spinner", box.Primitives()));
  const std::array<float, 4> quarter = AxisQuaternion(1, 90);
  // Both channels share the node and the one second: halfway through, the box is turned by 45
  // degrees and has moved 1.5 along z. The first four rotation values are the identity.
  document.AddAnimation("spin", {{spinner, "rotation", {0, 1}, {0, 0, 0, 1, quarter[0], quarter[1], quarter[2], quarter[3]}},
                                 {spinner, "translation", {0, 1}, {0, 0, 0, 0, 0, 3}}});
  std::string error;
  document.Save(path, error);
}
