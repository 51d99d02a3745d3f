#pragma once
// The three commands of corvanex-pak. Each returns 0 on success; on failure it writes one
// line "corvanex-pak: <what>: <why>" to the error stream and returns 1.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/ArchiveFormat.h"

namespace nPak {

// Packs every regular file under dir into the archive out. Stored names are the paths
// relative to dir with '/' separators, letters A-Z lower-cased, sorted byte-wise, so the
// same tree always gives the same archive. Two files whose stored names collide, a name
// longer than 127 bytes or an archive past 4 GB are errors. out is replaced only when the
// whole archive was written.
int Pack(const std::string& dir, const std::string& out, std::int32_t version, const NSFileSystem::ArchiveKey& key,
         std::ostream& err);

// Prints "size<TAB>name" per entry, in directory order.
int List(const std::string& archive, const NSFileSystem::ArchiveKey& key, std::ostream& out, std::ostream& err);

// Writes every entry, unscrambled, under dir (folders made as needed); a later entry of
// the same name replaces an earlier one. Refused before anything is written: names that
// would leave dir (absolute, "..", "." or empty folder names), entries whose data overlap
// another entry's, and entries that hold more than maxBytes in all (default: the size of
// the archive). While writing, a symbolic link met below dir is an error, never followed.
int Extract(const std::string& archive, const std::string& dir, const NSFileSystem::ArchiveKey& key,
            std::optional<std::uint64_t> maxBytes, std::ostream& err);

}  // namespace nPak
