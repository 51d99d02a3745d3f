#pragma once
// The error log: "__Corvanex__ERRORS__<day>_<month>_<year>.log" in the current working
// directory. Every write opens the file for appending, writes the text as it is (no line
// end added) and closes it; a file that cannot be opened loses the text silently. Only a
// regular file of that name is written: a link, a pipe or another kind of file planted
// under it is neither followed nor waited on (core/SafeFile.h), and the text is lost. The
// text is cut as every message is (core/CutQuotedValues.h), and its control characters are
// shown as '?' (platform/ControlCharacters.h): a script's text cannot drive the terminal that
// shows the log.
#include <string>

std::string GetErrorLogName();
void WriteErrorLog(const std::string& text);
