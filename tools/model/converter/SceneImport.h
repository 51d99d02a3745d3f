#pragma once
// Reads a model file (glTF 2.0, OBJ or any other format the Open Asset Import Library
// knows) into a triangulated scene with normals and uv whose v runs down the texture, as
// the device expects. Refuses a missing or unreadable file and a scene without triangles.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <string>
#include <unordered_map>

class CSceneImport {
 public:
  // Throws CModelError naming the file.
  explicit CSceneImport(const std::string& path);

  const aiScene& Scene() const { return *m_pScene; }
  const std::string& Path() const { return m_sPath; }
  // The node of that name, or null.
  const aiNode* FindNode(const std::string& name) const;
  // The node's transform in model space (the product of its ancestors').
  static aiMatrix4x4 GlobalTransform(const aiNode* node);
  // Meshes made of triangles only (points and lines are left out).
  static bool IsTriangleMesh(const aiMesh& mesh);

 private:
  std::string m_sPath;
  Assimp::Importer m_Importer;
  const aiScene* m_pScene = nullptr;
  std::unordered_map<std::string, const aiNode*> m_Nodes;
};
