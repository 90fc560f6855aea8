// The host services on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "platform/key_sequence.h"

namespace {

int posix_open_read(const host_services*, const char* name, host_failure* failure) {
  int fd;
  do {
    fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *failure = host_failure{errno};
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    *failure = host_failure{EISDIR};
    return -1;
  }
  return fd;
}

// One read(2): a pipe hands over what has arrived, and waiting for more than
// that could wait for a writer that has nothing more to send.
long posix_read(const host_services*, int handle, void* buffer, unsigned long count,
                host_failure* failure) {
  ssize_t n;
  do {
    n = ::read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    *failure = host_failure{errno};
    return -1;
  }
  return static_cast<long>(n);
}

long posix_read_at(const host_services*, int handle, void* buffer, unsigned long count,
                   unsigned long long offset, host_failure* failure) {
  unsigned long done = 0;
  // A regular file's read is short only at its end, but a signal may still
  // cut it.
  while (done < count) {
    ssize_t n = ::pread(handle, static_cast<char*>(buffer) + done, count - done,
                        static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *failure = host_failure{errno};
      return -1;
    }
    if (n == 0) break;
    done += static_cast<unsigned long>(n);
  }
  return static_cast<long>(done);
}

void posix_close(const host_services*, int handle) {
  ::close(handle);
}

bool posix_is_regular_file(const host_services*, int handle) {
  struct stat st;
  return ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
}

// The terminal's settings while a key is awaited, and whether they are in
// force: program-wide because a signal handler must put them back.
struct termios saved_terminal;
volatile sig_atomic_t terminal_is_raw = 0;

void restore_terminal() {
  if (terminal_is_raw) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    terminal_is_raw = 0;
  }
}

bool enter_raw_mode() {
  if (::tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return false;
  struct termios raw = saved_terminal;
  // ISIG stays on, so that Ctrl-C still ends the program; ICRNL goes off so
  // that Enter arrives as the carriage return that answers no.
  raw.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_iflag &= ~(ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
  terminal_is_raw = 1;
  return true;
}

// The action each signal had before the program's own. A program starts with
// every signal at its default (ignored ones are left alone), unless a
// runtime loaded before main took some: a sanitizer's report of a fault must
// still be made, once the terminal is back.
struct sigaction previous_actions[NSIG];

// Whatever a handler calls may set errno; the code it interrupted (a poll
// or a write that is to see EINTR) must find its own errno as it left it.
class errno_kept {
 public:
  errno_kept() : saved_(errno) {}
  ~errno_kept() { errno = saved_; }
  errno_kept(const errno_kept&) = delete;
  errno_kept& operator=(const errno_kept&) = delete;

 private:
  int saved_;
};

// The signal is blocked while its handler runs: raised again, it is taken by
// the previous action as the handler returns.
void on_fatal_signal(int sig) {
  errno_kept kept;
  restore_terminal();
  if (sig > 0 && sig < NSIG) {
    ::sigaction(sig, &previous_actions[sig], nullptr);
  } else {
    ::signal(sig, SIG_DFL);
  }
  ::raise(sig);
}

// Every signal whose default action ends the program: any of them may come
// while the terminal is in key-by-key mode, which the shell must get back.
// (The real-time signals, which end it too, are numbered at run time.)
const int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGABRT, SIGFPE,  SIGSEGV,   SIGBUS,  SIGPIPE, SIGALRM,
    SIGTERM,   SIGUSR1, SIGUSR2, SIGPROF, SIGSYS,  SIGTRAP, SIGVTALRM, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Ctrl-Z at the prompt: hand the shell its terminal back, and take the key
// again without echo once the program is resumed.
void on_stop_signal(int sig) {
  errno_kept kept;
  bool was_raw = terminal_is_raw != 0;
  restore_terminal();
  ::signal(sig, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(sig);
  ::signal(sig, on_stop_signal);
  if (was_raw) {
    struct termios keep = saved_terminal;
    if (enter_raw_mode()) saved_terminal = keep;
  }
}

void install_signal(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  struct sigaction old;
  // A signal that the caller ignores (nohup, a batch job) stays ignored.
  if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  if (sig > 0 && sig < NSIG) previous_actions[sig] = old;
  ::sigaction(sig, &sa, nullptr);
}

int read_byte(int fd) {
  unsigned char c;
  for (;;) {
    ssize_t n = ::read(fd, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

// The bytes that follow an Esc arrive together; an Esc alone is followed by
// silence.
int byte_within(int fd, int milliseconds) {
  struct pollfd p;
  p.fd = fd;
  p.events = POLLIN;
  p.revents = 0;
  int r;
  do {
    r = ::poll(&p, 1, milliseconds);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return -1;
  return read_byte(fd);
}

int read_terminal_key() {
  int c = read_byte(STDIN_FILENO);
  if (c != 0x1b) return c;
  key_sequence seq;
  key_sequence_start(&seq);
  int next;
  while (!key_sequence_done(&seq) && (next = byte_within(STDIN_FILENO, 50)) >= 0) {
    key_sequence_add(&seq, static_cast<unsigned char>(next));
  }
  int code = key_sequence_code(&seq);
  if (code < 0) return 0x1b;  // Esc alone
  return extended_key | code;
}

int posix_read_key(const host_services*) {
  if (::isatty(STDIN_FILENO) && enter_raw_mode()) {
    int key = read_terminal_key();
    restore_terminal();
    return key;
  }
  return read_byte(STDIN_FILENO);
}

void write_all(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = ::write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// The controlling terminal, opened for each text: prompts are few, and an
// open kept would be state of the program's own. -1 when it has none.
int open_terminal() {
  int saved_errno = errno;
  int fd = ::open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
  errno = saved_errno;
  return fd;
}

void posix_write_console(const host_services*, const char* text) {
  int fd = open_terminal();
  write_all(fd >= 0 ? fd : STDERR_FILENO, text);
  if (fd >= 0) ::close(fd);
}

void posix_write_error(const host_services*, const char* text) {
  write_all(STDERR_FILENO, text);
}

void posix_echo_prompt(const host_services*, const char* text) {
  if (::isatty(STDOUT_FILENO)) return;
  int fd = open_terminal();
  if (fd < 0) return;
  write_all(fd, text);
  ::close(fd);
}

void posix_binary_output(const host_services*, std::FILE*) {}

// Standard input moves to a descriptor of its own, and descriptor 0 becomes
// the controlling terminal (or the null device without one): the keys are
// read from descriptor 0 as before, and never from the drawing.
int posix_take_standard_input(const host_services*, host_failure* failure) {
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) != 0) {
    *failure = host_failure{errno};
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    *failure = host_failure{EISDIR};
    return -1;
  }
  int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    *failure = host_failure{errno};
    return -1;
  }
  int keys = ::open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (keys < 0) keys = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (keys >= 0) {
    ::dup2(keys, STDIN_FILENO);
    ::close(keys);
  }
  return fd;
}

bool posix_make_temporary_file(const host_services*, std::string* path, host_failure* failure) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern =
      std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/tarveld-XXXXXX";
  int fd = ::mkstemp(&pattern[0]);
  if (fd < 0) {
    *failure = host_failure();
    failure->code = errno;
    return false;
  }
  ::close(fd);
  *path = pattern;
  return true;
}

void posix_remove_file(const host_services*, const char* path) {
  ::unlink(path);
}

bool posix_is_terminal(const host_services*, std::FILE* stream) {
  return ::isatty(::fileno(stream)) == 1;
}

struct reason_entry {
  int code;
  char text[28];
};

// A path through a plain file (PLAN.DWG/X) is a path that is not found, as
// DOS named it; the system's "Not a directory" is a text DOS users never saw.
const reason_entry classic_reasons[] = {
    {ENOENT, "No such file or directory"},
    {ENOTDIR, "No such file or directory"},
    {EMFILE, "Too many open files"},
    {ENFILE, "Too many open files"},
    {EACCES, "Permission denied"},
    {EPERM, "Permission denied"},
    {EBADF, "Bad file number"},
    {EXDEV, "Cross-device link"},
    {ERANGE, "Result too large"},
};

const char* posix_error_reason(const host_services*, int code) {
  for (const reason_entry& r : classic_reasons) {
    if (r.code == code) return r.text;
  }
  const char* text = std::strerror(code);
  return (text != nullptr && text[0] != '\0') ? text : general_failure_reason;
}

}  // namespace

// Every service here acts on the system alone: the host keeps no state.
struct real_host_state {};

real_host::real_host()
    : state_(nullptr),
      services_{nullptr,
                posix_open_read,
                posix_read,
                posix_read_at,
                posix_close,
                posix_read_key,
                posix_write_console,
                posix_write_error,
                posix_echo_prompt,
                posix_binary_output,
                posix_is_regular_file,
                posix_take_standard_input,
                posix_make_temporary_file,
                posix_remove_file,
                posix_is_terminal,
                posix_error_reason} {}

real_host::~real_host() {
  delete state_;
}

namespace {

// A standard descriptor that the caller left closed (<&-, >&-) would be
// handed to the next file opened: with standard input closed the drawing
// would be opened on descriptor 0 and its bytes taken as the operator's
// keys. Each closed one is held by the null device, open for reading only:
// reading it finds the end of input (the answer N), writing it fails, just
// as with the descriptor closed.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; fd++) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int held = ::open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace

void prepare_host() {
#ifdef __GLIBC__
  // Large blocks (the tables of a drawing of a million names) are mapped and
  // given back when freed, so that the memory a run holds is the memory it
  // uses: glibc otherwise raises its threshold after the first such free and
  // keeps later blocks of up to 32 MiB in a heap it cannot shrink.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
  hold_standard_descriptors();
  for (int sig : ending_signals) install_signal(sig, on_fatal_signal);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) install_signal(sig, on_fatal_signal);
#endif
  install_signal(SIGTSTP, on_stop_signal);
}
