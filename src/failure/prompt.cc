#include "failure/prompt.h"

#include <string>

#include "tarveld/names.h"

const char retry_question[] = "try again [Y/N]?";

namespace {

// The four keys that end the question: Y, N, Enter and Esc.
const char answer_keys[] = "YN\r\x1b";

void prompt_line(operator_console* console, const char* text) {
  if (console->console_only) {
    console->host->write_console(console->host, text);
    console->host->write_console(console->host, "\n");
    return;
  }
  std::fputs(text, console->out);
  std::fputc('\n', console->out);
  console->host->echo_prompt(console->host, text);
  console->host->echo_prompt(console->host, "\n");
}

bool ends_question(int key) {
  for (const char* k = answer_keys; *k != '\0'; k++) {
    if (key == static_cast<unsigned char>(*k)) return true;
  }
  return false;
}

// An extended key is two keys, as DOS gave it: a zero byte, then its code.
int next_key(operator_console* console) {
  if (console->pending_key >= 0) {
    int code = console->pending_key;
    console->pending_key = -1;
    return code;
  }
  int key = console->host->read_key(console->host);
  if (key >= 0 && (key & extended_key) != 0) {
    console->pending_key = key & 0xFF;
    return 0;
  }
  return key;
}

}  // namespace

bool ask_operator(operator_console* console, const char* text, const char* question) {
  bool answer = false;
  prompt_line(console, "\n\r\n\r");
  prompt_line(console, text);
  for (;;) {
    prompt_line(console, question);
    // The question must be on the screen, or in the file, before the wait.
    if (!console->console_only) std::fflush(console->out);
    int key = next_key(console);
    if (key < 0) key = 'N';
    key = fold_name_char(static_cast<unsigned char>(key));
    answer = key == 'Y';
    if (ends_question(key)) break;
  }
  prompt_line(console, "\n\r");
  return answer;
}

bool describe_critical_error(operator_console* console, const critical_error_state_t& record,
                             int code) {
  char area[critical_text_size];
  critical_error_text(record, code, area);
  return ask_operator(console, area, retry_question);
}

bool report_io_failure(operator_console* console, const char* name, const host_failure& failure) {
  // The record lives as long as the report: a device failure is captured
  // from the failure that carries it and described at once, and nothing is
  // left pending for a later failure to take.
  critical_error_state_t record = {};
  if (failure.device) capture_critical_error(&record, failure.ah, failure.al, failure.di_low);
  const char* reason;
  if (failure.code != 0) {
    reason = console->host->error_reason(console->host, failure.code);
  } else if (take_critical_pending(&record)) {
    return describe_critical_error(console, record, record.crit_code);
  } else {
    reason = general_failure_reason;
  }
  // Held whole: a name from the command line can be of any length.
  std::string text(name);
  text += ": ";
  text += reason;
  return ask_operator(console, text.c_str(), retry_question);
}
