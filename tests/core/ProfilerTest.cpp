// The section profiler: nodes per path of names with their counts and times, unpaired and
// early calls, and the HTML report, read back with Python's HTML parser.
#include "core/Profiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

// A profile that is always ended, whatever the test does.
class ProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProfileReport(nullptr);
    ProfileInit();
  }
  void TearDown() override { ProfileReport(nullptr); }

  static ProfileNode* Child(ProfileNode* node, const std::string& name) {
    auto found = node->m_Children.find(name);
    return found == node->m_Children.end() ? nullptr : found->second.get();
  }
};

// Some work for a section to time.
volatile unsigned g_nSink = 0;
void Work(unsigned rounds) {
  for (unsigned i = 0; i < rounds; ++i) g_nSink = g_nSink * 31 + i;
}

void Section(const char* name, unsigned rounds) {
  ProfileBegin(name);
  Work(rounds);
  ProfileEnd();
}

// One data row of the report as the parser saw it: nesting depth and the seven cells.
struct ST_ROW {
  int m_nDepth;
  std::vector<std::string> m_Cells;
};

// Parses the page with Python's HTML parser and returns the title and the rows that hold
// a section (seven cells), in page order. Rows print as depth|cell|cell...
const char* const PARSE_SCRIPT = R"(import sys
from html.parser import HTMLParser

class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.depth = 0
        self.rows = {}
        self.in_title = False
    def handle_starttag(self, tag, attrs):
        if tag == 'table':
            self.depth += 1
        elif tag == 'tr':
            self.rows[self.depth] = []
        elif tag == 'td':
            self.rows.setdefault(self.depth, []).append('')
        elif tag == 'title':
            self.in_title = True
    def handle_endtag(self, tag):
        if tag == 'table':
            self.depth -= 1
        elif tag == 'tr':
            row = self.rows.pop(self.depth, [])
            if len(row) == 7:
                print('|'.join([str(self.depth)] + [' '.join(cell.split()) for cell in row]))
        elif tag == 'title':
            self.in_title = False
    def handle_data(self, data):
        if self.in_title:
            print('TITLE|' + data)
        row = self.rows.get(self.depth)
        if row:
            row[-1] += data

page = Page()
page.feed(open(sys.argv[1], encoding='ascii').read())
page.close()
print('END|' + str(page.depth))
)";

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
  return parts;
}

// Runs the parser over the page; fails the test when Python cannot run.
std::vector<std::string> ParsePage(const std::filesystem::path& dir, const std::filesystem::path& page) {
  const std::filesystem::path script = dir / "parse_page.py";
  std::ofstream(script) << PARSE_SCRIPT;
  // The test runs with the sanitizer's runtime preloaded; Python must not inherit it.
  const std::string command = "env -u LD_PRELOAD /usr/bin/python3 '" + script.string() + "' '" + page.string() + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0) << output;
  std::vector<std::string> lines;
  std::stringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The number after "LABEL: " in a cell.
double CellValue(const std::string& cell) { return std::stod(cell.substr(cell.find(':') + 1)); }

}  // namespace

TEST_F(ProfilerTest, RepeatedSectionKeepsCountTotalAndExtremes) {
  Section("A", 100);
  ProfileNode* a = Child(ProfileRoot(), "A");
  ASSERT_NE(a, nullptr);
  const float first = a->m_Timer.m_fLastMs;
  Section("A", 5000);
  const float second = a->m_Timer.m_fLastMs;
  ASSERT_EQ(ProfileRoot()->m_Children.size(), 1u);
  EXPECT_EQ(a->m_nCount, 2u);
  EXPECT_EQ(a->m_fTotal, first + second);
  EXPECT_EQ(a->m_fMax, std::max(first, second));
  EXPECT_EQ(a->m_fMin, std::min(first, second));
  EXPECT_EQ(ProfileCurrent(), ProfileRoot());
}

TEST_F(ProfilerTest, NamesAreComparedByTextAndCopied) {
  char name[8] = "Frame";
  Section(name, 1);
  std::string("Frame").copy(name, 5);
  Section(std::string("Frame").c_str(), 1);  // another pointer, the same text
  std::snprintf(name, sizeof name, "Other");  // the first caller's text is gone
  Section(name, 1);
  ASSERT_EQ(ProfileRoot()->m_Children.size(), 2u);
  EXPECT_EQ(Child(ProfileRoot(), "Frame")->m_nCount, 2u);
  EXPECT_EQ(Child(ProfileRoot(), "Other")->m_nCount, 1u);
}

TEST_F(ProfilerTest, NestedSectionsBuildATree) {
  ProfileBegin("A");
  ProfileBegin("B");
  EXPECT_EQ(ProfileCurrent()->m_pParent, Child(ProfileRoot(), "A"));
  ProfileEnd();
  ProfileEnd();
  ProfileBegin("B");  // B at the top is another node than B inside A
  ProfileEnd();
  ProfileNode* a = Child(ProfileRoot(), "A");
  ASSERT_NE(a, nullptr);
  ProfileNode* b = Child(a, "B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_pParent, a);
  EXPECT_EQ(b->m_nCount, 1u);
  EXPECT_LE(b->m_fTotal, a->m_fTotal);
  EXPECT_EQ(Child(ProfileRoot(), "B")->m_nCount, 1u);
  EXPECT_EQ(ProfileCurrent(), ProfileRoot());
}

// An End without its Begin would make the root's (null) parent current: the profile takes
// no more sections, and calls are ignored instead of crashing, until a new profile.
TEST_F(ProfilerTest, UnpairedEndStopsTheProfileSafely) {
  Section("Kept", 1);
  ProfileEnd();
  EXPECT_EQ(ProfileCurrent(), nullptr);
  Section("Ignored", 1);
  ProfileEnd();
  ProfileInit();  // a profile still exists: nothing changes
  EXPECT_EQ(ProfileCurrent(), nullptr);
  ASSERT_NE(ProfileRoot(), nullptr);
  EXPECT_EQ(ProfileRoot()->m_Children.size(), 1u);
  ProfileReport(nullptr);
  ProfileInit();
  Section("Again", 1);
  EXPECT_NE(Child(ProfileRoot(), "Again"), nullptr);
}

TEST_F(ProfilerTest, ReportWithoutNameFreesTheProfile) {
  Section("A", 1);
  ProfileReport(nullptr);
  EXPECT_EQ(ProfileRoot(), nullptr);
  EXPECT_EQ(ProfileCurrent(), nullptr);
  Section("A", 1);  // needs a new ProfileInit: ignored
  EXPECT_EQ(ProfileRoot(), nullptr);
  ProfileInit();
  EXPECT_TRUE(ProfileRoot()->m_Children.empty());
}

// The report does not create "Profile/": without it the profile is kept, with it the page
// is written and the profile ends.
TEST_F(ProfilerTest, ReportNeedsTheProfileFolder) {
  TempDir dir;
  ScopedCwd cwd(dir.Path());
  Section("A", 1);
  ProfileReport("report.html");
  ASSERT_NE(ProfileRoot(), nullptr);
  EXPECT_EQ(Child(ProfileRoot(), "A")->m_nCount, 1u);
  std::filesystem::create_directory("Profile");
  ProfileReport("report.html");
  EXPECT_EQ(ProfileRoot(), nullptr);
  EXPECT_TRUE(std::filesystem::exists("Profile/report.html"));
  // An empty profile writes nothing.
  ProfileInit();
  ProfileReport("empty.html");
  EXPECT_EQ(ProfileRoot(), nullptr);
  EXPECT_FALSE(std::filesystem::exists("Profile/empty.html"));
}

// The page's exact text for known values: six significant digits, whole percents, red for
// a share above half.
TEST_F(ProfilerTest, ReportWritesThePageText) {
  TempDir dir;
  ScopedCwd cwd(dir.Path());
  std::filesystem::create_directory("Profile");
  ProfileBegin("Frame");
  Section("Draw", 1);
  ProfileEnd();
  ProfileNode* frame = Child(ProfileRoot(), "Frame");
  ProfileNode* draw = Child(frame, "Draw");
  frame->m_fTotal = 30.0f;
  frame->m_nCount = 3;
  frame->m_fMax = 12.5f;
  frame->m_fMin = 7.25f;
  draw->m_fTotal = 20.0f;
  draw->m_nCount = 3;
  draw->m_fMax = 1.0f / 3.0f;
  draw->m_fMin = 6.0f;
  ProfileReport("page.html");

  const std::string r = "<font face=\"courier\" size=\"2\" color=\"#FF0000\">";
  const std::string c = "<font face=\"courier\" size=\"2\" color=\"#C1F0FF\">";
  const std::string table = "<table border=1 cellpadding=3 bordercolorlight=#707070 bordercolordark=#444444>";
  const auto row = [&](const std::string& name, const std::string& cnt, const std::string& ca, const std::string& avg,
                       const std::string& max, const std::string& min, const std::string& share) {
    return "<tr><td>" + r + name + "</td><td>" + c + "<b>CNT:</b></font> " + c + cnt + "</td><td>" + c +
           "<b>C_A:</b></font> " + c + ca + "</td><td>" + c + "<b>AVG:</b></font> " + c + avg + "</td><td>" + c +
           "<b>MAX:</b></font> " + c + max + "</td><td>" + c + "<b>MIN:</b></font> " + c + min + "</td><td>" + c +
           "<b>AVG% of Parent:</b></font> " + share + "</td></tr>";
  };
  const std::string expected =
      "<html> <HEAD> <CENTER>                      <TITLE>Game Profiler - FullRelease</TITLE>                      "
      "<H3><font color=\"#FFFF97\">Game Profiler - FullRelease</font></H3>                                 "
      "</CENTER> </HEAD>                                 <BODY link=\"#FFFFFF\" vlink=\"#FFFF97\" alink=\"#FFFFFF\" "
      "bgcolor=\"#333333\"><BR><BR>" +
      table + row("Frame", "3", "30", "10", "12.5", "7.25", c + "No Parent") + "<tr><td></td><td colspan=6>" + table +
      row("Draw", "3", "20", "6.66667", "0.333333", "6", r + "66%") + "</table></td></tr></table>";
  EXPECT_EQ(ReadWholeFile("Profile/page.html"), expected);
}

// A real profile read back by an HTML parser: the sections where they were nested, and no
// child taking more time than its parent.
TEST_F(ProfilerTest, ReportIsAPageAParserReads) {
  TempDir dir;
  ScopedCwd cwd(dir.Path());
  std::filesystem::create_directory("Profile");
  for (int frame = 0; frame < 3; ++frame) {
    ProfileBegin("Frame");
    ProfileBegin("Update");
    for (int i = 0; i < 4; ++i) Section("Physics", 2000);
    Section("Scripts", 500);
    ProfileEnd();
    Section("Draw", 3000);
    ProfileEnd();
  }
  Section("Load", 10000);
  ProfileReport("game.html");

  const std::vector<std::string> lines = ParsePage(dir.Path(), dir.Path() / "Profile/game.html");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "TITLE|Game Profiler - FullRelease");
  EXPECT_EQ(lines.back(), "END|0");  // every table the page opens it closes

  // A section's row comes before the nested table of its children: the parent of a row is
  // the last row printed one table further out.
  std::map<std::string, std::vector<std::string>> rows;
  std::map<int, std::string> lastAtDepth;
  std::map<std::string, std::string> parentOf;
  for (const std::string& line : lines) {
    const std::vector<std::string> parts = Split(line);
    if (parts.size() != 8) continue;
    const int depth = std::stoi(parts[0]);
    const std::string& name = parts[1];
    rows[name] = parts;
    lastAtDepth[depth] = name;
    if (depth > 1) parentOf[name] = lastAtDepth[depth - 1];
  }
  ASSERT_EQ(rows.size(), 6u) << ::testing::PrintToString(lines);
  EXPECT_EQ(parentOf["Update"], "Frame");
  EXPECT_EQ(parentOf["Draw"], "Frame");
  EXPECT_EQ(parentOf["Physics"], "Update");
  EXPECT_EQ(parentOf["Scripts"], "Update");
  EXPECT_EQ(parentOf.count("Frame"), 0u);
  EXPECT_EQ(parentOf.count("Load"), 0u);
  EXPECT_EQ(rows["Frame"][2], "CNT: 3");
  EXPECT_EQ(rows["Physics"][2], "CNT: 12");
  EXPECT_EQ(rows["Load"][7], "AVG% of Parent: No Parent");
  for (const auto& [child, parent] : parentOf) {
    const double childTotal = CellValue(rows[child][3]);
    const double parentTotal = CellValue(rows[parent][3]);
    EXPECT_LE(childTotal, parentTotal) << child << " in " << parent;
    const int share = std::stoi(rows[child][7].substr(rows[child][7].find(':') + 1));
    EXPECT_GE(share, 0) << child;
    EXPECT_LE(share, 100) << child;
  }
}
