// The operator's question and the failure reports that lead to it.
#ifndef TARVELD_PROMPT_H
#define TARVELD_PROMPT_H

// Writes text and question on standard output, each as a line, framed by a
// "\n\r\n\r" line before and a "\n\r" line after, and waits for Y, N, Enter or
// Esc (letters in either case); any other key writes the question again.
// Leaves 1 in *answer for Y, 0 for the others. When no key can come any more
// (end of input, a read error) the answer is N, so the program never waits
// or asks without end.
void ask_operator(const char* text, const char* question, unsigned char* answer);

// The question every failure asks.
extern const char* const retry_question;

// Shows "NAME: reason" for the latest failure and asks the question, with
// retry_flag as the answer. The reason comes from the error code; a failure
// that left no code is described from the critical-error record, or by a
// general text when none is pending, so that a retry loop always hears the
// operator.
void report_io_failure(const char* name);

#endif  // TARVELD_PROMPT_H
