#pragma once
// A hierarchical wall-clock profiler for development builds. Code brackets a section with
// ProfileBegin(name) and ProfileEnd(); sections nest, and each distinct path of names is a
// node that adds up its calls and its total, largest and smallest time. ProfileReport
// writes the tree as an HTML page into "Profile/" (which it does not create) and frees it.
//
// Begin and End must pair. An End with no section open ends the profile's use: later
// Begin and End calls are ignored until the profile is reported and a new one started.
// Calls made while no profile exists are ignored as well.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/StrategyTimer.h"

class ProfileNode {
 public:
  float m_fTotal = 0.0f;  // milliseconds
  float m_fMax = 0.0f;
  float m_fMin = 0.0f;
  CStrategyTimer<LongTimeNoChecking> m_Timer;  // the call in progress
  std::uint64_t m_nCount = 0;
  ProfileNode* m_pParent = nullptr;  // current when this node was last entered; null for the root
  // Children by section name. The node keeps its own copy of the name, so callers may pass
  // texts that do not outlive the profile.
  std::unordered_map<std::string, std::unique_ptr<ProfileNode>> m_Children;
};

// Starts a profile when none exists.
void ProfileInit();
void ProfileBegin(const char* name);
void ProfileEnd();
// Writes "Profile/" + fileName and ends the profile; a null fileName ends it without
// writing. When the file cannot be opened the whole profile is kept.
void ProfileReport(const char* fileName);

// The profile as it stands, for tools and tests: the root (null while no profile exists)
// and the node whose section is open (null after an unpaired End).
ProfileNode* ProfileRoot();
ProfileNode* ProfileCurrent();
