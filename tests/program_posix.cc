/*
 * Runs the binary as a child process joined to the test by three pipes, in temporary directories
 * made here. The constructor forks, and pump moves whatever the child has written into result_.
 * finish ends the input, keeps pumping until the child exits, and then sets pid_ to -1, which
 * tells the destructor that nothing is left to kill.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "program.h"

temp_dir::temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/tarveld-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a zero
  // byte.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

temp_dir::~temp_dir() {
  std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void temp_dir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string tarveld_binary() {
  return TARVELD_BINARY;
}

std::string text_mode(const std::string& text) {
  return text;
}

int run_command_line(const std::string& dir, const std::string& line) {
  // A failed cd skips the line and gives a nonzero result. The value is a wait status, not an exit
  // status: on Linux, exit 1 comes back as 256.
  return std::system(("cd \"" + dir + "\" && " + line).c_str());
}

const char* const directory_reason = "Is a directory";

live_program::live_program(const std::string& dir, const std::vector<std::string>& args,
                           bool null_input)
    : live_program(dir, args, null_input ? program_input::null_device : program_input::pipe) {}

live_program::live_program(const std::string& dir, const std::vector<std::string>& args,
                           program_input input) {
  bool null_input = input == program_input::null_device;
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    if (null_input) {
      int null_fd = ::open("/dev/null", O_RDONLY);
      ::dup2(null_fd, in[0]);
    }
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // If the child kept in[1], its own copy of the write end would stop it from ever seeing the
    // end of its input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (input == program_input::closed) ::close(0);
    // No controlling terminal: what the program writes to "the console" goes
    // to standard error, where the test can see it.
    ::setsid();
    // _exit leaves the stdio buffers copied from the parent unflushed; 126 means no directory, 127
    // that execv failed.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    std::string binary = tarveld_binary();
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  ::signal(SIGPIPE, SIG_IGN);
  result_.status = -1;
}

live_program::~live_program() {
  // After finish pid_ is -1, and kill(-1) would signal every process the user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) ::close(in_);
  ::close(out_);
  ::close(err_);
}

void live_program::pump(int milliseconds) {
  // poll skips a negative descriptor, so a pipe already at its end does not wake it again and
  // again.
  struct pollfd p[2] = {{out_open_ ? out_ : -1, POLLIN, 0}, {err_open_ ? err_ : -1, POLLIN, 0}};
  if (::poll(p, 2, milliseconds) <= 0) return;
  char buffer[65536];
  // Any event counts, as a hang-up may come without POLLIN; read then returns 0 and marks the end.
  if (p[0].revents) {
    ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n > 0) result_.out.append(buffer, static_cast<size_t>(n));
    if (n == 0) out_open_ = false;
  }
  if (p[1].revents) {
    ssize_t n = ::read(err_, buffer, sizeof buffer);
    if (n > 0) result_.err.append(buffer, static_cast<size_t>(n));
    if (n == 0) err_open_ = false;
  }
}

void live_program::send(const std::string& keys) {
  if (in_ < 0) return;
  if (::write(in_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    std::fprintf(stderr, "could not send keys\n");
  }
}

program_result live_program::finish(int seconds) {
  if (in_ >= 0) {
    ::close(in_);
    // Keeps the destructor from closing the descriptor twice, and makes a later send do nothing.
    in_ = -1;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  for (;;) {
    // Reading has to go on while waiting: a child that fills a pipe blocks and would not exit.
    pump(20);
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      result_.status = -1;
      return result_;
    }
  }
  pid_ = -1;
  // Whatever is still in the pipes, up to their end.
  for (int i = 0; i < 50 && (out_open_ || err_open_); i++) pump(100);
  // Exit status 2 gives 2; death by a signal gives -1.
  result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result_;
}

program_result run_tarveld(const std::string& dir, const std::vector<std::string>& args,
                           program_input input) {
  live_program p(dir, args, input);
  return p.finish();
}
