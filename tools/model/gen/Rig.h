#pragma once
// A skinned demo figure: bones placed by their joint positions in the bind pose (no bind
// rotation), boxes and pyramids bound to them, and animation clips given as functions of
// time that turn the bones (degrees about x, y, z) and shift the root. Written to a glTF
// document as joint nodes, one skinned mesh node per part (the body, then any further
// parts in the order they were added) and one animation per clip, sampled at 15 keys per
// second with linear interpolation. The model converter makes each mesh node its own
// sub-object (a part bound to one bone can be made a rigid one with its --rigid option), so
// a part (an arrow, say) can be drawn or hidden apart from the body.
#include <functional>
#include <string>
#include <vector>

#include "tools/model/gen/GltfDocument.h"
#include "tools/model/gen/ShapeBuilder.h"

struct ST_POSE {
  std::vector<Vec3> m_Turns;  // per bone
  Vec3 m_RootShift{0, 0, 0};
};

using PoseFunction = std::function<void(float seconds, ST_POSE& pose)>;

class CRig {
 public:
  static constexpr float kKeysPerSecond = 15;

  explicit CRig(int materialCount) : m_nMaterialCount(materialCount) { m_Parts.push_back({"", CShapeBuilder(materialCount)}); }

  int AddBone(const std::string& name, int parent, const Vec3& head);
  int Bone(const std::string& name) const;
  const Vec3& Head(int bone) const { return m_Bones[static_cast<std::size_t>(bone)].m_Head; }
  // The shapes of a part: 0 is the body.
  CShapeBuilder& Shapes(int part = 0) { return m_Parts[static_cast<std::size_t>(part)].m_Shapes; }
  // A further part, written as the mesh node "<mesh name>.<name>"; returns its number (the
  // sub-object index it gets in the converted model, the body being 0).
  int AddPart(const std::string& name);
  void AddClip(const std::string& name, float seconds, PoseFunction pose);

  void Write(CGltfDocument& document, const std::string& meshName) const;

 private:
  struct ST_BONE {
    std::string m_sName;
    int m_nParent = -1;
    Vec3 m_Head{0, 0, 0};
  };
  struct ST_CLIP {
    std::string m_sName;
    float m_fSeconds = 1;
    PoseFunction m_Pose;
  };

  struct ST_PART {
    std::string m_sName;
    CShapeBuilder m_Shapes;
  };

  int m_nMaterialCount;
  std::vector<ST_BONE> m_Bones;
  std::vector<ST_CLIP> m_Clips;
  std::vector<ST_PART> m_Parts;
};
