#include "tools/model/converter/SkinConverter.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "tools/model/converter/AnimationSampler.h"
#include "tools/model/converter/BoneKey.h"
#include "tools/model/converter/ClipList.h"
#include "tools/model/converter/LeftHanded.h"
#include "tools/model/converter/MeshPoser.h"
#include "tools/model/converter/ModelError.h"
#include "tools/model/converter/SceneImport.h"
#include "tools/model/converter/Skeleton.h"
#include "tools/model/converter/SkinMeshBuilder.h"
#include "tools/model/write/SkaWriter.h"
#include "tools/model/write/SkmWriter.h"

namespace {

using Globals = std::unordered_map<const aiNode*, aiMatrix4x4>;

// A skeleton sub-object bound wholly to one bone as a matrix sub-object on the given
// track: its points negated (see SkinConverter.h). Returns the bone through bone.
nModelWrite::ST_SKM_MATRIX RigidPart(const nModelWrite::ST_SKM_SKELETON& skinned, std::uint32_t track,
                                     const std::string& where, int& bone) {
  bone = -1;
  for (std::size_t b = 0; b < skinned.boneRanges.size(); ++b) {
    if (skinned.boneRanges[b].end == skinned.boneRanges[b].first) continue;
    if (bone >= 0) bone = -2;
    if (bone == -1) bone = static_cast<int>(b);
  }
  if (bone < 0 || !skinned.twoBones.empty() || !skinned.threeBones.empty() || !skinned.fourBones.empty()) {
    throw CModelError(where + ": a rigid part must be bound wholly to one bone");
  }
  nModelWrite::ST_SKM_MATRIX part;
  for (std::size_t v = 0; v < skinned.oneBone.size(); ++v) {
    const nModelWrite::ST_SKM_VEC3& p = skinned.points[skinned.oneBone[v]];
    const nModelWrite::ST_SKM_VEC3& n = skinned.normals[skinned.oneBone[v]];
    part.vertices.push_back({{-p.x, -p.y, -p.z}, {-n.x, -n.y, -n.z}, skinned.uv[v][0], skinned.uv[v][1]});
  }
  part.indices = skinned.indices;
  part.materials = skinned.materials;
  part.trackIndex = track;
  return part;
}

class CSkinBuild {
 public:
  CSkinBuild(const CSceneImport& scene, const CSkeleton& skeleton, float scale, const Globals& bind,
             const std::vector<std::string>& rigid)
      : m_Scene(scene), m_Builder(scene, skeleton, scale), m_fScale(scale), m_Bind(bind), m_Rigid(rigid) {}

  void Walk(const aiNode* node, nModelWrite::ST_SKM_FILE& file) {
    bool triangles = false;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      const aiMesh& mesh = *m_Scene.Scene().mMeshes[node->mMeshes[i]];
      if (!CSceneImport::IsTriangleMesh(mesh)) continue;
      triangles = true;
      std::vector<aiVector3D> positions, normals;
      CMeshPoser::Pose(m_Scene, mesh, *node, m_Bind, {}, positions, normals);
      for (const aiVector3D& p : positions) Grow(nLeftHanded::Point(p, m_fScale));
    }
    if (triangles) {
      const std::string name = node->mName.C_Str();
      if (std::find(m_Rigid.begin(), m_Rigid.end(), name) == m_Rigid.end()) {
        file.skeletons.push_back(m_Builder.Build(*node, m_Bind));
      } else {
        int bone = -1;
        const auto track = static_cast<std::uint32_t>(m_RigidBones.size() + 1);
        file.matrices.push_back(RigidPart(m_Builder.Build(*node, m_Bind), track,
                                          m_Scene.Path() + ": node '" + name + "'", bone));
        m_RigidBones.push_back(bone);
        m_RigidFound.push_back(name);
      }
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i) Walk(node->mChildren[i], file);
  }

  // The bone of each rigid part, in the order of their tracks; throws for a rigid part
  // that names no mesh node.
  const std::vector<int>& RigidBones() const {
    for (const std::string& name : m_Rigid) {
      if (std::find(m_RigidFound.begin(), m_RigidFound.end(), name) == m_RigidFound.end()) {
        throw CModelError(m_Scene.Path() + ": no mesh node '" + name + "' for a rigid part");
      }
    }
    return m_RigidBones;
  }

  std::array<nModelWrite::ST_SKM_VEC3, 8> Box() const { return nModelWrite::MakeSkmBox(m_Min, m_Max); }

 private:
  void Grow(const aiVector3D& p) {
    m_Min = m_bAny ? nModelWrite::ST_SKM_VEC3{std::min(m_Min.x, p.x), std::min(m_Min.y, p.y), std::min(m_Min.z, p.z)}
                   : nModelWrite::ST_SKM_VEC3{p.x, p.y, p.z};
    m_Max = m_bAny ? nModelWrite::ST_SKM_VEC3{std::max(m_Max.x, p.x), std::max(m_Max.y, p.y), std::max(m_Max.z, p.z)}
                   : nModelWrite::ST_SKM_VEC3{p.x, p.y, p.z};
    m_bAny = true;
  }

  const CSceneImport& m_Scene;
  CSkinMeshBuilder m_Builder;
  float m_fScale;
  const Globals& m_Bind;
  const std::vector<std::string>& m_Rigid;
  std::vector<int> m_RigidBones;
  std::vector<std::string> m_RigidFound;
  bool m_bAny = false;
  nModelWrite::ST_SKM_VEC3 m_Min, m_Max;
};

nModelWrite::ST_SKA_TRACK SampleTrack(const CSceneImport& scene, const CSkeleton& skeleton,
                                      const CAnimationSampler& sampler, float scale) {
  nModelWrite::ST_SKA_TRACK track;
  track.keysPerFrame = static_cast<std::int32_t>(skeleton.Count());
  track.frameCount = sampler.FrameCount();
  const bool bindOnly = sampler.Clips().empty();
  Globals globals;
  for (int frame = 0; frame < track.frameCount; ++frame) {
    sampler.Pose(bindOnly ? -1 : frame, globals);
    for (std::size_t b = 0; b < skeleton.Count(); ++b) {
      ST_BONE_KEY key;
      if (!CBoneKey::Decompose(nLeftHanded::RowMatrix(globals.at(skeleton.Bone(b)), scale), key)) {
        throw CModelError(scene.Path() + ": bone '" + skeleton.Bone(b)->mName.C_Str() + "' at frame " +
                          std::to_string(frame) + " has a scale or shear that a bone key cannot hold");
      }
      track.keys.push_back({key.m_fPitch, key.m_fYaw, key.m_fRoll, key.m_Translation[0], key.m_Translation[1],
                            key.m_Translation[2]});
    }
  }
  return track;
}

// Moves each clip's travel out of the bone animation into the root track: the horizontal
// change of place of the root bone (bone 0, the skeleton's topmost) from the clip's first
// frame to its last, spread evenly over the clip's frames. The track holds that travel frame
// by frame (the game moves the object by the difference of two neighbouring points) and every
// bone key loses it, so that the mesh walks on the spot and the object does not move twice.
// A clip that ends where it began (a lunge, a breath) keeps its motion in the bones and
// leaves the track still.
std::vector<nModelWrite::ST_SKM_VEC3> MoveTravelToRootTrack(const std::vector<ST_CLIP>& clips,
                                                           nModelWrite::ST_SKA_TRACK& track) {
  std::vector<nModelWrite::ST_SKM_VEC3> root(static_cast<std::size_t>(track.frameCount) + 1);
  const std::size_t perFrame = static_cast<std::size_t>(track.keysPerFrame);
  if (perFrame == 0) return root;
  for (const ST_CLIP& clip : clips) {
    if (clip.m_nLast <= clip.m_nFirst || clip.m_nFirst < 0 || clip.m_nLast >= track.frameCount) continue;
    const nModelWrite::ST_SKA_KEY& first = track.keys[static_cast<std::size_t>(clip.m_nFirst) * perFrame];
    const nModelWrite::ST_SKA_KEY& last = track.keys[static_cast<std::size_t>(clip.m_nLast) * perFrame];
    const float travelX = last.x - first.x, travelZ = last.z - first.z;
    const float span = static_cast<float>(clip.m_nLast - clip.m_nFirst);
    for (int frame = clip.m_nFirst; frame <= clip.m_nLast; ++frame) {
      const float part = static_cast<float>(frame - clip.m_nFirst) / span;
      const std::size_t at = static_cast<std::size_t>(frame);
      root[at] = {travelX * part, 0.0f, travelZ * part};
      for (std::size_t b = 0; b < perFrame; ++b) {
        nModelWrite::ST_SKA_KEY& key = track.keys[at * perFrame + b];
        key.x -= root[at].x;
        key.z -= root[at].z;
      }
    }
  }
  // The point after the last frame repeats it: no step past the end.
  if (track.frameCount > 0) root.back() = root[static_cast<std::size_t>(track.frameCount) - 1];
  return root;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out.flush()) throw CModelError(path + ": cannot write the file");
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (!nModelWrite::SaveModelFile(path, bytes)) throw CModelError(path + ": cannot write the file");
}

}  // namespace

void CSkinConverter::Convert(const std::string& input, const std::string& outputBase, const ST_SKIN_OPTIONS& options) {
  const CSceneImport scene(input);
  const CSkeleton skeleton(scene);
  const CAnimationSampler sampler(scene.Scene());
  Globals bind;
  sampler.Pose(-1, bind);

  nModelWrite::ST_SKM_FILE mesh;
  CSkinBuild build(scene, skeleton, options.m_fScale, bind, options.m_RigidParts);
  build.Walk(scene.Scene().mRootNode, mesh);
  mesh.box = build.Box();

  nModelWrite::ST_SKA_FILE animation;
  animation.tracks.push_back(SampleTrack(scene, skeleton, sampler, options.m_fScale));
  const std::vector<nModelWrite::ST_SKM_VEC3> root = MoveTravelToRootTrack(sampler.Clips(), animation.tracks.back());
  // The rigid parts' tracks: their bone's keys (after the travel went to the root track)
  // with the translation negated.
  for (const int bone : build.RigidBones()) {
    const nModelWrite::ST_SKA_TRACK& bones = animation.tracks.front();
    nModelWrite::ST_SKA_TRACK part;
    part.keysPerFrame = 1;
    part.frameCount = bones.frameCount;
    for (int frame = 0; frame < bones.frameCount; ++frame) {
      nModelWrite::ST_SKA_KEY key = bones.keys[static_cast<std::size_t>(frame * bones.keysPerFrame + bone)];
      key.x = -key.x;
      key.y = -key.y;
      key.z = -key.z;
      part.keys.push_back(key);
    }
    animation.tracks.push_back(part);
  }

  const std::vector<std::uint8_t> meshBytes = nModelWrite::WriteSkm(mesh);
  for (int level = 0; level < options.m_nLevels; ++level) {
    WriteBytes(outputBase + std::to_string(level) + ".skm", meshBytes);
  }
  WriteBytes(outputBase + ".ska", nModelWrite::WriteSka(animation));
  WriteText(outputBase + ".trk", nModelWrite::WriteTrackText(root, 0.1f));
  CClipList::Write(outputBase + ".clips", sampler.Clips());
}
