// The host services on Windows.
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/host.h"
#include "platform/win32_failure.h"

namespace {

// The program holds one file at a time; DOS gave a program twenty handles.
// Each open file keeps the place that a device-level failure of its reads is
// named by.
struct open_file {
  HANDLE handle;
  failure_place place;
  bool in_use;
  // Where the next read of a disk file starts. Such a file is always read at
  // an offset of its own: a ReadFile at an offset moves the handle's file
  // pointer, so the pieces that threads read at their offsets would
  // otherwise move the reads of the caller's thread too.
  unsigned long long position;
};
constexpr int max_open_files = 20;

// The longest path the system takes, and its terminator.
constexpr int max_wide_name = 32768;

constexpr int max_system_message = 512;

}  // namespace

struct real_host_state {
  open_file open_files[max_open_files] = {};
  wchar_t wide_name[max_wide_name] = {};
  // Looked for once: the console of the program, or INVALID_HANDLE_VALUE
  // when it has none (the open fails with an invalid handle then).
  bool console_looked_for = false;
  HANDLE console_out = INVALID_HANDLE_VALUE;
  // error_reason's text, in UTF-16 as the system gives it and in UTF-8.
  wchar_t wide_message[max_system_message] = {};
  char system_message[3 * max_system_message + 1] = {};
};

namespace {

// Null only when the host's state could not be made at start-up: then no
// file can be opened, and the console is standard error.
real_host_state* state_of(const host_services* host) {
  return static_cast<real_host_state*>(host->context);
}

// Names are UTF-8, as the entry point makes the command line; bytes that are
// not UTF-8 are taken in the ANSI code page, as the system's own narrow calls
// would take them.
bool to_wide(const char* name, wchar_t* wide_name) {
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide_name, max_wide_name) > 0) {
    return true;
  }
  if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) return false;
  return MultiByteToWideChar(CP_ACP, 0, name, -1, wide_name, max_wide_name) > 0;
}

// Only the first two characters count: a drive letter, or the "\\" of a
// network share.
failure_place current_directory_place() {
  const failure_place no_drive = {0, true};
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return no_drive;
  std::wstring full(n, L'\0');
  if (GetCurrentDirectoryW(n, &full[0]) >= n) return no_drive;
  char head[3] = {};
  for (int i = 0; i < 2 && full[i] != L'\0'; i++) {
    head[i] = full[i] < 0x80 ? static_cast<char>(full[i]) : '_';
  }
  return win32_place_of(head, no_drive);
}

// A slot of the file table that no open file holds; -1 with *failure filled
// when every one is taken, or when the host has no table.
int free_slot(real_host_state* state, host_failure* failure) {
  if (state == nullptr) {
    *failure = host_failure{ERROR_NOT_ENOUGH_MEMORY};
    return -1;
  }
  int slot = 0;
  while (slot < max_open_files && state->open_files[slot].in_use) slot++;
  if (slot == max_open_files) {
    *failure = host_failure{static_cast<int>(win32_too_many_open_files)};
    return -1;
  }
  return slot;
}

int win32_open_read(const host_services* host, const char* name, host_failure* failure) {
  real_host_state* state = state_of(host);
  int slot = free_slot(state, failure);
  if (slot < 0) return -1;
  open_file* open_files = state->open_files;
  wchar_t* wide_name = state->wide_name;
  if (!to_wide(name, wide_name)) {
    *failure = host_failure{ERROR_FILENAME_EXCED_RANGE};
    return -1;
  }
  // Others may go on writing the drawing while it is read, as with the
  // runtime's own open. A directory is refused by the system (access denied)
  // without FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE h = CreateFileW(wide_name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  DWORD code = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  failure_place place = win32_place_of(name, current_directory_place());
  if (h == INVALID_HANDLE_VALUE) {
    *failure = win32_failure(code, place, false);
    return -1;
  }
  open_files[slot] = {h, place, true, 0};
  return slot;
}

// The open file of the handle; null for a handle that is not open.
open_file* file_of(const host_services* host, int handle) {
  real_host_state* state = state_of(host);
  if (state == nullptr || handle < 0 || handle >= max_open_files) return nullptr;
  open_file* f = &state->open_files[handle];
  return f->in_use ? f : nullptr;
}

// One ReadFile: a pipe hands over what has arrived, and waiting for more than
// that could wait for a writer that has nothing more to send.
long win32_read_at(const host_services* host, int handle, void* buffer, unsigned long count,
                   unsigned long long offset, host_failure* failure);

long win32_read(const host_services* host, int handle, void* buffer, unsigned long count,
                host_failure* failure) {
  open_file* f = file_of(host, handle);
  if (f == nullptr) {
    *failure = host_failure{static_cast<int>(win32_invalid_handle)};
    return -1;
  }
  if (GetFileType(f->handle) == FILE_TYPE_DISK) {
    long n = win32_read_at(host, handle, buffer, count, f->position, failure);
    if (n > 0) f->position += static_cast<unsigned long long>(n);
    return n;
  }
  DWORD got = 0;
  if (!ReadFile(f->handle, buffer, static_cast<DWORD>(count), &got, nullptr)) {
    DWORD code = GetLastError();
    // The writer of a pipe went away: that is its end.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    // A message pipe's message longer than the buffer: the part that came
    // is delivered, the rest comes with the next read.
    if (code == ERROR_MORE_DATA) return static_cast<long>(got);
    *failure = win32_failure(code, f->place, false);
    return -1;
  }
  return static_cast<long>(got);
}

long win32_read_at(const host_services* host, int handle, void* buffer, unsigned long count,
                   unsigned long long offset, host_failure* failure) {
  const open_file* f = file_of(host, handle);
  if (f == nullptr) {
    *failure = host_failure{static_cast<int>(win32_invalid_handle)};
    return -1;
  }
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(f->handle, buffer, static_cast<DWORD>(count), &got, &at)) {
    DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF) return 0;
    *failure = win32_failure(code, f->place, false);
    return -1;
  }
  return static_cast<long>(got);
}

void win32_close(const host_services* host, int handle) {
  open_file* f = file_of(host, handle);
  if (f == nullptr) return;
  CloseHandle(f->handle);
  f->in_use = false;
}

// A disk file; pipes, consoles and other character devices may wait.
bool win32_is_regular_file(const host_services* host, int handle) {
  const open_file* f = file_of(host, handle);
  return f != nullptr && GetFileType(f->handle) == FILE_TYPE_DISK;
}

bool is_console(HANDLE h) {
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// The runtime's console input gives a key without echo and without Enter,
// and an extended key as a prefix (0, or 0xE0 for the keys of the extra
// block) and its code: both prefixes become the 0 of DOS. It reads the
// console and not standard input, and waits for good when there is no
// console: only a console, by GetConsoleMode, is read this way. (_isatty
// says the null device is one.)
int read_console_key() {
  int key = _getch();
  // Ctrl-C comes as a key while the console is raw; it still ends the
  // program, as it does when no key is awaited.
  if (key == 3) ExitProcess(STATUS_CONTROL_C_EXIT);
  if (key == 0 || key == 0xE0) return extended_key | _getch();
  return key;
}

int read_input_byte(HANDLE in) {
  unsigned char c;
  DWORD got = 0;
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return -1;
  if (!ReadFile(in, &c, 1, &got, nullptr) || got != 1) return -1;
  return c;
}

int win32_read_key(const host_services*) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (is_console(in)) return read_console_key();
  return read_input_byte(in);
}

void write_all(HANDLE h, const char* text) {
  DWORD left = static_cast<DWORD>(std::strlen(text));
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(h, text, left, &written, nullptr) || written == 0) return;
    text += written;
    left -= written;
  }
}

// A console shows the bytes written to it in its own code page (437, 850,
// ...), where a UTF-8 name is garbled: it is given the text in UTF-16.
// Anything else (a pipe, a file) gets the bytes as they are, and so does a
// text that is not UTF-8.
void write_text(HANDLE h, const char* text) {
  if (is_console(h)) {
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (n > 0) {
      std::wstring wide(static_cast<size_t>(n), L'\0');
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &wide[0], n);
      const wchar_t* at = wide.c_str();
      DWORD left = static_cast<DWORD>(n - 1);
      while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(h, at, left, &written, nullptr) || written == 0) return;
        at += written;
        left -= written;
      }
      return;
    }
  }
  write_all(h, text);
}

HANDLE console_output(const host_services* host) {
  real_host_state* state = state_of(host);
  if (state == nullptr) return INVALID_HANDLE_VALUE;
  if (!state->console_looked_for) {
    state->console_looked_for = true;
    state->console_out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  }
  return state->console_out;
}

// The bytes go as they are: the texts for the console carry their own "\n\r".
void win32_write_console(const host_services* host, const char* text) {
  HANDLE h = console_output(host);
  if (h == INVALID_HANDLE_VALUE) h = GetStdHandle(STD_ERROR_HANDLE);
  if (h != nullptr && h != INVALID_HANDLE_VALUE) write_text(h, text);
}

// Standard error is a text stream, as every Windows program's is: its line
// feeds reach the file as CR LF.
void win32_write_error(const host_services*, const char* text) {
  std::fputs(text, stderr);
}

void win32_echo_prompt(const host_services* host, const char* text) {
  if (is_console(GetStdHandle(STD_OUTPUT_HANDLE))) return;
  HANDLE h = console_output(host);
  if (h != INVALID_HANDLE_VALUE) write_text(h, text);
}

// Standard input becomes a file of the table, and the console (or no
// handle, without one) becomes standard input: the keys are read as before,
// and never from the drawing.
int win32_take_standard_input(const host_services* host, host_failure* failure) {
  real_host_state* state = state_of(host);
  int slot = free_slot(state, failure);
  if (slot < 0) return -1;
  open_file* open_files = state->open_files;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE mine = INVALID_HANDLE_VALUE;
  if (in == nullptr || in == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), in, GetCurrentProcess(), &mine, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    *failure = win32_failure(static_cast<unsigned long>(win32_invalid_handle),
                             current_directory_place(), false);
    return -1;
  }
  // A redirected file may have been read from before: its reads start where
  // the file pointer stands.
  LARGE_INTEGER zero = {}, at = {};
  unsigned long long start = 0;
  if (GetFileType(mine) == FILE_TYPE_DISK && SetFilePointerEx(mine, zero, &at, FILE_CURRENT)) {
    start = static_cast<unsigned long long>(at.QuadPart);
  }
  open_files[slot] = {mine, current_directory_place(), true, start};
  HANDLE keys = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // Only a console gives keys: anything else that opened by that name would
  // be read as bytes and could wait for good.
  if (keys != INVALID_HANDLE_VALUE && !is_console(keys)) {
    CloseHandle(keys);
    keys = INVALID_HANDLE_VALUE;
  }
  SetStdHandle(STD_INPUT_HANDLE, keys);
  return slot;
}

void win32_binary_output(const host_services*, std::FILE* stream) {
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
}

bool win32_make_temporary_file(const host_services*, std::string* path, host_failure* failure) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(folder, L"tvd", 0, name) == 0) {
    *failure = win32_failure(GetLastError(), current_directory_place(), true);
    return false;
  }
  // Libraries that open the file by a narrow name take it in the ANSI code
  // page: the short form of the name is ASCII even where the user's folder
  // is not.
  wchar_t short_name[MAX_PATH + 1];
  DWORD short_size = GetShortPathNameW(name, short_name, MAX_PATH + 1);
  if (short_size > 0 && short_size <= MAX_PATH) wcscpy(name, short_name);
  int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    DeleteFileW(name);
    *failure = win32_failure(GetLastError(), current_directory_place(), true);
    return false;
  }
  path->assign(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, &(*path)[0], size, nullptr, nullptr);
  return true;
}

void win32_remove_file(const host_services* host, const char* path) {
  real_host_state* state = state_of(host);
  if (state != nullptr && to_wide(path, state->wide_name)) DeleteFileW(state->wide_name);
}

bool win32_is_terminal(const host_services*, std::FILE* stream) {
  return is_console(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

// The system's messages end in a period and a line break; the classic texts
// have neither. A message is taken in UTF-16 and kept in UTF-8, like every
// text inside the program: in the ANSI code page, a message in another
// language could not be shown on the console beside a UTF-8 name.
const char* win32_error_reason(const host_services* host, int code) {
  const char* classic = win32_classic_reason(static_cast<unsigned long>(code));
  if (classic != nullptr) return classic;
  real_host_state* state = state_of(host);
  if (state == nullptr) return general_failure_reason;
  wchar_t* wide_message = state->wide_message;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(code), 0, wide_message, max_system_message, nullptr);
  while (n > 0 && (wide_message[n - 1] == L'\r' || wide_message[n - 1] == L'\n' ||
                   wide_message[n - 1] == L' ' || wide_message[n - 1] == L'.')) {
    n--;
  }
  if (n == 0) return general_failure_reason;
  char* system_message = state->system_message;
  int length = WideCharToMultiByte(CP_UTF8, 0, wide_message, static_cast<int>(n), system_message,
                                   sizeof state->system_message - 1, nullptr, nullptr);
  if (length <= 0) return general_failure_reason;
  system_message[length] = '\0';
  return system_message;
}

}  // namespace

// The state is made once, at start-up; without it (no memory for it) the
// services still answer, and every open fails for want of memory.
real_host::real_host()
    : state_(new (std::nothrow) real_host_state()),
      services_{state_,
                win32_open_read,
                win32_read,
                win32_read_at,
                win32_close,
                win32_read_key,
                win32_write_console,
                win32_write_error,
                win32_echo_prompt,
                win32_binary_output,
                win32_is_regular_file,
                win32_take_standard_input,
                win32_make_temporary_file,
                win32_remove_file,
                win32_is_terminal,
                win32_error_reason} {}

real_host::~real_host() {
  if (state_ != nullptr) {
    for (open_file& f : state_->open_files) {
      if (f.in_use) CloseHandle(f.handle);
    }
    if (state_->console_out != INVALID_HANDLE_VALUE) CloseHandle(state_->console_out);
  }
  delete state_;
}

// A failing device must fail the call, so that the operator is asked by the
// program and not by a system dialog.
void prepare_host() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}
