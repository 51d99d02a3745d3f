#include "script/SaveChunkHashes.h"

#include <algorithm>
#include <utility>

#include "script/SaveChunkCode.h"

namespace nScript {

namespace {

constexpr unsigned RK_CONSTANT = 1u << 8;  // an RK operand with this bit names a constant
constexpr std::uint64_t STRING_TABLE_BUCKETS = 32;  // Lua's smallest string table

// A string's bucket walk count, with the counts of the buckets at the current size.
class CChainModel {
 public:
  CChainModel(std::uint64_t buckets, bool rehashWalks) : m_nBuckets(buckets), m_bRehashWalks(rehashWalks) {
    m_Counts.assign(m_nBuckets, 0);
  }

  void Insert(std::uint32_t hash) {
    m_Hashes.push_back(hash);
    if (m_Hashes.size() > m_nBuckets) {
      while (m_Hashes.size() > m_nBuckets) m_nBuckets = m_nBuckets == 0 ? 1 : 2 * m_nBuckets;
      Recount();
      return;
    }
    std::uint32_t& count = m_Counts[hash & (m_nBuckets - 1)];
    m_nSteps += count;
    ++count;
  }
  std::uint64_t Steps() const { return m_nSteps; }

 private:
  // The hash at its new size, with every string placed again.
  void Recount() {
    m_Counts.assign(m_nBuckets, 0);
    for (std::size_t i = 0; i < m_Hashes.size(); ++i) {
      std::uint32_t& count = m_Counts[m_Hashes[i] & (m_nBuckets - 1)];
      // The newest string walks its chain either way; the others only when they are
      // inserted again.
      if (m_bRehashWalks || i + 1 == m_Hashes.size()) m_nSteps += count;
      ++count;
    }
  }

  std::uint64_t m_nBuckets;
  bool m_bRehashWalks;
  std::vector<std::uint32_t> m_Counts;
  std::vector<std::uint32_t> m_Hashes;
  std::uint64_t m_nSteps = 0;
};

// What a register holds as far as the tables are concerned.
struct ST_REGISTER {
  int table = -1;     // the table it holds, or -1
  int constant = -1;  // the constant it was loaded with, or -1
};

}  // namespace

std::uint32_t LuaStringHash(const std::string& text) {
  const std::size_t length = text.size();
  std::uint32_t h = static_cast<std::uint32_t>(length);
  const std::size_t step = (length >> 5) + 1;
  for (std::size_t l1 = length; l1 >= step; l1 -= step)
    h = h ^ ((h << 5) + (h >> 2) + static_cast<unsigned char>(text[l1 - 1]));
  return h;
}

std::uint64_t ChainSteps(const std::vector<std::uint32_t>& hashes, std::uint64_t buckets, bool rehashWalks) {
  CChainModel model(buckets, rehashWalks);
  for (std::uint32_t hash : hashes) model.Insert(hash);
  return model.Steps();
}

bool CheckSaveHashes(const ST_CHUNK_FUNCTION& main, std::string* error) {
  CChainModel strings(STRING_TABLE_BUCKETS, false);
  // The string keys stored, as (table, hash) in the order they are stored; the tables are
  // modelled one after the other once every key is known.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stores;
  std::uint32_t tableCount = 0;
  std::uint64_t keys = 0;
  const ST_CHUNK_FUNCTION* f = &main;
  std::vector<std::uint32_t> hashes(f->constants.size(), 0);
  for (std::size_t k = 0; k < f->constants.size(); ++k) {
    if (f->constants[k].type != CC_STRING) continue;
    hashes[k] = LuaStringHash(f->constants[k].text);
    strings.Insert(hashes[k]);
    ++keys;
  }
  // The code is straight (CheckSaveCode), so one pass sees what each register holds. A
  // skip over one instruction (LOADBOOL) can at most send stores to a table the model
  // keeps apart, whose keys are then counted on their own: keys that collide in a table
  // collide in any part of them, so the count stays within a factor of two.
  std::vector<ST_REGISTER> registers(512);
  const auto isString = [&](int k) {
    return k >= 0 && static_cast<std::size_t>(k) < f->constants.size() && f->constants[k].type == CC_STRING;
  };
  for (std::size_t pc = 0; pc < f->code.size(); ++pc) {
    const std::uint32_t i = f->code[pc];
    const unsigned a = InstrA(i), b = InstrB(i), c = InstrC(i);
    switch (InstrOp(i)) {
      case LOP_NEWTABLE:
        registers[a] = {static_cast<int>(tableCount++), -1};
        break;
      case LOP_MOVE:
        registers[a] = registers[b];
        break;
      case LOP_LOADK:
        registers[a] = {-1, static_cast<int>(InstrBx(i))};
        break;
      case LOP_SETTABLE: {
        const int key = (b & RK_CONSTANT) != 0 ? static_cast<int>(b & ~RK_CONSTANT) : registers[b].constant;
        if (registers[a].table >= 0 && isString(key)) {
          stores.emplace_back(static_cast<std::uint32_t>(registers[a].table), hashes[key]);
          ++keys;
        }
        break;
      }
      case LOP_LOADNIL:
        for (unsigned r = a; r <= b; ++r) registers[r] = {};
        break;
      case LOP_SETLIST:
        if (c == 0) ++pc;  // the block number, a word of data
        break;
      case LOP_RETURN:
      case LOP_SETGLOBAL:
        break;
      default:
        registers[a] = {};
        break;
    }
  }
  std::uint64_t steps = strings.Steps();
  std::stable_sort(stores.begin(), stores.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (std::size_t first = 0; first < stores.size();) {
    std::size_t last = first;
    CChainModel table(0, true);
    for (; last < stores.size() && stores[last].first == stores[first].first; ++last) table.Insert(stores[last].second);
    steps += table.Steps();
    first = last;
  }
  if (steps <= SAVE_CHAIN_STEPS_PER_KEY * keys + SAVE_CHAIN_STEPS_SLACK) return true;
  if (error != nullptr)
    *error = "the save's " + std::to_string(keys) + " strings and keys are made to share hash buckets (" +
             std::to_string(steps) + " chain steps to load them, more than " +
             std::to_string(SAVE_CHAIN_STEPS_PER_KEY) + " a key)";
  return false;
}

}  // namespace nScript
