// The account of a bill: what it does not price or could not read, as texts
// that each name their file. The run says them on standard error after the
// bill, each after "tarveld: ", and the JSON holds them as "warnings"; with
// -S any of them makes the exit status 7.
#ifndef TARVELD_ACCOUNT_H
#define TARVELD_ACCOUNT_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "costs/cost_text.h"
#include "report/bill.h"

// "PLAN.DWG: no object is placed in the drawing", for a drawing whose count
// listed nothing.
std::string nothing_placed_text(std::string_view drawing_name);

// "PLAN.DWG: a total is too large a number; the bill shows the largest
// number in its place", for a bill whose total_held is set.
std::string held_total_text(std::string_view drawing_name);

// For a bill with lines that no cost entry prices, a line that says how
// many ("PLAN.DWG: 2 objects have no cost entry in tarveld.dat"), then one
// line for each, in the bill's order ("PLAN.DWG: no cost entry: 'RUG',
// quantity 6"). Nothing for a bill whose lines are all priced.
void add_unpriced_lines(const bill& b, std::string_view drawing_name,
                        std::string_view cost_file_name, std::vector<std::string>* account);

// Takes each text of what add_unpriced_lines adds, in its order, without
// keeping them; stops at the first text that say refuses (returns false).
// Returns whether every text was taken.
using account_sink = std::function<bool(std::string_view text)>;
bool each_unpriced_line(const bill& b, std::string_view drawing_name,
                        std::string_view cost_file_name, const account_sink& say);

// Takes each text of the bill's account in its order: b.warnings, with the
// lines of each_unpriced_line standing before b.warnings[b.unpriced.at]
// where b.unpriced.said. Stops at the first text say refuses; returns
// whether every text was taken.
bool each_account_text(const bill& b, const account_sink& say);

// Whether the bill's account holds any text.
bool account_says_anything(const bill& b);

// One line for each note of the cost file, in its order: "tarveld.dat: line
// 4: cost text '$189.00' read as 0", or for a last name without its cost
// line "tarveld.dat: line 9: no cost line after 'LAST'; read as 0".
void add_cost_notes(const std::vector<cost_note>& notes, std::string_view cost_file_name,
                    std::vector<std::string>* account);

// A name or a cost text as the account quotes it: in single quotes, UTF-8
// as it stands or, where it is not UTF-8, read through code page 437 as
// legacy names are.
std::string account_quoted(std::string_view text);

// A text of the account as standard error says it: "tarveld: ", the text
// with each control character (C0 and DEL) as U+FFFD, so that no name can
// start a line of its own or steer the terminal, and a line feed.
std::string account_line(std::string_view text);
// The same, added to the end of *out.
void append_account_line(std::string* out, std::string_view text);

#endif  // TARVELD_ACCOUNT_H
