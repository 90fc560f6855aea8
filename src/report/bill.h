// The priced bill of materials as every output format writes it: the counted
// objects of one drawing, each looked up in the cost file.
#ifndef TARVELD_BILL_H
#define TARVELD_BILL_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "costs/cost_lookup.h"
#include "drawing/counted.h"

struct bill_line {
  std::string_view name;   // as the drawing spells it; never empty
  std::uint64_t quantity;  // never 0
  bool priced;             // a cost entry has the name
  double unit_cost;        // when priced: the first matching entry's cost
  double line_total;       // when priced: quantity x unit cost, held within a double's range
  // With attribute tags: the block's own name and the value of each tag
  // (none where absent); name is then the item text.
  std::string_view block = {};
  const std::vector<std::optional<std::string>>* values = nullptr;
  // What the price list says of the item beside its price: empty where it
  // says nothing.
  item_details details;
};

struct bill {
  std::string_view title;
  name_encoding encoding = name_encoding::dos_code_page;
  // Every object that has a name and a quantity, priced or not, in the order
  // of the text list.
  std::vector<bill_line> lines;
  // The sum the text list prints: the non-zero line totals, added in list
  // order and held within a double's range; 0 when the list prints none.
  double grand_total = 0.0;
  // False when the operator gave up a read: the counts may be short.
  bool complete = true;
  // The account (report/account.h): what the bill does not price or could
  // not read, each text naming its file, without the "tarveld: " of
  // standard error.
  std::vector<std::string> warnings;
  // Where the account's lines about unpriced objects stand among warnings,
  // made from the lines whenever the account is said rather than kept, one
  // text for each (report/account.h): none when unpriced.said is false.
  struct unpriced_place {
    bool said = false;
    std::size_t at = 0;  // before warnings[at]
    std::string_view drawing, cost_file;
  } unpriced;
  // The attribute tags whose values split the objects (-A); none: empty.
  std::vector<std::string> tags;
  // The columns beside the price that the price list has.
  detail_columns columns;
};

#endif  // TARVELD_BILL_H
