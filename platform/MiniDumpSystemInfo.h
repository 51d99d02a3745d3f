#pragma once
// The system information stream of a crash dump: processor and operating system.
#include <cstdint>

#include "platform/MiniDumpFile.h"

namespace NMiniDump {

// Appends the operating system's description string and then the system information
// record; returns the record's offset in the file. Safe inside a signal handler.
std::uint64_t AppendSystemInfo(CMiniDumpFile* file);

}  // namespace NMiniDump
