// Whether a cost line says its price plainly, so that the bill can say which
// prices it had to guess at.
//
// The cost line is read as it always was (cost_value: the number that begins
// the line, 0 when none does). Its text is plain when it is that number and
// nothing else, or the number, a blank or tab, and a comment ("12.50 each").
// It is not plain when the line begins with no number ("$189.00", "n/a",
// "EUR 12.80"), when something clings to the number ("1,149.99" and "329,50"
// read as 1 and 329, "12.80EUR", "12.80€", "10k"), when the comment goes on
// with digits, as a blank thousands separator leaves it ("1 149.99" reads as
// 1), when the comment is a currency sign or an ISO 4217 code in capitals
// ("12.80 EUR", "12.80 €"), or when the number lies beyond a double's range
// (1E400, 1E-400).
#ifndef TARVELD_COST_TEXT_H
#define TARVELD_COST_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

// A cost entry whose cost was not written plainly.
struct cost_note {
  unsigned long line;  // the cost file's line: of the cost text, or of the name without one
  std::string text;    // the cost text as the file holds it (bytes); the name when missing
  double value;        // what the entry was read as
  bool missing;        // the name line was the last one: no cost line followed
};

// True when the cost line (NUL-terminated, its leading blanks skipped, as
// read_cost_line gives it) is plain by the rules above; out_of_range is what
// cost_value said of it.
bool plain_cost_text(const char* line, bool out_of_range);

// Adds to *notes the note of an entry whose cost line (read at line) is not
// plain. Returns the cost, as cost_value reads it.
double read_noted_cost(const char* text, unsigned long line, std::vector<cost_note>* notes);

// Adds to *notes the note of the last entry of a file, a name (read at line)
// with no cost line after it: it is read as 0. Returns 0.
double note_missing_cost(const char* name, unsigned long line, std::vector<cost_note>* notes);

#endif  // TARVELD_COST_TEXT_H
