// Skinned mesh and track files without a device: the records as read, the CPU skinning
// (weights, frames outside the track, tracks that do not fit), the material runs, and
// hostile ".skm" and ".ska" files, each refused naming the file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "mesh/SkeletonSkinning.h"
#include "mesh/SkinTrack.h"
#include "mesh/SkmReader.h"
#include "tests/mesh/SkinFixtures.h"

using namespace skin_fixture;
using NSkinAnimation::SkinTrackList;
using NSkinAnimation::ST_SKIN_VERTEX;

namespace {

// Goes through the real writer and reader, so the records are checked as they come out of bytes. A
// refusal leaves here as a CGameException.
NSkinAnimation::ST_SKM_CONTENTS Read(const ST_SKM_FILE& file) {
  const std::vector<std::uint8_t> bytes = nModelWrite::WriteSkm(file);
  return NSkinAnimation::ReadSkmContents("body0.skm", bytes.data(), bytes.size());
}

// Tracks read from the bytes of a ".ska" (kept alive by the caller).
SkinTrackList ReadTracks(const std::string& bytes) {
  return NSkinAnimation::CSkinTrack::ReadTracks("walk.ska", bytes.data(), bytes.size());
}

// Skins into a copy of the record's output vertices, so one record can be posed at several frames.
// The result of SkinSkeleton is passed on only when the caller gives a flag for it.
std::vector<ST_SKIN_VERTEX> Pose(const NSkinAnimation::ST_SKELETON_RECORD& record, const SkinTrackList& tracks,
                                 int frame, bool* posed = nullptr) {
  std::vector<D3DXVECTOR3> points(record.m_Points.size() + 1), normals(record.m_Points.size() + 1);
  std::vector<ST_SKIN_VERTEX> out = record.m_Output;
  const bool ok = NSkinAnimation::SkinSkeleton(record, tracks, frame, points.data(), normals.data(), out.data());
  if (posed != nullptr) *posed = ok;
  return out;
}

// A read that succeeds is a failure here, and so is an error text without the file name. Another
// exception type is not caught, so it fails the test instead of counting as a refusal.
void ExpectRefused(const std::function<void()>& read, const std::string& fileName, const std::string& what) {
  try {
    read();
    ADD_FAILURE() << what << ": accepted";
  } catch (const CGameException& e) {
    EXPECT_NE(std::string(e.what()).find(fileName), std::string::npos) << what << ": " << e.what();
  }
}

// The rotation fields keep their defaults, so the bone only moves.
ST_SKA_KEY Translate(float x, float y, float z) {
  ST_SKA_KEY key;
  key.x = x;
  key.y = y;
  key.z = z;
  return key;
}

}  // namespace

TEST(SkinFile, OutputVerticesAreWeightedSumsOfTransformedPoints) {
  // Bone 0 holds (0, 0, 0), bone 1 holds (2, 0, 0) and is moved by (2, 0, 0) to (4, 0, 0).
  ST_SKM_FILE file;
  ST_SKM_SKELETON s;
  s.points = {{0, 0, 0}, {2, 0, 0}};
  s.normals = {{0, 1, 0}, {0, 1, 0}};
  // Bone ranges are half-open: {0, 1} is point 0 and {1, 2} is point 1. The records below name
  // points, not bones; a point moves with the bone whose range holds it.
  s.boneRanges = {{0, 1}, {1, 2}};
  s.oneBone = {1};
  s.twoBones = {{{0, 1}, {0.25f, 0.75f}}};
  s.threeBones = {{{0, 1, 1}, {0.5f, 0.25f, 0.25f}}};
  s.fourBones = {{{0, 0, 1, 1}, {0.25f, 0.25f, 0.25f, 0.25f}}};
  // Output vertices come in the order one, two, three and four bones, one of each here, so four uv
  // entries are needed.
  s.uv = {{0.5f, 0.25f}, {0, 0}, {0, 0}, {0, 0}};
  s.indices = {0, 1, 2, 1, 2, 3};
  file.skeletons.push_back(s);
  const auto contents = Read(file);
  const std::string ska =
      Ska({Track(2, 1, [](int, int bone) { return bone == 1 ? Translate(2, 0, 0) : ST_SKA_KEY{}; })});
  const SkinTrackList tracks = ReadTracks(ska);

  const auto out = Pose(contents.m_Skeletons[0], tracks, 0);
  ASSERT_EQ(out.size(), 4u);
  // Posed, point 0 has x = 0 and point 1 has x = 4. One bone: 4. Two: 0.75 x 4 = 3. Three: (0.25 +
  // 0.25) x 4 = 2. Four: (0.25 + 0.25) x 4 = 2.
  const float expectedX[] = {4.0f, 3.0f, 2.0f, 2.0f};
  for (std::size_t v = 0; v < out.size(); ++v) {
    EXPECT_FLOAT_EQ(out[v].m_vPosition.x, expectedX[v]) << v;
    EXPECT_FLOAT_EQ(out[v].m_vPosition.y, 0.0f) << v;
    // Normals are summed with the weights and not renormalised (rotations keep their length).
    EXPECT_FLOAT_EQ(out[v].m_vNormal.y, 1.0f) << v;
  }
  EXPECT_FLOAT_EQ(out[0].m_fU, 0.5f);
  EXPECT_FLOAT_EQ(out[0].m_fV, 0.25f);
}

TEST(SkinFile, BoneKeysRotateThenTranslateAndFramesOutsideTheTrackUseFrameZero) {
  const auto contents = Read(OneSkeleton({{0, 0, 0, 1}}));
  // Frame f: a quarter turn about y (yaw), then a move by (10 f, 0, 0).
  const std::string ska = Ska({Track(1, 3, [](int frame, int) {
    ST_SKA_KEY key = Translate(10.0f * static_cast<float>(frame), 0, 0);
    key.yaw = 1.5707964f;
    return key;
  })});
  const SkinTrackList tracks = ReadTracks(ska);
  // Corner 1, (1, -1, 0), turned by yaw 90 degrees goes to (0, -1, -1).
  for (const auto& [frame, x] :
       std::vector<std::pair<int, float>>{{0, 0.0f}, {2, 20.0f}, {3, 0.0f}, {99, 0.0f}, {-1, 0.0f}}) {
    // Frames 0 to 2 exist; 3, 99 and -1 fall back to frame 0, hence x = 0. Frame 2 shows the
    // order: the turn brings x to 0 and the move then makes it 20. Moving first would turn (21,
    // -1, 0) into (0, -1, -21).
    const auto out = Pose(contents.m_Skeletons[0], tracks, frame);
    EXPECT_NEAR(out[1].m_vPosition.x, x, 1e-4f) << frame;
    EXPECT_NEAR(out[1].m_vPosition.y, -1.0f, 1e-4f) << frame;
    EXPECT_NEAR(out[1].m_vPosition.z, -1.0f, 1e-4f) << frame;
  }
}

// A part can be posed when its track exists, has a frame and has at least one key per bone in each
// frame. Surplus keys do no harm.
TEST(SkinFile, TracksThatDoNotFitThePartPoseNothing) {
  const auto contents = Read(OneSkeleton({{0, 0, 0, 1}, {3, 0, 0, 1}}));  // two bones, track 0
  struct ST_CASE {
    const char* what;
    std::vector<ST_SKA_TRACK> tracks;
    std::uint32_t trackIndex;
    bool posed;
  };
  const std::vector<ST_CASE> cases = {
      {"two keys per frame", {Track(2, 2)}, 0, true},
      {"more keys than bones", {Track(5, 1)}, 0, true},
      {"fewer keys per frame than bones", {Track(1, 4)}, 0, false},
      {"a track without frames", {Track(2, 0)}, 0, false},
      {"the track index past the list", {Track(2, 2)}, 1, false},
      {"the second track", {Track(1, 1), Track(2, 1)}, 1, true},
  };
  for (const ST_CASE& c : cases) {
    // A copy, so that the track index set for one case does not carry over to the next.
    auto record = contents.m_Skeletons[0];
    record.m_nTrackIndex = c.trackIndex;
    const std::string ska = Ska(c.tracks);
    // Starts as the opposite of the expected answer, so a flag that is never written fails the
    // case.
    bool posed = !c.posed;
    // Frame 1 lies past the end of the one-frame tracks; they still pose, with frame 0.
    Pose(record, ReadTracks(ska), 1, &posed);
    EXPECT_EQ(posed, c.posed) << c.what;
  }
}

// A material gives only its first index; its triangle count comes from the distance to the next
// start or, for the last material, to the end of the indices.
TEST(SkinFile, MaterialsDrawTheTrianglesUpToTheNextStart) {
  ST_SKM_FILE file = OneSkeleton({{0, 0, 0, 1}});
  ST_SKM_SKELETON& s = file.skeletons[0];
  // Index 0 names an existing vertex, so the list is valid whatever its length.
  s.indices.assign(150, 0);  // 50 triangles
  s.materials.resize(3);
  s.materials[0].startIndex = 0;
  s.materials[1].startIndex = 30;
  s.materials[2].startIndex = 90;
  s.materials[2].texture = "stone.dds";
  s.materials[1].ambient = {0.1f, 0.2f, 0.3f, 0.4f};
  ST_SKM_MATRIX m = QuadMatrix({0, 0, 0, 1});
  m.materials[0].ambient = {0.1f, 0.2f, 0.3f, 0.4f};
  file.matrices.push_back(m);
  const auto contents = Read(file);
  const auto& materials = contents.m_Skeletons[0].m_Materials;
  ASSERT_EQ(materials.size(), 3u);
  // Three indices make a triangle: (30 - 0) / 3 = 10, (90 - 30) / 3 = 20 and (150 - 90) / 3 = 20.
  EXPECT_EQ(materials[0].m_nPrimitiveCount, 10);
  EXPECT_EQ(materials[1].m_nPrimitiveCount, 20);
  EXPECT_EQ(materials[2].m_nPrimitiveCount, 20);
  EXPECT_EQ(materials[2].m_sTextureName, "stone.dds");
  // A skeleton material's ambient colour becomes white; a matrix part's stays.
  EXPECT_FLOAT_EQ(materials[1].m_Material.Ambient.g, 1.0f);
  EXPECT_FLOAT_EQ(contents.m_Matrices[0].m_Materials[0].m_Material.Ambient.g, 0.2f);
  EXPECT_EQ(contents.m_Matrices[0].m_Materials[0].m_nPrimitiveCount, 2);
  EXPECT_EQ(contents.m_Matrices[0].m_Vertices.size(), 4u);
}

TEST(SkinFile, HostileMeshFilesAreRefusedNamingTheFile) {
  using Edit = std::function<void(ST_SKM_FILE&)>;
  // Each edit is applied to a fresh mesh from base: 8 points and 8 vertices in two bone ranges, 12
  // indices, and a matrix quad of 4 vertices and 6 indices. The highest valid vertex index is
  // therefore 7 in the skeleton and 3 in the matrix part.
  const std::vector<std::pair<const char*, Edit>> edits = {
      {"one-bone point index", [](ST_SKM_FILE& f) { f.skeletons[0].oneBone[2] = 8; }},
      {"two-bone point index",
       [](ST_SKM_FILE& f) {
         f.skeletons[0].twoBones = {{{0, 9}, {0.5f, 0.5f}}};
       }},
      {"three-bone point index",
       [](ST_SKM_FILE& f) {
         f.skeletons[0].threeBones = {{{0, 1, 400}, {}}};
       }},
      {"four-bone point index",
       [](ST_SKM_FILE& f) {
         f.skeletons[0].fourBones = {{{0, 1, 2, 0xFFFF}, {}}};
       }},
      {"bone ranges beyond the points", [](ST_SKM_FILE& f) { f.skeletons[0].boneRanges[1].end = 9; }},
      {"bone ranges short of the points", [](ST_SKM_FILE& f) { f.skeletons[0].boneRanges.pop_back(); }},
      {"bone range ending before it starts",
       [](ST_SKM_FILE& f) {
         f.skeletons[0].boneRanges[0] = {4, 0};
       }},
      {"huge bone range",
       [](ST_SKM_FILE& f) {
         // The smallest and largest 32-bit integers: end minus start is 2^32 - 1, which overflows
         // an int. The minimum is written as a subtraction because 2147483648 does not fit an int
         // literal.
         f.skeletons[0].boneRanges[0] = {-2147483647 - 1, 2147483647};
       }},
      {"fewer normals than points", [](ST_SKM_FILE& f) { f.skeletons[0].normals.pop_back(); }},
      {"fewer uv than vertices", [](ST_SKM_FILE& f) { f.skeletons[0].uv.pop_back(); }},
      {"more uv than vertices",
       [](ST_SKM_FILE& f) {
         f.skeletons[0].uv.push_back({0, 0});
       }},
      {"index past the vertices", [](ST_SKM_FILE& f) { f.skeletons[0].indices[5] = 8; }},
      {"decreasing material starts",
       [](ST_SKM_FILE& f) {
         f.skeletons[0].materials.resize(2);
         // Starts 6 and 3 would give the first material (3 - 6) / 3 = -1 triangles.
         f.skeletons[0].materials[0].startIndex = 6;
         f.skeletons[0].materials[1].startIndex = 3;
       }},
      {"material start past the indices", [](ST_SKM_FILE& f) { f.skeletons[0].materials[0].startIndex = 15; }},
      {"texture name of 256 bytes", [](ST_SKM_FILE& f) { f.skeletons[0].materials[0].texture.assign(256, 'a'); }},
      {"matrix texture name of 256 bytes", [](ST_SKM_FILE& f) { f.matrices[0].materials[0].texture.assign(256, 'b'); }},
      {"matrix index past the vertices", [](ST_SKM_FILE& f) { f.matrices[0].indices[0] = 4; }},
      {"matrix material start past the indices", [](ST_SKM_FILE& f) { f.matrices[0].materials[0].startIndex = 9; }},
      {"matrix skipped bytes past the end", [](ST_SKM_FILE& f) { f.matrices[0].skipped.clear(); }},
  };
  const auto base = [] {
    ST_SKM_FILE f = OneSkeleton({{0, 0, 0, 1}, {3, 0, 0, 1}});
    f.matrices.push_back(QuadMatrix({0, 0, 0, 1}));
    return f;
  };
  // The unedited mesh must be accepted, or the refusals below would prove nothing about the edits.
  EXPECT_NO_THROW(Read(base()));
  for (const auto& [what, edit] : edits) {
    ST_SKM_FILE f = base();
    edit(f);
    std::vector<std::uint8_t> bytes = nModelWrite::WriteSkm(f);
    // This case is finished in the written bytes: the edit only empties the skipped text, and the
    // wrong count is patched in here.
    if (std::string(what) == "matrix skipped bytes past the end") {
      // The skipped-bytes count follows the matrix count, where the box of a file without
      // matrix parts would begin.
      ST_SKM_FILE without = f;
      without.matrices.clear();
      // The last 96 bytes are the box. Both files are alike up to that point, so an offset
      // measured in the shorter one is also right for the full one.
      const std::size_t at = nModelWrite::WriteSkm(without).size() - 96;
      // Still positive as a signed 32-bit number, so a test for negative counts alone would not
      // stop it.
      const std::uint32_t big = 0x7FFFFFF0u;
      std::memcpy(bytes.data() + at, &big, 4);
    }
    ExpectRefused([&] { NSkinAnimation::ReadSkmContents("body0.skm", bytes.data(), bytes.size()); }, "body0.skm", what);
  }
  // Every cut of a valid file, and counts larger than the file.
  const std::vector<std::uint8_t> whole = nModelWrite::WriteSkm(base());
  // Starts with an empty file. A step of 7 leaves remainders 0, 3, 2 and 1 when divided by 4, so
  // cuts fall inside four-byte fields as well as between them.
  for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
    // Only the size is cut; the buffer behind it stays whole. A read past the cut would find valid
    // data, so it shows up as a missing refusal and not as a crash.
    ExpectRefused([&] { NSkinAnimation::ReadSkmContents("body0.skm", whole.data(), cut); }, "body0.skm",
                  "cut at " + std::to_string(cut));
  }
  for (std::uint32_t count : {0xFFFFFFFFu, 0x80000000u, 1000u}) {
    std::vector<std::uint8_t> bytes = whole;
    // The skeleton count is the file's first four bytes. As signed numbers the first two values
    // are negative, while 1000 is an ordinary count that the file is too short for.
    std::memcpy(bytes.data(), &count, 4);
    ExpectRefused([&] { NSkinAnimation::ReadSkmContents("body0.skm", bytes.data(), bytes.size()); }, "body0.skm",
                  "skeleton count " + std::to_string(count));
  }
}

TEST(SkinTrackFile, KeysFollowTheirCountsAndEachTrackStartsAfterTheLast) {
  const std::string ska = Ska({Track(3, 10, [](int f, int b) { return Translate(float(f), float(b), 7); }),
                               Track(1, 2, [](int f, int) { return Translate(100.0f + float(f), 0, 0); })});
  // Two integers, one byte, and per track two integers and the keys: 3 x 10 keys = 720 bytes.
  ASSERT_EQ(ska.size(), 4u + 1u + 8u + 720u + 8u + 48u);
  // The tracks point into ska and do not copy its keys, so the string has to outlive them.
  const SkinTrackList tracks = ReadTracks(ska);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].m_nKeysPerFrame, 3);
  EXPECT_EQ(tracks[0].m_nFrameCount, 10);
  // The difference is in bytes: 30 keys of 24 bytes, then the 8-byte header of the second track.
  EXPECT_EQ(tracks[1].m_pKeys - tracks[0].m_pKeys, 720 + 8);
  // Frame 9 starts at key 9 x 3 = 27, and bone 2 makes it key 29, the last of the 30.
  const auto key = tracks[0].Key(tracks[0].FirstKeyOfFrame(9) + 2);
  EXPECT_FLOAT_EQ(key.m_vTranslation.x, 9.0f);
  EXPECT_FLOAT_EQ(key.m_vTranslation.y, 2.0f);
  EXPECT_FLOAT_EQ(tracks[1].Key(tracks[1].FirstKeyOfFrame(1)).m_vTranslation.x, 101.0f);
  // Frames run from 0 to 9, so frame 10 is answered with the first key of frame 0.
  EXPECT_EQ(tracks[0].FirstKeyOfFrame(10), 0);
}

TEST(SkinTrackFile, HostileTrackFilesAreRefusedNamingTheFile) {
  // The start of a track file: a four-byte track count and the flag byte, left zero.
  const auto header = [](std::int32_t tracks) {
    std::string bytes(5, '\0');
    std::memcpy(bytes.data(), &tracks, 4);
    return bytes;
  };
  // One track's header, keys per frame and then frame count, with no keys after it.
  const auto record = [](std::int32_t keys, std::int32_t frames) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &keys, 4);
    std::memcpy(bytes.data() + 4, &frames, 4);
    return bytes;
  };
  const std::string valid = Ska({Track(2, 3)});
  // The overflowing case multiplies two values near 2^31; at 24 bytes a key the size passes even
  // 64 bits, so the counts need checking before the product is trusted. In the last case the
  // header promises two tracks and the bytes hold one.
  const std::vector<std::pair<const char*, std::string>> files = {
      {"empty", ""},
      {"no flag byte", valid.substr(0, 4)},
      {"no tracks", header(0)},
      {"negative track count", header(-1)},
      {"more tracks than bytes", header(1000) + record(0, 0)},
      {"negative keys per frame", header(1) + record(-1, 2)},
      {"negative frame count", header(1) + record(2, -5)},
      {"overflowing key count", header(1) + record(0x7FFFFFFF, 0x7FFFFFFF)},
      {"keys past the end", valid.substr(0, valid.size() - 1)},
      {"second track missing", header(2) + valid.substr(5)},
  };
  for (const auto& [what, bytes] : files) ExpectRefused([&] { ReadTracks(bytes); }, "walk.ska", what);
  // No tracks at all is refused, but a track without keys or frames is readable. Such a track is
  // turned down later, when a part with bones is posed with it.
  EXPECT_NO_THROW(ReadTracks(header(1) + record(0, 0)));
  EXPECT_NO_THROW(ReadTracks(header(1) + record(5, 0)));
}
