#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The longest abstract name: the address's path field less the leading zero byte.
constexpr std::size_t MAX_NAME = sizeof(sockaddr_un::sun_path) - 1;

// An X display without its screen number: ":0.0" and ":0" are one display.
std::string DisplayWithoutScreen(const char* display) {
  std::string text = display != nullptr ? display : "";
  const std::size_t colon = text.rfind(':');
  const std::size_t dot = text.rfind('.');
  if (colon != std::string::npos && dot != std::string::npos && dot > colon + 1 &&
      text.find_first_not_of("0123456789", dot + 1) == std::string::npos && dot + 1 < text.size())
    text.erase(dot);
  return text;
}

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::string CInstanceLock::NameFor(const std::string& program, unsigned uid, const char* waylandDisplay,
                                   const char* x11Display, const std::string& scope) {
  const std::string head = program + "/" + std::to_string(uid);
  const std::string rest = std::string(waylandDisplay != nullptr ? waylandDisplay : "") + "/" +
                           DisplayWithoutScreen(x11Display) + "/" + scope;
  std::string name = head + "/" + rest;
  if (name.size() <= MAX_NAME) return name;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(rest)));
  return (head + "/").substr(0, MAX_NAME - 16) + hash;
}

std::string CInstanceLock::NameForThisProcess(const std::string& program, const std::string& scope) {
  return NameFor(program, static_cast<unsigned>(getuid()), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                 scope);
}

namespace {

// The sockets of the names this process holds (each stored plus one; 0 is a free place). A
// child made by fork() is not the running copy: its copies of them are turned into
// /dev/null at once, so that a child that outlives the process (a message box's, say) cannot
// keep the name from the next start. The descriptor numbers stay valid in the child, so
// that its own lock objects close what they think they hold without touching another file.
constexpr int MAX_HELD = 8;
std::atomic<int> g_HeldSockets[MAX_HELD];

void ReleaseHeldInChild() {
  for (std::atomic<int>& held : g_HeldSockets) {
    const int socket = held.load() - 1;
    if (socket < 0) continue;
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, socket);
      close(null);
    }
    held.store(0);
  }
}

void RememberHeld(int socket) {
  static std::once_flag registered;
  std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, ReleaseHeldInChild); });
  for (std::atomic<int>& held : g_HeldSockets) {
    int free = 0;
    if (held.compare_exchange_strong(free, socket + 1)) return;
  }
}

void ForgetHeld(int socket) {
  for (std::atomic<int>& held : g_HeldSockets) {
    int mine = socket + 1;
    if (held.compare_exchange_strong(mine, 0)) return;
  }
}

}  // namespace

CInstanceLock::CInstanceLock(const std::string& name) {
  m_Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_Socket < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t length = name.size() < MAX_NAME ? name.size() : MAX_NAME;
  std::memcpy(address.sun_path + 1, name.data(), length);  // sun_path[0] stays 0: an abstract name
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  if (bind(m_Socket, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
    m_State = E_HELD;
    RememberHeld(m_Socket);
    return;
  }
  m_State = errno == EADDRINUSE ? E_TAKEN : E_UNAVAILABLE;
  close(m_Socket);
  m_Socket = -1;
}

CInstanceLock::~CInstanceLock() {
  if (m_Socket < 0) return;
  ForgetHeld(m_Socket);
  close(m_Socket);
}
