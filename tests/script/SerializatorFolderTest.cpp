// What others may put in "Saves/": links, pipes, folders and the temporaries of saves killed
// half-way. A save replaces such entries instead of writing through them, loading refuses
// anything but a regular file without blocking, and the scripts' text writer writes only
// the file of the save being made.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "script/Serializator.h"
#include "tests/script/SerializatorTestEnv.h"

namespace stdfs = std::filesystem;

namespace {

class CSaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(m_Env.Saves());
    CSaveGameEnv::WriteFile(Victim(), "victim");
  }
  void Run(const std::string& code) const { m_Env.m_Script.Run(code.c_str()); }
  std::string Eval(const std::string& e) const { return m_Env.m_Script.Eval("tostring(" + e + ")"); }
  // A file outside "Saves/" that no save may touch.
  std::string Victim() const { return m_Env.m_Dir.Dir() + "victim.txt"; }
  std::string Saves(const std::string& name) const { return m_Env.Saves() + name; }
  // The entries left in "Saves/" whose names end with ".tmp".
  int Temporaries() const {
    int count = 0;
    for (const auto& entry : stdfs::directory_iterator(m_Env.Saves())) count += entry.path().extension() == ".tmp";
    return count;
  }
  // Runs the step in a child process that an alarm ends after 10 s, so a step that blocks
  // shows as a failure instead of a stalled test; the step's result is the exit code.
  static int InChild(const std::function<int()>& step) {
    const pid_t child = fork();
    if (child == 0) {
      alarm(10);
      _exit(step());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }
  // 0 when loading the name is refused with an error naming its file and Serialize stays.
  int LoadIsRefused(const std::string& name) {
    Run("before = Serialize");
    try {
      m_Env.m_Serializator.Load(name);
      return 1;
    } catch (const CGameException& e) {
      if (std::string(e).find(Saves(name + ".sav")) == std::string::npos) return 2;
    }
    return Eval("rawequal(Serialize, before)") == "true" ? 0 : 3;
  }

  // Held by pointer: its members' destructors may throw, the fixture's may not.
  void TearDown() override { m_pEnv.reset(); }
  std::unique_ptr<CSaveGameEnv> m_pEnv = std::make_unique<CSaveGameEnv>();
  CSaveGameEnv& m_Env = *m_pEnv;
};

}  // namespace

TEST_F(CSaveFolderTest, LinksAndStaleTemporariesAreReplacedNotWrittenThrough) {
  const struct {
    const char* entry;
    bool link;  // a link to the victim, or a stale file of 1 MB
  } cases[] = {
      {"game4.sav.tmp", true}, {"game4.bmp.tmp", true}, {"game4.sav", true},      {"game4.bmp", true},
      {"other.sav.tmp", true}, {"game4.sav.tmp", false}, {"game5.sav.tmp", false}, {"game5.bmp.tmp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string entry = Saves(c.entry);
    if (c.link) stdfs::create_symlink(Victim(), entry);
    else CSaveGameEnv::WriteFile(entry, std::string(1 << 20, 'x'));
    Run("Serialize = {v = 4}");
    m_Env.m_Serializator.MakeThumbnail();
    m_Env.m_Serializator.Save("game4");

    EXPECT_EQ(CSaveGameEnv::ReadFile(Victim()), "victim");
    EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(Saves("game4.sav"))));
    EXPECT_EQ(CSaveGameEnv::ReadFile(Saves("game4.bmp")), m_Env.m_Host.picture);
    EXPECT_EQ(Temporaries(), 0);
    Run("Serialize = {}");
    m_Env.m_Serializator.Load("game4");
    EXPECT_EQ(Eval("Serialize.v"), "4");
    stdfs::remove(Saves("game4.sav"));
    stdfs::remove(Saves("game4.bmp"));
  }
  // A folder under a temporary's name, even one holding a file and a link, does not keep
  // the save from being written; what the link points to stays.
  for (const char* folder : {"game6.sav.tmp", "game6.bmp.tmp"}) {
    stdfs::create_directories(Saves(folder) + "/inner");
    CSaveGameEnv::WriteFile(Saves(folder) + "/inner/file", "x");
    stdfs::create_symlink(Victim(), Saves(folder) + "/link");
  }
  m_Env.m_Serializator.MakeThumbnail();
  m_Env.m_Serializator.Save("game6");
  EXPECT_TRUE(stdfs::is_regular_file(Saves("game6.sav")));
  EXPECT_EQ(CSaveGameEnv::ReadFile(Saves("game6.bmp")), m_Env.m_Host.picture);
  EXPECT_EQ(Temporaries(), 0);
  EXPECT_EQ(CSaveGameEnv::ReadFile(Victim()), "victim");
}

TEST_F(CSaveFolderTest, ScriptsWriteOnlyTheTextOfTheSaveBeingMade) {
  const std::string outside = m_Env.m_Dir.Dir() + "written.txt";
  const std::string calls[] = {
      "Serializator:WriteText('" + outside + "', 'x')",
      "Serializator:WriteText('" + Saves("game4.sav.tmp") + "', 'x')",  // no save is running
      "Serializator:WriteText('" + Victim() + "', 'x')",
  };
  for (const std::string& call : calls) {
    SCOPED_TRACE(call);
    EXPECT_NE(Eval("select(2, pcall(function() " + call + " end))").find("Serializator:WriteText"),
              std::string::npos);
  }
  // A SaveToFileTable that aims its text elsewhere fails the save.
  Run("keep = utils.SaveToFileTable utils.SaveToFileTable = function(t, path) Serializator:WriteText('" + outside +
      "', 'Serialize = {}') end");
  EXPECT_THROW(m_Env.m_Serializator.Save("game4"), CGameException);
  Run("utils.SaveToFileTable = keep");
  EXPECT_FALSE(stdfs::exists(outside));
  EXPECT_FALSE(stdfs::exists(Saves("game4.sav")));
  EXPECT_EQ(CSaveGameEnv::ReadFile(Victim()), "victim");
}

TEST_F(CSaveFolderTest, OnlyRegularFilesAreLoadedAndPipesDoNotBlock) {
  Run("Serialize = {v = 1}");
  m_Env.m_Serializator.Save("good");
  stdfs::copy_file(Saves("good.sav"), m_Env.m_Dir.Dir() + "elsewhere.sav");
  stdfs::create_symlink(m_Env.m_Dir.Dir() + "elsewhere.sav", Saves("linked.sav"));
  stdfs::create_directory(Saves("folder.sav"));
  ASSERT_EQ(mkfifo(Saves("pipe.sav").c_str(), 0644), 0);
  for (const char* name : {"linked", "folder", "pipe"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(InChild([&] { return LoadIsRefused(name); }), 0);
  }
  // A pipe under the save's own temporary name is replaced, not opened.
  ASSERT_EQ(mkfifo(Saves("game4.sav.tmp").c_str(), 0644), 0);
  EXPECT_EQ(InChild([&] {
              m_Env.m_Serializator.Save("game4");
              return stdfs::is_regular_file(stdfs::symlink_status(Saves("game4.sav"))) ? 0 : 1;
            }),
            0);
}
