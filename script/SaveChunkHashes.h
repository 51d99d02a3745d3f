#pragma once
// What loading a save costs in hash chain walks. Lua 5.1 hashes a string of 32 characters or
// more from every other character only (every third from 64 on, and so on), so strings that
// differ only in the skipped characters hash alike, and a file can hold hundreds of thousands
// of them. Every string a save holds is interned into the state's string table, and every
// key it stores goes into a table's hash part; both walk the chain of the key's bucket, so
// keys that share a bucket make the load quadratic: a 10.8 MB save of 200,000 such strings
// runs for about a minute inside Lua's loader, where no time limit can reach.
//
// CheckSaveHashes follows the save's chunk before Lua sees it: the strings in the order the
// loader interns them, into a string table that starts at Lua's 32 buckets and doubles as it
// fills, and each table the code builds (NEWTABLE, followed through MOVE) with the string
// keys SETTABLE stores in it, into a hash part that doubles as it fills and reinserts its
// keys when it does. The hashes modelled are never larger than Lua's (which also hold the
// game's own strings and the tables' other keys), and a string's bucket in a larger hash
// lies inside its bucket in a smaller one, so the count bounds what Lua walks. A save whose
// walks come to more than SAVE_CHAIN_STEPS_PER_KEY a key (plus SAVE_CHAIN_STEPS_SLACK) is
// refused: its keys were made to collide. Ordinary data walks about one step a key.
#include <cstdint>
#include <string>
#include <vector>

#include "script/SaveChunk.h"

namespace nScript {

constexpr std::uint64_t SAVE_CHAIN_STEPS_PER_KEY = 16;
constexpr std::uint64_t SAVE_CHAIN_STEPS_SLACK = 65536;

// Lua 5.1's hash of the string (luaS_newlstr).
std::uint32_t LuaStringHash(const std::string& text);

// The chain steps of inserting strings of these hashes in order into a hash that starts with
// `buckets` buckets (a power of two, or 0) and doubles whenever it holds more strings than
// buckets; with rehashWalks each doubling inserts every string again, walking the chains as
// a table's rehash does (the string table only relinks them).
std::uint64_t ChainSteps(const std::vector<std::uint32_t>& hashes, std::uint64_t buckets, bool rehashWalks);

// True when loading the chunk, whose code CheckSaveCode has passed, walks chains within the
// bound above; otherwise false with the reason.
bool CheckSaveHashes(const ST_CHUNK_FUNCTION& main, std::string* error);

}  // namespace nScript
