#pragma once
// A list of animations with weights that plays as an endless, randomly varied performance.
// The stack keeps one animation current in its owner's slot and a next one drawn at random
// by weight; when the current one has played out it switches, letting a looping animation
// finish its cycle and its outro first when the next one is a different animation (another
// object name). The owner advances the current animation itself and calls Update once per
// step.
//
// A stack with no entries, or whose weights add up to nothing, draws no next animation: it
// keeps what it has (Next and Update then leave the slot alone).
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/RefPtr.h"

class CSimpleAnimation;

namespace nScript {
class Table;
}

class StackAnim : public Object {
 public:
  struct ST_ENTRY {
    CRefPtr<CSimpleAnimation> m_pAnimation;
    int m_nCumulativeWeight = 0;
  };

  // Adds the entries of the list's array part in order; the slot is written by Next.
  StackAnim(const nScript::Table& list, std::string effectName, CSimpleAnimation** slot, const std::string& tag);
  explicit StackAnim(CSimpleAnimation** slot);
  ~StackAnim() noexcept(false) override;

  // An entry {mesh name, first, last, weight}, {mesh name, first, critical key, last,
  // weight} or {mesh name, first, loop start, loop end, last, weight}: the animation gets a
  // mesh of its own (load flags 11, owned by it) and the tag. Another element count adds
  // nothing. Then a new next animation is drawn.
  void Add(const nScript::Table& entry, std::string effectName, const std::string& tag);
  // Appends an animation the stack takes a counted reference to, then draws a new next. A
  // negative weight counts as 0; the total weight is held at INT_MAX.
  void AddAnimation(CSimpleAnimation* animation, int weight);
  // Makes the chosen next animation current (reset to its first frame) and draws a new
  // next; with randomStart the current frame becomes a random frame below the animation's
  // last frame (when that is above 0).
  void Next(bool randomStart);
  // Switches when the current animation has played out (see the class comment).
  void Update();
  bool Contains(const CSimpleAnimation* animation) const;

  // The first entry whose cumulative weight is above draw; null when none is.
  CSimpleAnimation* EntryForDraw(int draw) const;
  int GetTotalWeight() const { return m_Entries.empty() ? 0 : m_Entries.back().m_nCumulativeWeight; }
  CSimpleAnimation* GetNext() const { return m_pNext; }
  bool IsInTransition() const { return m_bTransition; }
  const std::vector<ST_ENTRY>& GetEntries() const { return m_Entries; }

 private:
  // next = EntryForDraw(random % total weight); nothing without a positive total.
  void DrawNext();
  // The slot takes the next animation, reset; a new next is drawn.
  void MakeNextCurrent();

  CSimpleAnimation** m_ppSlot;
  CSimpleAnimation* m_pNext = nullptr;
  bool m_bTransition = false;
  std::vector<ST_ENTRY> m_Entries;
};
