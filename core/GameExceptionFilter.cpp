#include "core/GameExceptionFilter.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "core/CoreHost.h"
#include "core/CutQuotedValues.h"
#include "core/DumpWriter.h"
#include "core/ErrorLog.h"
#include "core/FatalErrorBoxText.h"
#include "core/GameErrors.h"
#include "core/HostSlot.h"
#include "core/ProcessGlobals.h"
#include "platform/ControlCharacters.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/QuitEndsProcess.h"
#include "platform/Window.h"

namespace {

bool g_bFilterActive = false;
bool g_bLogHeaderWritten = false;
bool g_bDumpInProgress = false;

// Takes back the name string that a raise handed over in parameter 0.
std::string TakeNameString(EXCEPTION_RECORD* record) {
  if (record->NumberParameters < 1 || record->ExceptionInformation[0] == 0) return std::string();
  char* name = reinterpret_cast<char*>(record->ExceptionInformation[0]);
  std::string text(name);
  delete[] name;
  record->ExceptionInformation[0] = 0;
  return text;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

void WriteLogHeaderOnce() {
  if (g_bLogHeaderWritten) return;
  g_bLogHeaderWritten = true;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char header[96];
  std::snprintf(header, sizeof header, "---Игра началась %u.%u.%u--- \n", static_cast<unsigned>(local.tm_hour),
                static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec));
  WriteErrorLog(header);
}

LONG ContinueAfter() {
  g_bFilterActive = false;
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

LONG GameExceptionFilter(EXCEPTION_POINTERS* pointers) {
  // A fault while the filter runs (in the emergency save, say) ends the game at once.
  if (g_bFilterActive) ExitProcess(FATAL_ERROR_EXIT_CODE);
  g_bFilterActive = true;

  EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  const DWORD code = record->ExceptionCode;

  if (code == EXCEPTION_GAME_FILE_NOT_FOUND && record->NumberParameters >= 1 &&
      record->ExceptionInformation[0] != 0 &&
      Contains(reinterpret_cast<const char*>(record->ExceptionInformation[0]), ".trk")) {
    TakeNameString(record);
    return ContinueAfter();
  }

  WriteLogHeaderOnce();

  switch (code) {
    case EXCEPTION_GAME_FILE_NOT_FOUND: {
      const std::string name = TakeNameString(record);
      const std::string text = CutQuotedValues("Невозможно открыть файл: " + name + " \n");
      WriteErrorLog(text);
      const bool silent = Contains(name, ".wav") || Contains(name, ".avi") || Contains(name, ".trk") ||
                          Contains(name, ".fx");
      if (!silent) MessageBox(g_hWnd, text.c_str(), "Внимание", MB_ICONINFORMATION);
      return ContinueAfter();
    }
    case EXCEPTION_GAME_OUT_OF_VIDEO_MEMORY: {
      const std::string name = TakeNameString(record);
      const std::string text =
          CutQuotedValues("Недостаточно видео памяти:\n " + name + " \n Пожалуйста уменьшите качество текстур\n");
      WriteErrorLog(text);
      MessageBox(g_hWnd, text.c_str(), "Внимание", MB_ICONINFORMATION);
      return ContinueAfter();
    }
    case EXCEPTION_GAME_IGNORABLE:
      return ContinueAfter();
    case EXCEPTION_CPP_THROW:
      // The handler that catches the exception reports its text; a box and register lines
      // here would only show the guard's own frame.
      EmergencySave();
      return EXCEPTION_CONTINUE_SEARCH;
    default: {
      ShowNtStatusError(code, record->ExceptionAddress);
      const CONTEXT& c = *pointers->ContextRecord;
      // The labels are the classic ones; the values are the full x86-64 registers.
      char registers[512];
      std::snprintf(registers, sizeof registers,
                    "\nAdditional processor-specific register data:\n Instruction pointer at: %llX;\n"
                    "EAX: %lld; EBX: %lld; ECX: %lld; EDX: %lld;\n ESP: %lld; EBP: %lld; EDI: %lld; ESI: %lld;\n"
                    " FLAGS: %llX\n",
                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(record->ExceptionAddress)),
                    static_cast<long long>(c.Rax), static_cast<long long>(c.Rbx), static_cast<long long>(c.Rcx),
                    static_cast<long long>(c.Rdx), static_cast<long long>(c.Rsp), static_cast<long long>(c.Rbp),
                    static_cast<long long>(c.Rdi), static_cast<long long>(c.Rsi),
                    static_cast<unsigned long long>(c.EFlags));
      WriteErrorLog(registers);
      EmergencySave();
      // The re-entry flag stays set: a fault from here on ends the process at once.
      return EXCEPTION_CONTINUE_SEARCH;
    }
  }
}

namespace {

// The thread reporting a fatal error now, if any. The report ends the process; a second
// thread's report (a watchdog's while the main thread reports its own) waits for it instead
// of showing a second box.
std::atomic<std::thread::id> g_ReportingThread{};

class CSingleReport {
 public:
  CSingleReport() {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id none{};
    while (!g_ReportingThread.compare_exchange_weak(none, self)) {
      if (none == self) {  // a report within this thread's own report
        m_bOwner = false;
        return;
      }
      none = std::thread::id{};
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~CSingleReport() {
    if (m_bOwner) g_ReportingThread.store(std::thread::id{});
  }
  CSingleReport(const CSingleReport&) = delete;
  CSingleReport& operator=(const CSingleReport&) = delete;

 private:
  bool m_bOwner = true;
};

}  // namespace

void ReportFatalError(const std::string& message) {
  const CSingleReport single;
  const std::string text = ShowControlCharacters(CutQuotedValues(message));
  const std::string line = text.empty() || text.back() != '\n' ? text + "\n" : text;
  WriteLogHeaderOnce();
  WriteErrorLog(line);
  // Without a display the box itself goes to standard error, whole; a real box shows what
  // fits on a screen.
  const bool display = PlatformHasDisplay();
  if (display) std::fputs(line.c_str(), stderr);
  const CQuitEndsProcess quit(FATAL_ERROR_EXIT_CODE);
  MessageBox(g_hWnd, (display ? FatalErrorBoxText(text) : text).c_str(), "ERROR", MB_ICONERROR);
}

void ShowNtStatusError(DWORD status, void* address) {
  char text[512];
  std::snprintf(text, sizeof text, "Failed with error at address %llX. Status message: %d: %s",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)), static_cast<int>(status),
                FormatStatusMessage(status));
  WriteErrorLog(text);
  MessageBox(nullptr, text, "Error", MB_OK);
}

void ShowWin32Error(const char* functionName) {
  const int error = errno;
  char text[512];
  std::snprintf(text, sizeof text, "%s failed with error %d: %s", functionName, error, std::strerror(error));
  WriteErrorLog(text);
  MessageBox(nullptr, text, "Error", MB_OK);
}

void EmergencySave() {
  // The filter also guards tools and tests, and runs on failures before the engine installed
  // its hosts or after it removed them: there no core host means no game to save, not a
  // set-up error (asking the empty slot would throw from inside the filter).
  if (!CHostSlot<ICoreHost>::IsInstalled()) return;
  // The game is already failing: a save that fails too is given up, and the failure that
  // brought the filter here goes on as it was.
  try {
    CHostSlot<ICoreHost>::Get().EmergencySave();
  } catch (...) {
  }
}

int WriteMiniDump() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[260];
  std::snprintf(name, sizeof name, "Corvanex__%u_%u_%u__%u_%u_%u_exp.dmp", static_cast<unsigned>(local.tm_mday),
                static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_year + 1900),
                static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                static_cast<unsigned>(local.tm_sec));
  g_bDumpInProgress = true;
  MessageBox(g_hWnd, "Сейчас будет создан дамп-файл.", "Внимание", MB_ICONINFORMATION);
  // Dump kind 2: the thread and all writable memory of the process.
  const int status = SnapshotDumpA(2, name);
  const bool written = status == DUMP_WRITTEN;
  char text[256];
  std::snprintf(text, sizeof text, "%s. Приложение продолжит выполнение.",
                written ? "Дамп-файл успешно создан" : "Cоздать дам-файл не удалось");
  if (written)
    MessageBox(g_hWnd, text, "Ошибка", MB_ICONINFORMATION);
  else
    MessageBox(g_hWnd, text, "Внимание", MB_ICONERROR);
  SetActiveWindow(g_hWnd);
  g_bDumpInProgress = false;
  return status;
}

bool IsDumpInProgress() { return g_bDumpInProgress; }
void SetDumpInProgress(bool inProgress) { g_bDumpInProgress = inProgress; }

bool IsFilterActive() { return g_bFilterActive; }

void ResetExceptionFilterState() {
  g_bFilterActive = false;
  g_bLogHeaderWritten = false;
}
