// The operator's question and the failure reports that lead to it.
#ifndef TARVELD_PROMPT_H
#define TARVELD_PROMPT_H

#include <cstdio>

#include "failure/critical.h"
#include "platform/host.h"

// Where the questions are asked and answered: the host's keyboard and
// terminal, and standard output, which carries every question as well.
struct operator_console {
  const host_services* host = nullptr;
  std::FILE* out = nullptr;
  // The code of an extended key whose zero byte was taken as a key of its
  // own; -1 when none waits.
  int pending_key = -1;
  // The questions go to the host's console alone (the terminal, or standard
  // error without one): standard output carries data that must hold nothing
  // else.
  bool console_only = false;
};

// Writes text and question on standard output, each as a line, framed by a
// "\n\r\n\r" line before and a "\n\r" line after, and waits for Y, N, Enter or
// Esc (letters in either case); any other key writes the question again.
// Returns true for Y, false for the others. When no key can come any more (end of
// input, a read error) the answer is N, so the program never waits or asks
// without end.
bool ask_operator(operator_console* console, const char* text, const char* question);

// Builds the text of the device failure in record for code ("drive not ready
// reading, driveA") and asks the question; returns true for another try.
bool describe_critical_error(operator_console* console, const critical_error_state_t& record,
                             int code);

// The question every failure asks.
extern const char retry_question[];

// Shows "NAME: reason" for the failure and asks the question. The reason
// comes from the error code; a device failure, which leaves no code, is
// described from a critical-error record captured from it for this report
// alone; a failure that left neither by a general text, so that a retry loop
// always hears the operator. Returns true when the operator asks for another
// try.
bool report_io_failure(operator_console* console, const char* name, const host_failure& failure);

#endif  // TARVELD_PROMPT_H
