/*
 * Gathers bones, shapes and clips and turns them into document nodes, a skin, meshes and
 * animations in one pass. The bone index is the shared key: it numbers the skin's joints, the
 * joints stored with the vertices and the turns of a pose. Write reads what the other methods have
 * stored, so it comes last.
 */
#include "tools/model/gen/Rig.h"

#include <algorithm>
#include <cmath>

// The parent must be the index of a bone already added, or negative for none, since Write looks up
// the parent's node while still building that list. Bone 0 also receives the root shift.
int CRig::AddBone(const std::string& name, int parent, const Vec3& head) {
  m_Bones.push_back({name, parent, head});
  return static_cast<int>(m_Bones.size() - 1);
}

int CRig::Bone(const std::string& name) const {
  for (std::size_t i = 0; i < m_Bones.size(); ++i) {
    if (m_Bones[i].m_sName == name) return static_cast<int>(i);
  }
  return -1;
}

// The new element can move the vector's storage, so a reference taken from Shapes() before this
// call must not be used after it.
int CRig::AddPart(const std::string& name) {
  m_Parts.push_back({name, CShapeBuilder(m_nMaterialCount)});
  return static_cast<int>(m_Parts.size() - 1);
}

void CRig::AddClip(const std::string& name, float seconds, PoseFunction pose) {
  m_Clips.push_back({name, seconds, std::move(pose)});
}

void CRig::Write(CGltfDocument& document, const std::string& meshName) const {
  const float identity[4] = {0, 0, 0, 1};
  std::vector<int> nodes;
  std::vector<float> inverseBind;
  for (const ST_BONE& bone : m_Bones) {
    // A node's translation is relative to its parent: a joint at y 1.20 under one at 1.48 gets
    // -0.28.
    Vec3 local = bone.m_Head;
    if (bone.m_nParent >= 0) {
      const Vec3& parent = m_Bones[static_cast<std::size_t>(bone.m_nParent)].m_Head;
      local = {local[0] - parent[0], local[1] - parent[1], local[2] - parent[2]};
    }
    nodes.push_back(document.AddNode(bone.m_sName, local.data(), identity,
                                     bone.m_nParent < 0 ? -1 : nodes[static_cast<std::size_t>(bone.m_nParent)]));
    // The inverse of a translation to the joint, column-major.
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -bone.m_Head[0], -bone.m_Head[1], -bone.m_Head[2], 1};
    inverseBind.insert(inverseBind.end(), matrix, matrix + 16);
  }
  const float zero[3] = {0, 0, 0};
  const int skin = document.AddSkin(nodes, inverseBind);
  for (const ST_PART& part : m_Parts) {
    const std::string name = part.m_sName.empty() ? meshName : meshName + "." + part.m_sName;
    document.SetMesh(document.AddNode(name, zero, identity), document.AddMesh(name, part.m_Shapes.Primitives()), skin);
  }

  for (const ST_CLIP& clip : m_Clips) {
    // A 2 s clip gets 30 steps and so 31 keys; 47/30 s gives 23.5, rounded up to 24 steps. The
    // minimum of one keeps the division below from being by zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(clip.m_fSeconds * kKeysPerSecond)));
    std::vector<ST_GLTF_CHANNEL> channels(m_Bones.size() + 1);
    for (std::size_t b = 0; b < m_Bones.size(); ++b) channels[b] = {nodes[b], "rotation", {}, {}};
    channels.back() = {nodes[0], "translation", {}, {}};
    for (int step = 0; step <= steps; ++step) {
      const float time = clip.m_fSeconds * static_cast<float>(step) / static_cast<float>(steps);
      ST_POSE pose;
      // Starting from zero for every key means that a bone the clip leaves alone stays in its bind
      // rotation.
      pose.m_Turns.assign(m_Bones.size(), Vec3{0, 0, 0});
      clip.m_Pose(time, pose);
      for (std::size_t b = 0; b < m_Bones.size(); ++b) {
        const std::array<float, 4> q = EulerQuaternion(pose.m_Turns[b]);
        channels[b].m_Times.push_back(time);
        channels[b].m_Values.insert(channels[b].m_Values.end(), q.begin(), q.end());
      }
      // The animated translation replaces the node's own, so the root's joint position has to be
      // added to the shift.
      const Vec3& head = m_Bones[0].m_Head;
      channels.back().m_Times.push_back(time);
      channels.back().m_Values.insert(channels.back().m_Values.end(), {head[0] + pose.m_RootShift[0],
                                                                       head[1] + pose.m_RootShift[1],
                                                                       head[2] + pose.m_RootShift[2]});
    }
    document.AddAnimation(clip.m_sName, channels);
  }
}
