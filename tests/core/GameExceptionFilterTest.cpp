#include "core/GameExceptionFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/CutQuotedValues.h"
#include "core/ErrorLog.h"
#include "core/FatalErrorBoxText.h"
#include "core/GameErrors.h"
#include "core/GameException.h"
#include "platform/BoxText.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeCoreHost.h"
#include "tests/support/TempDir.h"

namespace {

struct BoxInGameExceptionFilter {
  std::string text;
  std::string caption;
};
std::vector<BoxInGameExceptionFilter> g_Boxes;

void RecordBox(const char* text, const char* caption, UINT) { g_Boxes.push_back({text, caption}); }

// Runs a function under the game's filter, as the guarded main function does.
template <class F>
bool Guarded(F f) {
  return RunGuarded([](void* p) { (*static_cast<F*>(p))(); }, &f, GameExceptionFilter);
}

class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Boxes.clear();
    ResetExceptionFilterState();
    SetMessageBoxHook(RecordBox);
    m_Host.emplace();
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    m_Host.reset();
    ResetExceptionFilterState();
  }
  std::string Log() const { return ReadWholeFile(m_Dir.Path() / m_sLogName); }

  TempDir m_Dir;
  const std::string m_sLogName = GetErrorLogName();
  ScopedCwd m_Cwd{m_Dir.Path()};
  // The game to save, as the engine's core host would save it.
  std::optional<CFakeCoreHost> m_Host;
};

constexpr DWORD FOREIGN_CODE = 0xE0001234u;

// A foreign exception raised under the game's filter; an outer guard takes it once the filter
// passes it on. True when the outer guard's handler ran.
bool RaiseForeignUnderTheFilter() {
  return !RunGuarded([](void*) { Guarded([] { RaiseException(FOREIGN_CODE, 0, 0, nullptr); }); }, nullptr,
                     [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; });
}

const char kHeaderStart[] = "---Игра началась ";

}  // namespace

TEST_F(FilterTest, MissingFilesByKind) {
  struct Case {
    const char* name;
    bool logged;
    bool shown;
  };
  const Case cases[] = {
      {"anims/walk.trk", false, false},
      {"sounds/step.wav", true, false},
      {"video/intro.avi", true, false},
      {"effects/water.fx", true, false},
      {"textures/grass.dds", true, true},
      {"scripts/MainInit.lua", true, true},
  };
  std::size_t logSize = 0;
  for (const Case& c : cases) {
    g_Boxes.clear();
    bool returned = false;
    EXPECT_TRUE(Guarded([&] {
      RaiseFileNotFound(c.name);
      returned = true;  // the game goes on after the raise
    }));
    EXPECT_TRUE(returned) << c.name;
    EXPECT_FALSE(IsFilterActive());
    const std::string log = Log();
    const std::string line = std::string("Невозможно открыть файл: ") + c.name + " \n";
    EXPECT_EQ(log.find(line) != std::string::npos, c.logged) << c.name;
    EXPECT_EQ(log.size() > logSize, c.logged) << c.name;
    logSize = log.size();
    ASSERT_EQ(g_Boxes.size(), c.shown ? 1u : 0u) << c.name;
    if (c.shown) {
      EXPECT_EQ(g_Boxes[0].caption, "Внимание");
      EXPECT_EQ(g_Boxes[0].text, line);
    }
  }
  // The header is written once, before the first logged line; the skipped ".trk" wrote nothing.
  const std::string log = Log();
  EXPECT_EQ(log.rfind(kHeaderStart, 0), 0u);
  EXPECT_EQ(log.find(kHeaderStart, 1), std::string::npos);
}

TEST_F(FilterTest, OutOfVideoMemoryShowsTheNoticeAndReturns) {
  bool returned = false;
  EXPECT_TRUE(Guarded([&] {
    CheckD3DResult(D3DERR_OUTOFVIDEOMEMORY, __FILE__, __LINE__);
    CheckD3DResult(static_cast<HRESULT>(0xE0000004u), __FILE__, __LINE__);  // ignorable
    CheckD3DResult(D3DERR_INVALIDCALL, __FILE__, __LINE__);                  // passes silently
    CheckD3DResult(D3D_OK, __FILE__, __LINE__);
    returned = true;
  }));
  EXPECT_TRUE(returned);
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0].caption, "Внимание");
  EXPECT_EQ(g_Boxes[0].text,
            "Недостаточно видео памяти:\n D3DERR_OUTOFVIDEOMEMORY \n Пожалуйста уменьшите качество текстур\n");
  EXPECT_NE(Log().find(g_Boxes[0].text), std::string::npos);
}

TEST_F(FilterTest, ForeignFaultIsShownLoggedWithRegistersAndSaved) {
  EXPECT_TRUE(RaiseForeignUnderTheFilter());
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0].caption, "Error");
  EXPECT_EQ(g_Boxes[0].text.rfind("Failed with error at address ", 0), 0u);
  EXPECT_NE(g_Boxes[0].text.find("Status message: " + std::to_string(static_cast<int>(FOREIGN_CODE))),
            std::string::npos);
  const std::string log = Log();
  EXPECT_NE(log.find("\nAdditional processor-specific register data:\n Instruction pointer at: "), std::string::npos);
  for (const char* label : {"EAX: ", "EBX: ", "ECX: ", "EDX: ", "ESP: ", "EBP: ", "EDI: ", "ESI: ", "FLAGS: "})
    EXPECT_NE(log.find(label), std::string::npos) << label;
  EXPECT_EQ(m_Host->emergencySaves, 1);
  EXPECT_TRUE(IsFilterActive());  // stays set after a foreign fault
}

TEST_F(FilterTest, EscapingGameExceptionIsSavedForAndLeftToItsHandler) {
  try {
    Guarded([] { THROW_GAME_EXCEPTION("broken"); });
    FAIL() << "the exception must go on to the outer handler";
  } catch (const CGameException& e) {
    EXPECT_EQ(e.rfind("broken", 0), 0u);
  }
  // No crash-looking box or register lines: the handler names the failure in its own box.
  EXPECT_TRUE(g_Boxes.empty());
  EXPECT_EQ(Log().find("Failed with error"), std::string::npos);
  EXPECT_EQ(m_Host->emergencySaves, 1);
  EXPECT_TRUE(IsFilterActive());
}

// Without a core host (a tool, a failure before the engine installed its hosts or after it
// removed them) there is no game to save; a save that fails is given up. Either way nothing
// leaves the filter but the failure that brought it there: the escaping exception reaches its
// handler, the foreign exception the outer guard, with the same box as when the save works.
TEST_F(FilterTest, WithoutACoreHostOrWithAFailingSaveTheFailureGoesOnAsItWas) {
  for (const bool failingHost : {false, true}) {
    m_Host.reset();
    if (failingHost) {
      m_Host.emplace();
      m_Host->onSave = [] { THROW_GAME_EXCEPTION("the save failed too"); };
    }
    g_Boxes.clear();
    ResetExceptionFilterState();
    try {
      Guarded([] { THROW_GAME_EXCEPTION("broken"); });
      ADD_FAILURE() << "the exception must go on to the outer handler";
    } catch (const CGameException& e) {
      EXPECT_EQ(e.rfind("broken", 0), 0u) << failingHost;
    }
    EXPECT_TRUE(g_Boxes.empty()) << failingHost;
    ResetExceptionFilterState();
    EXPECT_TRUE(RaiseForeignUnderTheFilter()) << failingHost;
    ASSERT_EQ(g_Boxes.size(), 1u) << failingHost;
    EXPECT_EQ(g_Boxes[0].caption, "Error");
    EXPECT_EQ(m_Host.has_value() ? m_Host->emergencySaves : 0, failingHost ? 2 : 0);
  }
}

TEST_F(FilterTest, FatalErrorsReachTheLogAndTheErrorBox) {
  ReportFatalError("Не удается открыть файл - Resource0.pak");
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0].caption, "ERROR");
  EXPECT_EQ(g_Boxes[0].text, "Не удается открыть файл - Resource0.pak");
  const std::string log = Log();
  EXPECT_EQ(log.rfind(kHeaderStart, 0), 0u);
  EXPECT_NE(log.find("\nНе удается открыть файл - Resource0.pak\n"), std::string::npos);
}

// A script's string or a file name of megabytes is cut in the log and in the box.
TEST_F(FilterTest, HugeValuesInErrorsAreCut) {
  const std::string huge(8u << 20, 'n');
  ReportFatalError("no texture '" + huge + "'");
  EXPECT_TRUE(Guarded([&] { RaiseFileNotFound((huge + ".dds").c_str()); }));
  ASSERT_EQ(g_Boxes.size(), 2u);
  EXPECT_LT(g_Boxes[0].text.size(), 512u);
  EXPECT_LE(g_Boxes[1].text.size(), MAX_MESSAGE);
  EXPECT_LT(Log().size(), 2 * MAX_MESSAGE);
}

// A script's error text cannot drive the terminal or the log's reader: its control
// characters are shown as '?' in the log, on standard error and in the box; line feeds and
// tabs stay where they lay the text out.
TEST_F(FilterTest, ControlCharactersInAnErrorAreShownNotSent) {
  const struct {
    std::string message;
    std::string shown;
  } cases[] = {
      {"mods/evil.lua:1: \x1b[2J\x1b]0;pwned\x07", "mods/evil.lua:1: ?[2J?]0;pwned?"},
      {"a\rb\x9b" "31m \xc2\x9b" "0m", "a?b?31m ?0m"},
      {"PANIC: error\n\tat mods/evil.lua:2\n", "PANIC: error\n\tat mods/evil.lua:2\n"},
      {"Не удается открыть файл - Resource0.pak", "Не удается открыть файл - Resource0.pak"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string line = c.shown.back() == '\n' ? c.shown : c.shown + "\n";
    g_Boxes.clear();
    std::filesystem::remove(m_Dir.Path() / m_sLogName);
    ResetExceptionFilterState();
    ReportFatalError(c.message);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0].text, c.shown);
    const std::string log = Log();
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), line.size())), line);
    // Without a display the box itself is written to standard error.
    SetMessageBoxHook(nullptr);
    testing::internal::CaptureStderr();
    ReportFatalError(c.message);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] " + c.shown + "\n");
    SetMessageBoxHook(RecordBox);
  }
}

// The box of an error too long for a screen ends with the line that names the log holding
// it whole.
TEST(FatalErrorBoxText, ALongErrorEndsWithTheErrorLogsName) {
  const std::string fitted = FatalErrorBoxText(std::string(6000, 'E'));
  EXPECT_EQ(fitted.rfind(std::string(BOX_LINE_CHARACTERS, 'E') + "\n", 0), 0u);
  const std::string last = fitted.substr(fitted.rfind('\n') + 1);
  EXPECT_NE(last.find(GetErrorLogName()), std::string::npos) << last;
  EXPECT_EQ(FatalErrorBoxText("short\nerror"), "short\nerror");
}

TEST_F(FilterTest, AQuitRequestWhileTheErrorBoxIsUpEndsTheProcessAsFailed) {
  EXPECT_EXIT(
      {
        SetMessageBoxHook([](const char*, const char*, UINT) { raise(SIGTERM); });
        ReportFatalError("broken");
        std::_Exit(0);  // not reached: the box waited for a click
      },
      ::testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE), "");
}

TEST_F(FilterTest, FaultWhileTheFilterRunsEndsTheProcessAsFailed) {
  EXPECT_EXIT(
      {
        m_Host->onSave = [] { RaiseFileNotFound("during-the-save.dat"); };
        try {
          Guarded([] { THROW_GAME_EXCEPTION("first"); });
        } catch (...) {
        }
        std::_Exit(3);  // not reached
      },
      ::testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE), "");
}
