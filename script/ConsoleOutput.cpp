/*
 * Gives the output pointer a callable default, so callers need no null check.
 */
#include "script/ConsoleOutput.h"

void ConsoleOutputNothing(const char* /*text*/) {}

PFN_CONSOLE_OUTPUT g_pfnConsoleOutput = ConsoleOutputNothing;
