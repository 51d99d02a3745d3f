#pragma once
// The converter's test scenes, written as glTF files, with the reference math to predict
// what the converter must produce: right-handed column-vector 4 x 4 transforms built from
// translations and rotations about one axis, evaluated independently of the converter.
#include <array>
#include <string>
#include <vector>

#include "tests/tools/ModelFileParser.h"

// Column-vector transform: m[row][column], translation in column 3.
using Mat4 = std::array<std::array<double, 4>, 4>;

Mat4 Identity();
Mat4 Translation(double x, double y, double z);
// Rotation by degrees about axis 0 (x), 1 (y) or 2 (z).
Mat4 Rotation(int axis, double degrees);
Mat4 operator*(const Mat4& a, const Mat4& b);
// The inverse of a rotation followed by a translation.
Mat4 RigidInverse(const Mat4& m);
Float3 Apply(const Mat4& m, const Float3& v);
// The quaternion x, y, z, w of a rotation about one axis.
std::array<float, 4> AxisQuaternion(int axis, double degrees);

// The exit code and the error output of one run of corvanex-model.
struct ST_TOOL_RUN {
  int m_nExitCode = -1;
  std::string m_sError;
};
ST_TOOL_RUN RunModelTool(const std::string& folder, const std::vector<std::string>& args);

// The skinned test figure: five bones (Hip, Spine, Arm, Leg, Tail), six vertices whose u is
// a tenth of their index (vertex 4 has five weights, its smallest among the first four),
// four triangles; the clips "wave" (1 s) and "bow" (0.5 s).
struct ST_FIGURE_VERTEX {
  Float3 m_Position;
  std::vector<std::pair<int, float>> m_Weights;
};
class CTestFigure {
 public:
  static const std::vector<ST_FIGURE_VERTEX>& Vertices();
  static const std::vector<std::array<int, 3>>& Triangles();
  static constexpr int kBones = 5;
  // Writes the figure; spineScale gives the spine bone a scale (1: none).
  static void Write(const std::string& path, float spineScale = 1);
  // The model-space transform of each bone at the time of a clip (0: wave, 1: bow).
  static std::vector<Mat4> Pose(int clip, double seconds);
  static std::vector<Mat4> BindPose();
};

// A static scene: node "Base" at (1, 0, 2) with a box (material "Brick", texture
// "textures/brick.png"), its child "Top" at (0, 1, 0) turned 90 degrees about y with a
// pyramid; with spin, one node "Spinner" with a box that turns 90 degrees about y and moves
// to (0, 0, 3) over the clip "spin" of one second instead.
class CTestScenery {
 public:
  static void Write(const std::string& path);
  static void WriteSpinner(const std::string& path);
  // The corners of the shapes in their node's space, in the order they are written.
  static std::vector<Float3> BoxCorners();
  static std::vector<Float3> PyramidCorners();
  static Mat4 BaseTransform();
  static Mat4 TopTransform();
};
