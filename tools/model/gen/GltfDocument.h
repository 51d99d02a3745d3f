#pragma once
// Builds a glTF 2.0 document in memory and writes it as one ".gltf" JSON file whose binary
// buffer is embedded as a base64 data URI: nodes (translation, rotation, scale, a mesh, a
// skin), meshes of triangle primitives (positions, normals, uv, joints and weights,
// indices), materials with a base colour and an optional texture file, skins and linear
// animations. Right-handed, y up, +z toward the viewer, as glTF defines.
#include <cstdint>
#include <string>
#include <vector>

struct ST_GLTF_PRIMITIVE {
  std::vector<float> m_Positions;  // x, y, z per vertex
  std::vector<float> m_Normals;    // x, y, z per vertex
  std::vector<float> m_Uv;         // u, v per vertex; empty: none
  // A multiple of four joints and weights per vertex (4: one set, 8: two sets, ...), all of
  // one vertex together; empty: not skinned.
  std::vector<std::uint16_t> m_Joints;
  std::vector<float> m_Weights;
  std::vector<std::uint32_t> m_Indices;  // counter-clockwise front faces
  int m_nMaterial = -1;
};

// One animated property of a node: "translation", "rotation" (x, y, z, w) or "scale".
struct ST_GLTF_CHANNEL {
  int m_nNode = 0;
  std::string m_sPath;
  std::vector<float> m_Times;   // seconds
  std::vector<float> m_Values;  // 3 or 4 per time
};

class CGltfDocument {
 public:
  int AddMaterial(const std::string& name, const float rgba[4], const std::string& textureUri = "");
  int AddMesh(const std::string& name, const std::vector<ST_GLTF_PRIMITIVE>& primitives);
  // rotation: a unit quaternion x, y, z, w. parent -1: a root of the scene.
  int AddNode(const std::string& name, const float translation[3], const float rotation[4], int parent = -1);
  void SetMesh(int node, int mesh, int skin = -1);
  void SetScale(int node, const float scale[3]);
  // inverseBind: 16 floats per joint, column-major as glTF stores matrices.
  int AddSkin(const std::vector<int>& joints, const std::vector<float>& inverseBind);
  void AddAnimation(const std::string& name, const std::vector<ST_GLTF_CHANNEL>& channels);

  std::string Json() const;
  // False with the reason when the file cannot be written.
  bool Save(const std::string& path, std::string& error) const;

 private:
  struct ST_NODE {
    std::string m_sName;
    float m_Translation[3] = {0, 0, 0};
    float m_Rotation[4] = {0, 0, 0, 1};
    float m_Scale[3] = {1, 1, 1};
    int m_nMesh = -1, m_nSkin = -1, m_nParent = -1;
    std::vector<int> m_Children;
  };

  // Appends the data to the buffer as a view and an accessor; returns the accessor.
  int AddAccessor(const void* data, std::size_t bytes, int componentType, std::size_t count, const char* type,
                  bool withBounds, int components);

  std::vector<unsigned char> m_Buffer;
  std::vector<std::string> m_Views, m_Accessors, m_Materials, m_Images, m_Textures, m_Meshes, m_Skins, m_Animations;
  std::vector<ST_NODE> m_Nodes;
};
