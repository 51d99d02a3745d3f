// Malformed ".gdl" files: every one is refused with CGameException naming the file, before
// anything is allocated for a count it cannot hold, whether the geometry is kept or only
// read for the device.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/GameException.h"
#include "mesh/GdlLayout.h"
#include "mesh/GdlModel.h"
#include "mesh/GdlReader.h"
#include "platform/LittleEndian.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/mesh/GdlFixture.h"

using namespace nGdlTest;

namespace {

// A static root with a box, a track point and a textured material, and an animated child
// with two keys and three frames.
ST_GDL_MODEL_DESC ValidModel() {
  ST_GDL_MODEL_DESC desc;
  // Three floats make one track point. The track must hold whole points, which the patched count
  // of 4 relies on being refused for.
  desc.m_Track = {1, 2, 3};
  ST_GDL_NODE_DESC root = StaticQuad("root", -1, -1, 1, 1);
  // The name puts a texture name into the file for the length cases to break. The tests load this
  // model with GDL_NO_TEXTURES, so no such picture has to exist.
  root.m_Groups[0][0].m_sTexture = "skin.dds";
  // The last frame stands on the last key (1) with tween 0, which needs no key after it. Cases
  // below break just this frame, by naming key 2 or by giving it a tween.
  root.m_Children = {AnimatedQuad("child", 0, 0, 1, 1, 0, {0, 1}, {{0, 0}, {0, 0.5f}, {1, 0}})};
  desc.m_Nodes = {root};
  const float min[3] = {-1, -1, -1}, max[3] = {1, 1, 1};
  nModelWrite::SetBoxFromBounds(desc, min, max);
  return desc;
}

class GdlHostileFileTest : public ::testing::Test {
 protected:
  GdlHostileFileTest() : m_sName(m_Files.Dir() + "hostile") {}

  // Loads the bytes as the model with the flags; the error text, or empty when it loaded.
  std::string Load(const std::vector<unsigned char>& bytes, int flags) {
    // The same file is cut to nothing and written anew on each call, so one load never sees bytes
    // of the case before.
    WriteBytes(m_sName + ".gdl", bytes);
    try {
      CGdlModel model(m_sName, flags);
    } catch (const CGameException& e) {
      return e;
    }
    return {};
  }

  // Both ways of reading the geometry (kept, or left in the file for the device) and the
  // walk without blocks refuse the bytes with the file's name.
  void ExpectRefused(const std::vector<unsigned char>& bytes, const std::string& what) {
    for (int flags : {GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES, GDL_DEVICE_BUFFERS | GDL_NO_TEXTURES}) {
      const std::string error = Load(bytes, flags);
      // Searching backwards from position 0 can match only at the start, so this is a "begins
      // with" test. A model that loaded gives an empty text, finds nothing and fails here too.
      EXPECT_EQ(error.rfind(m_sName + " - не gdl-файл", 0), 0u) << what << ", flags " << flags << ": " << error;
    }
    // The skim reads from memory under a name of its own, so only the type of the exception is
    // checked, not the file name in its text.
    CGdlReader reader(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "skim");
    EXPECT_THROW(nGdl::SkimGdl(reader, GDL_KEEP_GEOMETRY), CGameException) << what;
  }

  // Must stay above m_sName: members are built in the order they are declared, and the constructor
  // takes the folder from m_Files to make the name.
  CFileSystemEnv m_Files;
  std::string m_sName;
};

// Gives the offset of the first field with that name. An unknown name marks the test as failed but
// lets it go on with offset 0, so a renamed field shows up as "no field" rather than as a silent
// pass.
std::size_t FieldAt(const std::vector<nModelWrite::ST_GDL_FIELD>& fields, const std::string& name) {
  for (const auto& field : fields) {
    if (field.m_sName == name) return field.m_nOffset;
  }
  ADD_FAILURE() << "no field " << name;
  return 0;
}

}  // namespace

// The control for the tests below: they spoil this same model, so their refusals mean something
// only while the unspoiled one passes the check, both loads and the skim.
TEST_F(GdlHostileFileTest, TheValidModelLoadsBothWays) {
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(ValidModel());
  ASSERT_EQ(nModelWrite::CheckGdl(ValidModel()), "");
  for (int flags : {GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES, GDL_DEVICE_BUFFERS | GDL_NO_TEXTURES}) {
    EXPECT_EQ(Load(bytes, flags), "") << flags;
  }
  CGdlReader reader(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "skim");
  EXPECT_NO_THROW(nGdl::SkimGdl(reader, GDL_KEEP_GEOMETRY));
}

TEST_F(GdlHostileFileTest, AFileCutAtAnyFieldIsRefused) {
  std::vector<nModelWrite::ST_GDL_FIELD> fields;
  // The writer also lists where each field landed, so the cuts follow the layout without offsets
  // written out by hand.
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(ValidModel(), &fields);
  ExpectRefused({}, "empty file");
  for (const auto& field : fields) {
    // Cut where the field starts and inside it.
    for (std::size_t cut : {field.m_nOffset, field.m_nOffset + 1}) {
      // Cut 0 is the empty file tested above. A cut at the full size would leave the file whole,
      // as when the last field is a single byte and the cut falls one past its start.
      if (cut == 0 || cut >= bytes.size()) continue;
      ExpectRefused(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)),
                    "cut at " + field.m_sName + " + " + std::to_string(cut - field.m_nOffset));
    }
  }
}

// Only the count is changed and the bytes after it stay, so the reader has to compare it with what
// is left of the file. Some values also target 32-bit products: 0x2AAAAAAB triangles of three
// 16-bit indices need 0x100000002 bytes, which would wrap to 2.
TEST_F(GdlHostileFileTest, CountsTheFileCannotHoldAreRefused) {
  std::vector<nModelWrite::ST_GDL_FIELD> fields;
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(ValidModel(), &fields);
  const struct {
    const char* m_szField;
    std::uint32_t m_nValue;
  } cases[] = {
      {"track count", 0xFFFFFFFFu},
      {"track count", 4},  // not whole points
      {"node count", 0x40000000u},
      {"node 0 name length", 256},
      {"node 0 index buffer count", 0xFFFFFFFFu},
      {"node 0 triangle count 0", 0x2AAAAAABu},
      {"node 0 vertex count", 0x08000000u},
      {"node 0 group count", 0xFFFFFFFFu},
      {"node 0 material count 0", 0x10000000u},
      {"node 0 material 0.0 texture name length", 0xFFFFFFFFu},
      {"node 0 child count", 0x7FFFFFFFu},
      {"node 0.0 frame count", 0xFFFFFFFFu},
      {"node 0.0 vertex count", 0x20000000u},
      {"node 0.0 key count", 0x0AAAAAABu},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps a single field wrong at a time.
    std::vector<unsigned char> patched = bytes;
    WriteLE32(&patched[FieldAt(fields, c.m_szField)], c.m_nValue);
    ExpectRefused(patched, std::string(c.m_szField) + " = " + std::to_string(c.m_nValue));
  }
}

// Here the description is spoiled before writing, so lengths and counts match the bytes and only
// their meaning is wrong. The quads have 4 vertices, so index 4 is the first bad one; the child
// has keys 0 and 1, so key 2 is.
TEST_F(GdlHostileFileTest, ContentContradictingItsCountsIsRefused) {
  const struct {
    const char* m_szWhat;
    std::function<void(ST_GDL_MODEL_DESC&)> m_fnBreak;
  } cases[] = {
      {"node name of 256 bytes", [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_sName.assign(256, 'n'); }},
      {"texture name of 300 bytes",
       [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_Groups[0][0].m_sTexture.assign(300, 't'); }},
      {"static index past the vertices", [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_IndexBuffers[0][4] = 4; }},
      {"animated index past the vertices",
       [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_Children[0].m_IndexBuffers[0][0] = 60000; }},
      {"key index past the keys", [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_Children[0].m_Frames[2].m_nKey = 2; }},
      {"negative key index", [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_Children[0].m_Frames[0].m_nKey = -1; }},
      {"tween towards a missing key",
       [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_Children[0].m_Frames[2].m_fTween = 0.25f; }},
      {"frames without keys", [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_Children[0].m_Keys.clear(); }},
      {"material run past the index count",
       [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_Groups[0][0].m_nPrimitiveCount = 3; }},
      {"material starting late", [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_Groups[0][0].m_nStartIndex = 4; }},
      {"negative primitive count",
       [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_Groups[0][0].m_nPrimitiveCount = -1; }},
      {"group without an index buffer", [](ST_GDL_MODEL_DESC& m) { m.m_Nodes[0].m_Groups.push_back({Material(1)}); }},
      {"box triangle naming corner 8", [](ST_GDL_MODEL_DESC& m) { m.m_BoxTriangles[5][1] = 8; }},
      {"box triangle naming corner -1", [](ST_GDL_MODEL_DESC& m) { m.m_BoxTriangles[0][0] = -1; }},
      {"nodes nested too deep",
       [](ST_GDL_MODEL_DESC& m) {
         ST_GDL_NODE_DESC chain;
         // The chain starts as one node and each pass wraps it in a parent, so MAX_NODE_DEPTH + 1
         // passes give MAX_NODE_DEPTH + 2 levels.
         for (int i = 0; i < nGdl::MAX_NODE_DEPTH + 1; ++i) {
           ST_GDL_NODE_DESC parent;
           parent.m_Children = {chain};
           chain = parent;
         }
         m.m_Nodes.push_back(chain);
       }},
  };
  for (const auto& c : cases) {
    ST_GDL_MODEL_DESC desc = ValidModel();
    c.m_fnBreak(desc);
    // The tools' own check has to object to the same description the loader refuses, which keeps
    // the two sets of rules in step. WriteGdl must therefore still write a description that
    // CheckGdl rejects.
    EXPECT_NE(nModelWrite::CheckGdl(desc), "") << c.m_szWhat;
    ExpectRefused(nModelWrite::WriteGdl(desc), c.m_szWhat);
  }
}
