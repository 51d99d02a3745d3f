#pragma once
// C runtime behaviour the engine relies on, the same on every platform.

// The engine's random numbers: one generator with a 15-bit range, the classic linear
// congruential form (state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF).
// Every call site in the engine uses these, never the C library's rand().
constexpr int CRT_RAND_MAX = 32767;
int CrtRand();
void CrtSrand(unsigned int seed);

// Numbers are formatted and parsed with '.' as the decimal point whatever the user's
// locale: the process runs in the "C" numeric locale.
void UseClassicNumericLocale();

// The C library's allocator keeps freed memory for the next allocation instead of handing it
// back to the system: blocks up to 32 MB come from the heap (not a mapping of their own) and
// the heap is never trimmed. The renderer allocates and frees blocks of tens to hundreds of
// KB per draw and per frame; returned to the system each time they cost page faults and
// zeroing on every frame. Returns false when the allocator refused a setting (or is not the
// C library's, as under a sanitizer, where it changes nothing).
bool KeepFreedMemoryInProcess();

// Hands the memory freed inside the process back to the system (the allocator keeps it
// otherwise, see above): for the moments a level ends or changes, when what the old one held
// has gone and the frames' own churn is not the point. Returns true when some was returned.
bool GiveFreedMemoryBack();
