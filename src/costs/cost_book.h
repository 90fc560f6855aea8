// The cost file of one run: opened once, before the drawing, and read in one
// pass by the rules that the drawing's names are compared by. A drawing that
// turns out to need whole-line names only once its content is read (a DXF
// drawing not named .dxf) goes on from what the legacy reading took: the
// bytes it read are kept, and the file, when that reading stopped before its
// end, stays open to be read on.
#ifndef TARVELD_COST_BOOK_H
#define TARVELD_COST_BOOK_H

#include <string>
#include <vector>

#include "costs/cost_table.h"
#include "costs/cost_text.h"
#include "costs/named_costs.h"
#include "costs/cost_rules.h"
#include "costs/price_list.h"
#include "failure/prompt.h"

struct cost_book {
  cost_book() = default;
  cost_book(const cost_book&) = delete;
  cost_book& operator=(const cost_book&) = delete;

  cost_table_t legacy = {};
  legacy_costs legacy_lookup{legacy};
  named_costs named;
  // A cost file named .csv: a price list, whatever the drawing's rules.
  price_list prices;
  bool prices_read = false;
  bool legacy_read = false;
  bool named_read = false;
  // While the whole-line rules may still be asked for after a legacy
  // reading: the host and the open handle (-1 once the data had ended), and
  // every byte the legacy reading took.
  const host_services* host = nullptr;
  std::string name;  // the file's, for what is said of it
  int handle = -1;
  std::string kept;
  // The account of the cost file: what its reading could not take as it
  // stands, each text naming the file.
  std::vector<std::string> warnings;
  // A read error has ended a reading of the file, and the account says so.
  bool read_error_said = false;
  // The whole-line rules refused the file (a line longer than
  // cost_whole_line_max), and standard error said so: no bill is priced.
  bool refused = false;
  // The entries whose cost is not written plainly, as the rules last read
  // found them; and whether those rules read the file as Windows-1252 (said
  // on standard error as it is found).
  std::vector<cost_note> notes;
  bool windows_1252 = false;
};

// Opens the named file and reads it by the rules given, or as a price list
// when is_price_list_name says it is one. Returns false when it cannot be
// opened, after showing the failure and asking the question (the run then
// ends whatever the answer), or when it is refused as a price list or by
// the whole-line rules (a line longer than cost_whole_line_max), after
// saying why on standard error.
bool open_cost_book(operator_console* console, cost_book* book, const char* name,
                    cost_rules rules);

// The entries by the rules given: for whole lines after a legacy reading, the
// kept bytes are read again and the file read on, never opened again. A
// price list serves every rule. When that reading refuses the file, book
// ->refused is set and standard error has said why.
const cost_lookup& cost_book_rules(cost_book* book, cost_rules rules);

// Releases what the book still holds open; the entries stay.
void close_cost_book(cost_book* book);

#endif  // TARVELD_COST_BOOK_H
