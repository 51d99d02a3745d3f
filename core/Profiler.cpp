/*
 * Times nested sections into a tree and writes it as nested HTML tables. g_pRoot owns the tree
 * through the child maps; g_pCurrent moves down one node in ProfileBegin and back up in
 * ProfileEnd, and sections are ignored while it is null. Neither global is locked, so the calls
 * belong on one thread.
 */
#include "core/Profiler.h"

#include <climits>
#include <cmath>
#include <fstream>

namespace {

std::unique_ptr<ProfileNode> g_pRoot;
ProfileNode* g_pCurrent = nullptr;

const char* const TABLE = "<table border=1 cellpadding=3 bordercolorlight=#707070 bordercolordark=#444444>";
const char* const RED = "<font face=\"courier\" size=\"2\" color=\"#FF0000\">";
const char* const CYAN = "<font face=\"courier\" size=\"2\" color=\"#C1F0FF\">";

void WriteHead(std::ofstream& out) {
  const std::string title = std::string("Game Profiler") + " - FullRelease";
  out << "<html> <HEAD> <CENTER>                      <TITLE>" << title
      << "</TITLE>                      <H3><font color=\"" << "#FFFF97" << "\">" << title
      << "</font></H3>                                 </CENTER> </HEAD>                                 <BODY link=\""
      << "#FFFFFF" << "\" vlink=\"" << "#FFFF97" << "\" alink=\"" << "#FFFFFF" << "\" bgcolor=\"" << "#333333"
      << "\"><BR><BR>";
}

// A child's share of its parent's time as a whole percent. A parent with no time yet (its
// section still open) gives no finite share: that is written as 0.
int SharePercent(float share) {
  if (!std::isfinite(share) || share < 0.0f) return 0;
  // Converting a float outside int's range is undefined. INT_MAX rounds up to 2147483648 as a
  // float, so >= catches the first value that does not fit.
  if (share >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int>(share);
}

// The rows of the children of `node`; `parent` is null at the top level, where the
// children have no parent share.
void WriteRows(std::ofstream& out, const ProfileNode& node, const ProfileNode* parent) {
  // The map is unordered, so sibling rows come in no fixed order.
  for (const auto& [name, child] : node.m_Children) {
    const ProfileNode& n = *child;
    const float average = n.m_fTotal / static_cast<float>(n.m_nCount);
    out << "<tr><td>" << RED << name;
    out << "</td><td>" << CYAN << "<b>CNT:</b></font> " << CYAN << n.m_nCount;
    out << "</td><td>" << CYAN << "<b>C_A:</b></font> " << CYAN << average * static_cast<float>(n.m_nCount);
    out << "</td><td>" << CYAN << "<b>AVG:</b></font> " << CYAN << average;
    out << "</td><td>" << CYAN << "<b>MAX:</b></font> " << CYAN << n.m_fMax;
    out << "</td><td>" << CYAN << "<b>MIN:</b></font> " << CYAN << n.m_fMin;
    out << "</td><td>" << CYAN << "<b>AVG% of Parent:</b></font> ";
    if (parent != nullptr) {
      // A child with 10 ms of its parent's 40 ms gets 100 / 40 * 10 = 25. The colour follows the
      // untruncated share, so 50.4 is red yet printed as 50%.
      const float share = 100.0f / parent->m_fTotal * n.m_fTotal;
      out << (share > 50.0f ? RED : CYAN) << SharePercent(share) << "%";
    } else {
      out << CYAN << "No Parent";
    }
    out << "</td></tr>";
    if (!n.m_Children.empty()) {
      out << "<tr><td></td><td colspan=6>" << TABLE;
      WriteRows(out, n, &n);
      out << "</table></td></tr>";
    }
  }
}

}  // namespace

void ProfileInit() {
  // An existing tree is kept, even one closed by an unpaired End; that one takes sections again
  // only after a report and a new start.
  if (g_pRoot != nullptr) return;
  g_pRoot = std::make_unique<ProfileNode>();
  g_pCurrent = g_pRoot.get();
}

void ProfileBegin(const char* name) {
  if (g_pCurrent == nullptr) return;  // no profile, or one ended by an unpaired End
  // A name is looked up among the current node's children, so repeated calls add to one node while
  // the same name under another parent gets its own.
  std::unique_ptr<ProfileNode>& slot = g_pCurrent->m_Children[name != nullptr ? name : ""];
  if (slot == nullptr) slot = std::make_unique<ProfileNode>();
  ProfileNode* child = slot.get();
  child->m_pParent = g_pCurrent;
  g_pCurrent = child;
  // Started last, so the lookup and allocation above count towards the parent's time but not this
  // section's.
  child->m_Timer.Start();
}

void ProfileEnd() {
  if (g_pCurrent == nullptr) return;
  if (g_pCurrent == g_pRoot.get()) {
    // An End without its Begin: the profile takes no more sections.
    g_pCurrent = nullptr;
    return;
  }
  ProfileNode& node = *g_pCurrent;
  const float t = node.m_Timer.Elapsed();
  node.m_fTotal += t;
  if (node.m_nCount == 0) {
    // The first call sets both limits; m_fMin starts at 0, which no positive time could lower.
    node.m_fMax = node.m_fMin = t;
  } else {
    if (t > node.m_fMax) node.m_fMax = t;
    if (t < node.m_fMin) node.m_fMin = t;
  }
  ++node.m_nCount;
  g_pCurrent = node.m_pParent;
}

void ProfileReport(const char* fileName) {
  if (g_pRoot == nullptr) return;
  if (!g_pRoot->m_Children.empty() && fileName != nullptr) {
    std::ofstream out(std::string("Profile/") + fileName, std::ios::out | std::ios::trunc);
    if (!out) return;
    WriteHead(out);
    out << TABLE;
    // The root is never timed and its total stays 0, so its children are given no parent to take a
    // share of.
    WriteRows(out, *g_pRoot, nullptr);
    out << "</table>";
  }
  g_pRoot.reset();
  // The current node was freed with the tree, so the pointer must be cleared too.
  g_pCurrent = nullptr;
}

ProfileNode* ProfileRoot() { return g_pRoot.get(); }

ProfileNode* ProfileCurrent() { return g_pCurrent; }
