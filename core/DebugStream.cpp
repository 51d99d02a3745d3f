/*
 * Sends narrow debug text to the debugger output, unchanged.
 */
#include "core/DebugStream.h"

#include "platform/DebugOutput.h"

template <>
void basic_debugbuf<char, std::char_traits<char>>::Send() {
  OutputDebugString(m_Buffer);
}

debugstream g_DebugStream;
