/*
 * Maps frames of one common axis to an animation and a time in ticks, and samples the keys there.
 * The constructor gives each animation its own range of frames; Locate turns a frame back into
 * animation and ticks for both Pose and MorphWeights. Pose walks the node tree from the root,
 * multiplying each local transform by its parent's. The scene is held by reference, and the pose
 * map is keyed by its nodes, so it must outlive the sampler.
 */
#include "tools/model/converter/AnimationSampler.h"

#include <algorithm>
#include <cmath>

namespace {

// An animation that gives no rate counts as 25 ticks per second.
double TicksPerSecond(const aiAnimation& animation) {
  return animation.mTicksPerSecond > 0 ? animation.mTicksPerSecond : 25.0;
}

// The index of the last key at or before the time (0 when the time precedes them all).
template <class Key>
unsigned KeyBefore(const Key* keys, unsigned count, double ticks) {
  // The scan needs at least one key and times in ascending order. Of several keys at the same time
  // it settles on the last.
  unsigned index = 0;
  while (index + 1 < count && keys[index + 1].mTime <= ticks) ++index;
  return index;
}

// The share of the next key, 0 to 1. It is 0 at the last key, before the first one and between
// keys at equal times, so a result above 0 also tells the callers that keys[index + 1] exists.
template <class Key>
float Blend(const Key* keys, unsigned index, unsigned count, double ticks) {
  if (index + 1 >= count) return 0;
  const double span = keys[index + 1].mTime - keys[index].mTime;
  return span > 0 ? static_cast<float>(std::clamp((ticks - keys[index].mTime) / span, 0.0, 1.0)) : 0;
}

aiVector3D SampleVector(const aiVectorKey* keys, unsigned count, double ticks) {
  const unsigned i = KeyBefore(keys, count, ticks);
  const float t = Blend(keys, i, count, ticks);
  return t > 0 ? keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * t : keys[i].mValue;
}

aiQuaternion SampleRotation(const aiQuatKey* keys, unsigned count, double ticks) {
  const unsigned i = KeyBefore(keys, count, ticks);
  const float t = Blend(keys, i, count, ticks);
  if (t <= 0) return keys[i].mValue;
  aiQuaternion out;
  aiQuaternion::Interpolate(out, keys[i].mValue, keys[i + 1].mValue, t);
  // Normalizing keeps rounding in the interpolation from adding scale to the matrix built from it.
  return out.Normalize();
}

const aiNodeAnim* FindChannel(const aiAnimation* animation, const aiNode* node) {
  if (!animation) return nullptr;
  for (unsigned i = 0; i < animation->mNumChannels; ++i) {
    if (animation->mChannels[i]->mNodeName == node->mName) return animation->mChannels[i];
  }
  return nullptr;
}

}  // namespace

CAnimationSampler::CAnimationSampler(const aiScene& scene) : m_Scene(scene) {
  int next = 0;
  for (unsigned i = 0; i < scene.mNumAnimations; ++i) {
    const aiAnimation& animation = *scene.mAnimations[i];
    const double seconds = std::max(0.0, animation.mDuration / TicksPerSecond(animation));
    // The extra frame lets both ends have one: 50 ticks at 25 per second are 2 seconds, so 61
    // frames, 0 to 60, and the next clip starts at 61. An animation of no length still gets one
    // frame.
    const int frames = static_cast<int>(std::lround(seconds * kFramesPerSecond)) + 1;
    ST_CLIP clip;
    clip.m_sName = animation.mName.length ? animation.mName.C_Str() : "clip" + std::to_string(i);
    clip.m_nAnimation = static_cast<int>(i);
    clip.m_nFirst = next;
    clip.m_nLast = next + frames - 1;
    m_Clips.push_back(clip);
    next += frames;
  }
  m_nFrameCount = std::max(1, next);
}

void CAnimationSampler::Locate(int frame, int& animation, double& ticks) const {
  animation = -1;
  ticks = 0;
  for (const ST_CLIP& clip : m_Clips) {
    if (frame < clip.m_nFirst || frame > clip.m_nLast) continue;
    const aiAnimation& source = *m_Scene.mAnimations[clip.m_nAnimation];
    animation = clip.m_nAnimation;
    // Rounding can put the last frame past the end: 1.02 seconds give frames 0 to 31, and 31 / 30
    // is 1.033 seconds, so the time is held at the duration.
    ticks = std::min(source.mDuration, (frame - clip.m_nFirst) / kFramesPerSecond * TicksPerSecond(source));
    return;
  }
}

void CAnimationSampler::Pose(int frame, std::unordered_map<const aiNode*, aiMatrix4x4>& globals) const {
  int animation = -1;
  double ticks = 0;
  Locate(frame, animation, ticks);
  // Drops the entries of an earlier pose, so a caller can reuse one map for many frames.
  globals.clear();
  PoseNode(m_Scene.mRootNode, aiMatrix4x4(), animation < 0 ? nullptr : m_Scene.mAnimations[animation], ticks,
           globals);
}

void CAnimationSampler::PoseNode(const aiNode* node, const aiMatrix4x4& parent, const aiAnimation* animation,
                                 double ticks, std::unordered_map<const aiNode*, aiMatrix4x4>& globals) const {
  aiMatrix4x4 local = node->mTransformation;
  if (const aiNodeAnim* channel = FindChannel(animation, node)) {
    // A channel without keys of one kind keeps that part of the node's own transform.
    aiVector3D scaling, position;
    aiQuaternion rotation;
    // Splitting the node's own transform first supplies the parts for which the channel has no
    // keys.
    node->mTransformation.Decompose(scaling, rotation, position);
    if (channel->mNumPositionKeys) position = SampleVector(channel->mPositionKeys, channel->mNumPositionKeys, ticks);
    if (channel->mNumRotationKeys) rotation = SampleRotation(channel->mRotationKeys, channel->mNumRotationKeys, ticks);
    if (channel->mNumScalingKeys) scaling = SampleVector(channel->mScalingKeys, channel->mNumScalingKeys, ticks);
    local = aiMatrix4x4(scaling, rotation, position);
  }
  // The parent stands on the left, so the node's local transform applies first; children need this
  // product, hence the walk from the top down.
  const aiMatrix4x4 global = parent * local;
  globals[node] = global;
  for (unsigned i = 0; i < node->mNumChildren; ++i) PoseNode(node->mChildren[i], global, animation, ticks, globals);
}

// Uses the first channel that has the node's name and at least one key. The result reaches only to
// the highest target its keys name, so it can be shorter than the mesh's list of targets.
std::vector<float> CAnimationSampler::MorphWeights(int frame, const aiNode* node) const {
  int index = -1;
  double ticks = 0;
  Locate(frame, index, ticks);
  if (index < 0) return {};
  const aiAnimation& animation = *m_Scene.mAnimations[index];
  for (unsigned c = 0; c < animation.mNumMorphMeshChannels; ++c) {
    const aiMeshMorphAnim& channel = *animation.mMorphMeshChannels[c];
    if (channel.mName != node->mName || channel.mNumKeys == 0) continue;
    const unsigned i = KeyBefore(channel.mKeys, channel.mNumKeys, ticks);
    const float t = Blend(channel.mKeys, i, channel.mNumKeys, ticks);
    std::vector<float> weights;
    // Keys list targets by index and two neighbours may list different ones; a target missing from
    // one counts as 0 there. With t = 0.25, a weight of 0.8 found only in the earlier key gives
    // 0.6.
    auto add = [&weights](const aiMeshMorphKey& key, float factor) {
      for (unsigned v = 0; v < key.mNumValuesAndWeights; ++v) {
        const unsigned target = key.mValues[v];
        if (target >= weights.size()) weights.resize(target + 1, 0.0f);
        weights[target] += static_cast<float>(key.mWeights[v]) * factor;
      }
    };
    add(channel.mKeys[i], 1 - t);
    if (t > 0) add(channel.mKeys[i + 1], t);
    return weights;
  }
  return {};
}
