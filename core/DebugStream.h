#pragma once
// The debug stream: an output stream whose buffer sends its text to the debugger output.
// The stream is unit-buffered, so every output operation reaches the debugger at once;
// text longer than the buffer is sent in pieces of 511 characters.
#include <ostream>
#include <streambuf>
#include <string>

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_debugbuf : public std::basic_streambuf<CharT, Traits> {
 public:
  static constexpr int BUFFER_SIZE = 512;
  static constexpr int PUT_AREA = BUFFER_SIZE - 2;

  basic_debugbuf() { Reset(); }
  ~basic_debugbuf() override { sync(); }

 protected:
  using int_type = typename Traits::int_type;

  int_type overflow(int_type c) override {
    if (Traits::eq_int_type(c, Traits::eof())) return Traits::not_eof(c);
    if (this->pptr() < this->epptr()) {
      *this->pptr() = Traits::to_char_type(c);
      this->pbump(1);
      return c;
    }
    m_Buffer[PUT_AREA] = Traits::to_char_type(c);
    m_Buffer[PUT_AREA + 1] = CharT();
    Send();
    Reset();
    return c;
  }

  int sync() override {
    if (this->pptr() > this->pbase()) {
      *this->pptr() = CharT();
      Send();
      Reset();
    }
    return 0;
  }

 private:
  void Reset() { this->setp(m_Buffer, m_Buffer + PUT_AREA); }
  void Send();

  CharT m_Buffer[BUFFER_SIZE];
};

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_odebugstream : public std::basic_ostream<CharT, Traits> {
 public:
  basic_odebugstream() : std::basic_ostream<CharT, Traits>(&m_Buffer) { this->setf(std::ios_base::unitbuf); }

 private:
  basic_debugbuf<CharT, Traits> m_Buffer;
};

template <>
void basic_debugbuf<char, std::char_traits<char>>::Send();

using debugstream = basic_odebugstream<char>;

// The one debug stream of the process.
extern debugstream g_DebugStream;
