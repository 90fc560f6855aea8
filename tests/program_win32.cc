/*
 * Gives the tests their Windows surroundings: temporary directories, text as standard output
 * stores it there, and a child process driven through pipes. The live_program constructor starts
 * the binary and keeps the parent's pipe ends; send() writes keys, pump() moves output into
 * result_, and finish() closes the input, drains both outputs and takes the exit status. File
 * names and arguments are held as UTF-8 and widened to UTF-16 just before the system calls that
 * take them. The process handle lives in pid_, where -1 means finish() has already closed it.
 */
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "program.h"

namespace {

// Passing -1 as the length makes n count the terminating zero, which the last resize drops again.
// When the conversion fails n is 0, and the one-character string shrinks to an empty one.
std::wstring wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &w[0], n);
  w.resize(w.size() - 1);
  return w;
}

std::string narrow(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n : 1), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &s[0], n, nullptr, nullptr);
  s.resize(s.size() - 1);
  return s;
}

// The rules by which the runtime splits a command line into argv: quotes
// around an argument with blanks or quotes (or none at all), backslashes
// doubled where a quote follows them.
std::wstring as_argument(const std::wstring& arg) {
  // An empty argument must still get quotes, or it would vanish from the command line and shift
  // the ones after it.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring q = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      backslashes++;
      continue;
    }
    // Backslashes are literal unless a quote follows: a\b stays as it is, while one backslash
    // before a quote becomes 2*1+1 = 3, two for the backslash itself and one to escape the quote.
    q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    q += c;
  }
  // Trailing backslashes meet the closing quote, so they are doubled; otherwise an argument such
  // as "my dir\" would escape its own end.
  q.append(2 * backslashes, L'\\');
  return q + L"\"";
}

// The members of live_program are ints. Kernel handles fit: only their low
// 32 bits are significant, which is what lets 32- and 64-bit programs share
// them (HandleToLong and LongToHandle).
int as_int(HANDLE h) {
  return static_cast<int>(HandleToLong(h));
}
HANDLE as_handle(int h) {
  return LongToHandle(h);
}

void inheritable_pipe(HANDLE* read_end, HANDLE* write_end, bool child_reads) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  if (!CreatePipe(read_end, write_end, &sa, 0)) throw std::runtime_error("CreatePipe failed");
  // Both ends are created inheritable, so the parent's end is taken back here. A child that
  // inherited the writing end of its own standard input would never see that input end.
  SetHandleInformation(child_reads ? *write_end : *read_end, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

temp_dir::temp_dir() {
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, base);
  // When the buffer is too small, GetTempPathW returns the size it needs, so a value above
  // MAX_PATH is a failure too.
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPath failed");
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; attempt++) {
    // Process id and counter keep names apart between parallel test processes and within one. A
    // directory left behind under the same id just moves the loop on to the next number; another
    // error ends it.
    std::wstring name = std::wstring(base) + L"tarveld-test-" +
                        std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    if (CreateDirectoryW(name.c_str(), nullptr)) {
      path_ = narrow(name);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("CreateDirectory failed");
}

temp_dir::~temp_dir() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code failed;
  std::filesystem::remove_all(std::filesystem::path(wide(path_)), failed);
  if (failed) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void temp_dir::write(const std::string& name, const std::string& bytes) const {
  // Binary mode keeps each '\n' a single byte, so drawings and cost files arrive exactly as given.
  std::ofstream out(std::filesystem::path(wide(file(name))), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string tarveld_binary() {
  return TARVELD_BINARY;
}

// Mirrors a text-mode stream, which puts '\r' before every '\n' and leaves an existing '\r' alone:
// "\n\r\n" becomes "\r\n\r\r\n".
std::string text_mode(const std::string& text) {
  std::string stored;
  for (char c : text) {
    if (c == '\n') stored += '\r';
    stored += c;
  }
  return stored;
}

int run_command_line(const std::string& dir, const std::string& line) {
  // The command interpreter strips the first and last quote of such a line, so an extra outer pair
  // is added for it to remove. The /d lets cd change the drive as well.
  return std::system(("\"cd /d \"" + dir + "\" && " + line + "\"").c_str());
}

// DOS and Windows refuse to open a directory as a file: access denied.
const char* const directory_reason = "Permission denied";

live_program::live_program(const std::string& dir, const std::vector<std::string>& args,
                           bool null_input) {
  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  inheritable_pipe(&in_read, &in_write, true);
  inheritable_pipe(&out_read, &out_write, false);
  inheritable_pipe(&err_read, &err_write, false);
  HANDLE child_in = in_read;
  if (null_input) {
    // The handle to NUL must be inheritable as well, or the child could not use it as standard
    // input.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    child_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           OPEN_EXISTING, 0, nullptr);
  }
  std::wstring binary = wide(tarveld_binary());
  // CreateProcessW may write into its command line, hence a modifiable string and not a constant.
  // The binary also goes first as argv[0].
  std::wstring command = as_argument(binary);
  for (const std::string& a : args) command += L" " + as_argument(wide(a));
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = child_in;
  si.hStdOutput = out_write;
  si.hStdError = err_write;
  PROCESS_INFORMATION pi = {};
  // No console: what the program writes to "the console" goes to standard
  // error, where the test can see it.
  BOOL started = CreateProcessW(binary.c_str(), &command[0], nullptr, nullptr, TRUE,
                                DETACHED_PROCESS, nullptr, wide(dir).c_str(), &si, &pi);
  // The parent must drop its copies of the child's ends. While it held a writing end of the output
  // pipes, they would not report their end after the child exits.
  CloseHandle(in_read);
  if (child_in != in_read) CloseHandle(child_in);
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (!started) {
    for (HANDLE h : {in_write, out_read, err_read}) CloseHandle(h);
    throw std::runtime_error("CreateProcess failed");
  }
  CloseHandle(pi.hThread);
  pid_ = as_int(pi.hProcess);
  in_ = as_int(in_write);
  out_ = as_int(out_read);
  err_ = as_int(err_read);
  result_.status = -1;
}

live_program::~live_program() {
  // Reached with a live handle when a test leaves early, for instance on a failed ASSERT; the
  // child is killed so that it does not outlive the test or keep its directory busy.
  if (pid_ > 0) {
    TerminateProcess(as_handle(pid_), 1);
    WaitForSingleObject(as_handle(pid_), INFINITE);
    CloseHandle(as_handle(pid_));
  }
  if (in_ >= 0) CloseHandle(as_handle(in_));
  CloseHandle(as_handle(out_));
  CloseHandle(as_handle(err_));
}

// Anonymous pipes cannot be waited on; they are peeked at until something
// comes, one of them ends, or the time is up.
void live_program::pump(int milliseconds) {
  // Returns after the first pass that moved bytes or saw a pipe end, so callers loop; the time
  // limit matters only while both pipes are silent.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    bool moved = false;
    struct {
      int handle;
      bool* open;
      std::string* text;
    } pipes[2] = {{out_, &out_open_, &result_.out}, {err_, &err_open_, &result_.err}};
    for (auto& p : pipes) {
      if (!*p.open) continue;
      DWORD available = 0;
      // Peeking fails once the writing end is closed and the pipe is empty, which is the normal
      // end of output.
      if (!PeekNamedPipe(as_handle(p.handle), nullptr, 0, nullptr, &available, nullptr)) {
        *p.open = false;
        moved = true;
        continue;
      }
      if (available == 0) continue;
      char buffer[65536];
      DWORD got = 0;
      // Asking for no more than is already there keeps ReadFile from blocking.
      DWORD want = available < sizeof buffer ? available : sizeof buffer;
      if (ReadFile(as_handle(p.handle), buffer, want, &got, nullptr) && got > 0) {
        p.text->append(buffer, got);
      } else {
        *p.open = false;
      }
      moved = true;
    }
    if (moved || (!out_open_ && !err_open_)) return;
    if (std::chrono::steady_clock::now() > until) return;
    Sleep(5);
  }
}

void live_program::send(const std::string& keys) {
  if (in_ < 0) return;
  DWORD written = 0;
  if (!WriteFile(as_handle(in_), keys.data(), static_cast<DWORD>(keys.size()), &written, nullptr) ||
      written != keys.size()) {
    std::fprintf(stderr, "could not send keys\n");
  }
}

program_result live_program::finish(int seconds) {
  // Closing the writing end lets the child read the keys already sent and then meet the end of
  // input.
  if (in_ >= 0) {
    CloseHandle(as_handle(in_));
    in_ = -1;
  }
  HANDLE process = as_handle(pid_);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // Output is drained before each check for exit, because a child blocked on a full pipe would
    // not end.
    pump(20);
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) break;
    if (std::chrono::steady_clock::now() > until) {
      // Time is up: the child is killed and the output so far is returned with status -1, which
      // tells a hang from an ordinary exit.
      TerminateProcess(process, 1);
      WaitForSingleObject(process, INFINITE);
      CloseHandle(process);
      pid_ = -1;
      result_.status = -1;
      return result_;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  pid_ = -1;
  // Whatever is still in the pipes, up to their end.
  for (int i = 0; i < 50 && (out_open_ || err_open_); i++) pump(100);
  result_.status = static_cast<int>(code);
  return result_;
}
