#include "failure/prompt.h"

#include <cstdio>
#include <string>

#include "failure/critical.h"
#include "platform/host.h"
#include "tarveld/tables.h"

const char* const retry_question = "try again [Y/N]?";

namespace {

// The four keys that end the question: Y, N, Enter and Esc.
const char answer_keys[] = "YN\r\x1b";

void prompt_line(const char* text) {
  std::fputs(text, out_stream);
  std::fputc('\n', out_stream);
  host->echo_prompt(text);
  host->echo_prompt("\n");
}

int ends_question(int key) {
  for (const char* k = answer_keys; *k != '\0'; k++) {
    if (key == static_cast<unsigned char>(*k)) return 1;
  }
  return 0;
}

}  // namespace

void ask_operator(const char* text, const char* question, unsigned char* answer) {
  prompt_line("\n\r\n\r");
  prompt_line(text);
  for (;;) {
    prompt_line(question);
    // The question must be on the screen, or in the file, before the wait.
    std::fflush(out_stream);
    int key = host->read_key();
    if (key < 0) key = 'N';
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    *answer = key == 'Y' ? 1 : 0;
    if (ends_question(key)) break;
  }
  prompt_line("\n\r");
}

void report_io_failure(const char* name) {
  const char* reason;
  if (io_error_code != 0) {
    reason = error_reason(io_error_code);
  } else if (take_critical_pending()) {
    describe_critical_error(critical_error_state.crit_code, &retry_flag);
    return;
  } else {
    reason = general_failure_reason;
  }
  // Held whole: a name from the command line can be of any length.
  std::string text(name);
  text += ": ";
  text += reason;
  ask_operator(text.c_str(), retry_question, &retry_flag);
}
