// The priced bill of materials as every output format writes it: the counted
// objects of one drawing, each looked up in the cost file.
#ifndef TARVELD_BILL_H
#define TARVELD_BILL_H

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The lines of a bill made one at a time as they are written, for a bill
// too long to hold each line whole.
class line_maker {
 public:
  virtual ~line_maker() = default;
  // How many lines the bill has.
  virtual std::size_t size() const = 0;
  // Line i, which views what the maker views.
  virtual bill_line line(std::size_t i) const = 0;
};

struct bill {
  std::string_view title;
  name_encoding encoding = name_encoding::dos_code_page;
  // Every object that has a name and a quantity, priced or not, in the order
  // of the text list: held in lines, or, where made is given, made by it
  // (lines is then empty). Writers take them through lines_of.
  std::vector<bill_line> lines;
  std::shared_ptr<const line_maker> made;
  // The sum the text list prints: the non-zero line totals, added in list
  // order and held within a double's range; 0 when the list prints none.
  double grand_total = 0.0;
  // A line total or the grand total went beyond a double's range and is
  // held at the largest: the account says so.
  bool total_held = false;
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

// How many lines the bill has, held or made.
inline std::size_t line_count(const bill& b) {
  return b.made != nullptr ? b.made->size() : b.lines.size();
}

// Line i of the bill, held or made.
inline bill_line line_at(const bill& b, std::size_t i) {
  return b.made != nullptr ? b.made->line(i) : b.lines[i];
}

// The bill's lines in order, held or made: for (const bill_line& line :
// lines_of(b)); each made line lives for its turn of the loop.
class bill_lines {
 public:
  class iterator {
   public:
    iterator(const bill* b, std::size_t i) : b_(b), i_(i) {}
    bill_line operator*() const { return line_at(*b_, i_); }
    iterator& operator++() {
      i_++;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }

   private:
    const bill* b_;
    std::size_t i_;
  };
  explicit bill_lines(const bill& b) : b_(&b) {}
  iterator begin() const { return {b_, 0}; }
  iterator end() const { return {b_, line_count(*b_)}; }

 private:
  const bill* b_;
};
inline bill_lines lines_of(const bill& b) {
  return bill_lines(b);
}

#endif  // TARVELD_BILL_H
