#pragma once
// The Lua compiler built into the game, with the command line of Lua 5.1's luac:
//   -        process stdin
//   -l       list
//   -o name  output to file 'name' (default is "luac.out")
//   -p       parse only
//   -s       strip debug information
//   -v       show version information
//   --       stop handling options
// Several input files become one main function that runs them in order, as luac makes it.
// The chunk is written in this build's own layout (see SaveChunk.h).
//
// The inputs are script text only: a precompiled input is refused (PRECOMPILED_REFUSED,
// script/TextChunkLoader.h) without being read further, since Lua 5.1 would take its counts
// on trust. They are compiled in a Lua state of their own under the scripts' memory cap and
// time budget (script/ScriptLimits.h, the settings as the environment gives them): Lua's
// parser slows down without end on some texts, and a compile over either limit fails.
//
// Unlike the command-line tool it never ends the process: a failure (no input, a script
// that does not compile, a file that cannot be opened or written) prints
// "<program>: <message>" to standard error and returns 1 with the message in *message.
// Every piece the writer writes is also kept, in order, in the capture list (emptied at
// the start of every run), from which saved games take the compiled bytes.
#include <string>
#include <vector>

namespace nScript {

int LuacMain(int argc, char** argv, std::string* message = nullptr);

// The pieces the last run wrote, in writing order.
const std::vector<std::string>& LuacCapturedPieces();
// The pieces joined into one byte string.
std::string LuacCapturedBytes();
void LuacClearCapture();

}  // namespace nScript
