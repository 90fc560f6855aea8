// Runs the built tarveld binary as a user would, in a directory of the
// test's own, and keeps what it writes.
#ifndef TARVELD_PROGRAM_H
#define TARVELD_PROGRAM_H

#include <string>
#include <vector>

struct program_result {
  std::string out;  // standard output, byte for byte
  std::string err;
  int status;  // exit status; -1 when it did not end in time or was killed
};

// A fresh temporary directory, removed with everything in it at the end.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// How many times part stands in text.
int occurrences(const std::string& text, const std::string& part);

// The binary under test.
std::string tarveld_binary();

// What text that the program writes to standard output becomes in a file or a
// pipe: the bytes as they are, or on Windows (a text stream, as on DOS) each
// line feed as CR LF.
std::string text_mode(const std::string& text);

// Runs a line of double-quoted words (redirections allowed) through the
// shell, as std::system does, in dir; returns the status, 0 for success.
// (On Windows the line goes to cmd /c, which takes its outer quotes away, and
// the directory may be on another drive.)
int run_command_line(const std::string& dir, const std::string& line);

// The reason that the program gives for a directory named as its drawing or
// cost file.
extern const char* const directory_reason;

// How standard input reaches the program: a pipe that carries the keys sent
// and then ends, the null device, or no standard input at all (<&-).
enum class program_input { pipe, null_device, closed };

// Runs the binary with args in dir; standard input is keys and then its end
// (a pipe), or the null device when null_input is set.
program_result run_tarveld(const std::string& dir, const std::vector<std::string>& args,
                           const std::string& keys = "", bool null_input = false);
program_result run_tarveld(const std::string& dir, const std::vector<std::string>& args,
                           program_input input);

// A run that the test talks to: it waits for text on standard output, then
// sends keys.
class live_program {
 public:
  live_program(const std::string& dir, const std::vector<std::string>& args,
               bool null_input = false);
  live_program(const std::string& dir, const std::vector<std::string>& args, program_input input);
  ~live_program();
  int pid() const { return pid_; }
  // Waits until standard output holds the text count times; 0 on time-out.
  int wait_for(const std::string& text, int count = 1, int seconds = 10);
  void send(const std::string& keys);
  program_result finish(int seconds = 10);

 private:
  void pump(int milliseconds);
  int pid_, in_, out_, err_;
  bool out_open_ = true, err_open_ = true;
  program_result result_;
};

#endif  // TARVELD_PROGRAM_H
