#include "costs/price_list.h"

#include <algorithm>
#include <cstring>

#include "costs/cost_lines.h"
#include "costs/price_text.h"
#include "costs/windows_1252.h"
#include "tarveld/names.h"
#include "tarveld/utf8.h"

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The bytes of the file as the host reads them, as UTF-8 where the file is
// UTF-16 with a byte-order mark (what spreadsheets save as "Unicode text":
// the mark tells it from any other text, and its order). A failed read ends
// them, and says so.
class file_bytes {
 public:
  file_bytes(const host_services* host, int handle) : host_(host), handle_(handle) {}
  int peek() {
    if (start_ == end_ && !fill()) return -1;
    return data_[start_];
  }
  void next() { start_++; }
  bool failed() const { return failed_; }

 private:
  bool fill() {
    while (!ended_) {
      host_failure failure;
      long n = host_->read(host_, handle_, raw_ + kept_, sizeof raw_ - kept_, &failure);
      if (n <= 0) {
        ended_ = true;
        failed_ = n < 0;
        break;
      }
      std::size_t size = kept_ + static_cast<std::size_t>(n);
      kept_ = 0;
      if (!form_known_) {
        // Two bytes tell the form; a read may bring one.
        if (size < 2) {
          kept_ = size;
          continue;
        }
        form_known_ = true;
        if (raw_[0] == 0xFF && raw_[1] == 0xFE) utf16_ = little_endian;
        if (raw_[0] == 0xFE && raw_[1] == 0xFF) utf16_ = big_endian;
      }
      if (utf16_ == not_utf16) {
        data_ = raw_;
        start_ = 0;
        end_ = size;
        return true;
      }
      if (decode(size)) return true;
    }
    // What the file ends with: a byte alone before the end (a one-byte
    // file), or half a UTF-16 unit or pair, which is no character.
    if (failed_ || (kept_ == 0 && !high_)) return false;
    end_ = 0;
    if (utf16_ == not_utf16) {
      data_ = raw_;
      end_ = kept_;
    } else {
      data_ = utf8_;
      append(replacement_character);
    }
    kept_ = 0;
    high_ = 0;
    start_ = 0;
    return end_ > 0;
  }

  // The UTF-16 units of the size bytes of raw_ as UTF-8 in utf8_, an odd
  // byte kept for the next read; false where they made no byte yet.
  bool decode(std::size_t size) {
    data_ = utf8_;
    start_ = 0;
    end_ = 0;
    std::size_t i = 0;
    for (; i + 2 <= size; i += 2) {
      char32_t unit = utf16_ == little_endian ? raw_[i] | raw_[i + 1] << 8
                                              : raw_[i] << 8 | raw_[i + 1];
      if (high_ != 0) {
        char32_t high = high_;
        high_ = 0;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          append(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
          continue;
        }
        append(replacement_character);
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_ = unit;
      } else {
        append(unit >= 0xDC00 && unit <= 0xDFFF ? replacement_character : unit);
      }
    }
    if (i < size) {
      raw_[0] = raw_[i];
      kept_ = 1;
    }
    return end_ > 0;
  }

  void append(char32_t code_point) {
    std::string bytes;
    append_utf8(&bytes, code_point);
    std::memcpy(utf8_ + end_, bytes.data(), bytes.size());
    end_ += bytes.size();
  }

  enum form { not_utf16, little_endian, big_endian };
  const host_services* host_;
  int handle_;
  unsigned char raw_[16384];
  // A unit of two bytes makes at most three bytes of UTF-8, a pair of them
  // four, and an unpaired half before them three more.
  unsigned char utf8_[sizeof raw_ / 2 * 3 + 8];
  const unsigned char* data_ = raw_;
  std::size_t start_ = 0, end_ = 0;
  std::size_t kept_ = 0;  // bytes of raw_ from the last read, not yet handed on
  bool form_known_ = false;
  form utf16_ = not_utf16;
  char32_t high_ = 0;  // a high surrogate waiting for its low one
  bool ended_ = false, failed_ = false;
};

// The header's bytes, given again to the reader of records.
class text_bytes {
 public:
  explicit text_bytes(std::string_view text) : text_(text) {}
  int peek() const { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1; }
  void next() { at_++; }
  bool failed() const { return false; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

struct csv_field {
  std::string text;
  unsigned long line;  // where the field starts
};

enum class record_result { record, end, cut, too_long, open_quote };

// Where a record starts and how far the lines have come.
struct record_position {
  unsigned long line = 1;  // the line the next byte is on
  unsigned long problem_line = 0;
};

// Takes a line end (LF, CR LF or CR) whose first byte c is next in in.
template <class bytes>
void take_line_end(bytes& in, int c, record_position* at) {
  in.next();
  if (c == '\r' && in.peek() == '\n') in.next();
  at->line++;
}

// Reads one record, as RFC 4180 writes it and as spreadsheets stray from
// it: a quote within an unquoted field, or after a closing quote, is text.
// The fields are the first *count of fields, whose strings are kept from
// record to record so that their room is not made again for every row.
template <class bytes>
record_result read_record(bytes& in, char separator, std::vector<csv_field>* fields,
                          std::size_t* count, record_position* at) {
  *count = 0;
  if (in.peek() < 0) return in.failed() ? record_result::cut : record_result::end;
  auto next_field = [&]() -> std::string& {
    if (*count == fields->size()) fields->emplace_back();
    csv_field& field = (*fields)[(*count)++];
    field.text.clear();
    field.line = at->line;
    return field.text;
  };
  unsigned long start_line = at->line;
  std::size_t size = 0;
  std::string* text = &next_field();
  bool field_start = true;
  for (;;) {
    int c = in.peek();
    if (c < 0) return in.failed() ? record_result::cut : record_result::record;
    if (c != '\n' && c != '\r' && ++size > price_list_row_max) {
      at->problem_line = start_line;
      return record_result::too_long;
    }
    if (field_start && c == '"') {
      unsigned long quote_line = at->line;
      in.next();
      for (;;) {
        c = in.peek();
        if (c < 0) {
          if (in.failed()) return record_result::cut;
          at->problem_line = quote_line;
          return record_result::open_quote;
        }
        if (++size > price_list_row_max) {
          at->problem_line = start_line;
          return record_result::too_long;
        }
        in.next();
        if (c == '"') {
          if (in.peek() != '"') break;
          in.next();
        } else if (c == '\n' || (c == '\r' && in.peek() != '\n')) {
          at->line++;
        }
        text->push_back(static_cast<char>(c));
      }
      field_start = false;
      continue;
    }
    field_start = false;
    if (c == separator) {
      in.next();
      text = &next_field();
      field_start = true;
    } else if (c == '\n' || c == '\r') {
      take_line_end(in, c, at);
      return record_result::record;
    } else {
      text->push_back(static_cast<char>(c));
      in.next();
    }
  }
}

// The first record's bytes as they stand, quotes and all, without its line
// end; and how often each separator stands outside quotes in it.
struct raw_record {
  std::string text;
  int commas = 0, semicolons = 0, tabs = 0;
};

record_result read_raw_record(file_bytes& in, raw_record* raw, record_position* at) {
  *raw = raw_record();
  if (in.peek() < 0) return in.failed() ? record_result::cut : record_result::end;
  unsigned long start_line = at->line;
  bool quoted = false;
  for (;;) {
    int c = in.peek();
    if (c < 0) {
      if (in.failed()) return record_result::cut;
      if (quoted) {
        at->problem_line = start_line;
        return record_result::open_quote;
      }
      return record_result::record;
    }
    if (raw->text.size() >= price_list_row_max) {
      at->problem_line = start_line;
      return record_result::too_long;
    }
    if (!quoted && (c == '\n' || c == '\r')) {
      take_line_end(in, c, at);
      return record_result::record;
    }
    in.next();
    if (c == '"') quoted = !quoted;
    if (quoted && (c == '\n' || (c == '\r' && in.peek() != '\n'))) at->line++;
    if (!quoted) {
      raw->commas += c == ',';
      raw->semicolons += c == ';';
      raw->tabs += c == '\t';
    }
    raw->text.push_back(static_cast<char>(c));
  }
}

bool all_empty(const std::vector<csv_field>& fields) {
  return std::all_of(fields.begin(), fields.end(),
                     [](const csv_field& f) { return trimmed(f.text).empty(); });
}

// A header cell as its name is compared: blanks around dropped, a to z in
// lower case, blanks, '_' and '-' alike.
std::string column_key(std::string_view cell) {
  std::string key(trimmed(cell));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ' ' || c == '-') c = '_';
  }
  return key;
}

constexpr int no_column = -1;

// The first of names that the header has, the leftmost column of that name.
template <std::size_t count>
int column_named(const std::vector<std::string>& keys, const char* const (&names)[count]) {
  for (const char* name : names) {
    for (std::size_t i = 0; i < keys.size(); i++) {
      if (keys[i] == name) return static_cast<int>(i);
    }
  }
  return no_column;
}

constexpr const char* item_names[] = {"item", "name", "block", "object"};
constexpr const char* price_names[] = {"unit_cost", "unit_price", "price", "cost"};
constexpr const char* part_number_names[] = {"part_number", "part_no", "part", "sku", "article"};
constexpr const char* description_names[] = {"description"};
constexpr const char* unit_names[] = {"unit"};

struct columns_found {
  int item = no_column, price = no_column;
  int part_number = no_column, description = no_column, unit = no_column;
};

columns_found find_columns(const std::vector<csv_field>& header) {
  std::vector<std::string> keys;
  for (const csv_field& cell : header) keys.push_back(column_key(cell.text));
  columns_found found;
  found.item = column_named(keys, item_names);
  found.price = column_named(keys, price_names);
  found.part_number = column_named(keys, part_number_names);
  found.description = column_named(keys, description_names);
  found.unit = column_named(keys, unit_names);
  return found;
}

std::vector<csv_field> header_fields(const std::string& raw, char separator) {
  text_bytes in(raw);
  std::vector<csv_field> fields;
  std::size_t count = 0;
  record_position at;
  read_record(in, separator, &fields, &count, &at);
  fields.resize(count);
  return fields;
}

// A price that is read once the file's encoding is known: it holds bytes
// that Windows-1252 would read otherwise, or it cannot be read as it
// stands and is said, by the item's name as written.
struct pending_price {
  price_item* item;
  std::string name, price;
  unsigned long line;
};

// The decimal marks that a price column's cells show by themselves: a
// spreadsheet writes a whole column in one locale, so a cell such as
// "1,149.99" or "12,50" tells how its "1,149" is meant.
struct decimal_marks {
  bool point = false, comma = false;
  void add(char shown) {
    point = point || shown == '.';
    comma = comma || shown == ',';
  }
  // Whether it shows exactly one.
  bool known() const { return point != comma; }
  // The mark the column shows, the separator's where it shows none, and
  // none (a cell that may group reads two ways) where it shows both.
  char of_column(char separator) const {
    if (known()) return point ? '.' : ',';
    return point ? 0 : separator_decimal_mark(separator);
  }
};

std::string_view cell(const std::vector<csv_field>& fields, std::size_t count, int column) {
  if (column == no_column || static_cast<std::size_t>(column) >= count) return {};
  return trimmed(fields[static_cast<std::size_t>(column)].text);
}

bool has_high_byte(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

std::string refusal_at(const char* name, unsigned long line, const char* what) {
  return std::string(name) + ": line " + std::to_string(line) + ": " + what;
}

}  // namespace

bool is_price_list_name(std::string_view name) {
  return has_extension(name, ".csv");
}

bool price_list::find(std::string_view name, double* unit_cost) const {
  const price_item* found = item(name);
  if (found == nullptr || !found->priced) return false;
  *unit_cost = found->unit_cost;
  return true;
}

bool price_list::details(std::string_view name, item_details* found) const {
  const price_item* entry = item(name);
  if (entry == nullptr) return false;
  *found = {entry->part_number, entry->description, entry->unit};
  return true;
}

const price_item* price_list::item(std::string_view name) const {
  auto entry = items_.find(folded_name(name));
  return entry == items_.end() ? nullptr : &entry->second;
}

price_item* price_list::add(std::string_view name) {
  auto placed = items_.try_emplace(folded_name(name));
  return placed.second ? &placed.first->second : nullptr;
}

void price_list::read_as_windows_1252() {
  std::unordered_map<std::string, price_item> taken;
  taken.reserve(items_.size());
  // a to z fold the same in both codes: the folded key converts as the name does.
  for (auto& [key, item] : items_) {
    item.part_number = from_windows_1252(item.part_number);
    item.description = from_windows_1252(item.description);
    item.unit = from_windows_1252(item.unit);
    taken.emplace(from_windows_1252(key), std::move(item));
  }
  items_.swap(taken);
}

price_list_reading load_price_list(operator_console* console, price_list* list,
                                   const char* name) {
  price_list_reading reading;
  cost_stream stream;
  if (!open_cost_file(console, name, &stream)) {
    reading.outcome = price_list_outcome::not_opened;
    return reading;
  }
  const host_services* host = console->host;
  file_bytes in(host, stream.handle);
  auto refuse = [&](std::string why) {
    // A refused file prices nothing: the rows read before the refusal go.
    *list = price_list();
    host->close(host, stream.handle);
    reading.outcome = price_list_outcome::refused;
    reading.refusal = std::move(why);
    return reading;
  };
  record_position at;

  // The header: the first record that holds anything.
  raw_record raw;
  std::vector<csv_field> header;
  for (bool first = true;; first = false) {
    record_result r = read_raw_record(in, &raw, &at);
    if (r == record_result::too_long) {
      return refuse(refusal_at(name, at.problem_line, "a row longer than 65536 bytes"));
    }
    if (r == record_result::open_quote) {
      return refuse(refusal_at(name, at.problem_line, "a quoted field that never ends"));
    }
    if (r != record_result::record) {
      // Read failures before a header leave nothing to price by: no header.
      return refuse(std::string(name) + ": no header row");
    }
    if (first && raw.text.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.text.erase(0, 3);
    char separator = raw.tabs > raw.semicolons && raw.tabs > raw.commas ? '\t'
                     : raw.semicolons > raw.commas                       ? ';'
                                                                         : ',';
    header = header_fields(raw.text, separator);
    if (all_empty(header)) continue;
    break;
  }
  // The separator the header names an item and a price by, the most
  // frequent first.
  std::pair<int, char> candidates[] = {
      {raw.commas, ','}, {raw.semicolons, ';'}, {raw.tabs, '\t'}};
  std::stable_sort(std::begin(candidates), std::end(candidates),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  char separator = candidates[0].second;
  columns_found columns = find_columns(header_fields(raw.text, separator));
  for (const auto& candidate : candidates) {
    columns_found tried = find_columns(header_fields(raw.text, candidate.second));
    if (tried.item != no_column && tried.price != no_column) {
      separator = candidate.second;
      columns = tried;
      break;
    }
  }
  header = header_fields(raw.text, separator);
  if (columns.item == no_column || columns.price == no_column) {
    bool header_utf8 = is_utf8_text(raw.text);
    std::string found;
    for (const csv_field& cell : header) {
      if (!found.empty()) found += ", ";
      std::string_view text = trimmed(cell.text);
      // Its control bytes are not quoted as they are.
      found += without_controls(header_utf8 ? std::string(text) : from_windows_1252(text));
    }
    return refuse(std::string(name) + ": no " +
                  (columns.item == no_column ? "item" : "price") + " column (found: " + found +
                  ")");
  }
  bool utf8 = is_utf8_text(raw.text);

  // The rows: the first of each item counts.
  list->set_columns({columns.part_number != no_column, columns.description != no_column,
                     columns.unit != no_column});
  std::vector<pending_price> pending;
  decimal_marks marks;
  std::vector<csv_field> fields;
  std::size_t count = 0;
  for (;;) {
    record_result r = read_record(in, separator, &fields, &count, &at);
    if (r == record_result::end) break;
    if (r == record_result::cut) {
      reading.read_failed = true;
      break;
    }
    if (r == record_result::too_long) {
      return refuse(refusal_at(name, at.problem_line, "a row longer than 65536 bytes"));
    }
    if (r == record_result::open_quote) {
      return refuse(refusal_at(name, at.problem_line, "a quoted field that never ends"));
    }
    for (std::size_t f = 0; utf8 && f < count; f++) utf8 = is_utf8_text(fields[f].text);
    std::string_view item_name = cell(fields, count, columns.item);
    if (item_name.empty()) continue;
    price_item* item = list->add(item_name);
    if (item == nullptr) continue;
    item->part_number = cell(fields, count, columns.part_number);
    item->description = cell(fields, count, columns.description);
    item->unit = cell(fields, count, columns.unit);
    std::string_view price = cell(fields, count, columns.price);
    // A cell that reads one way whatever the column's decimal mark is read
    // now; the others (and those whose text waits for the file's encoding)
    // once every cell has shown its mark.
    char shown = 0;
    price_reading read = read_price_cell(price, 0, false, &shown);
    if ((read.kind != price_text_kind::price && read.kind != price_text_kind::empty) ||
        has_high_byte(price)) {
      unsigned long line = static_cast<std::size_t>(columns.price) < count
                               ? fields[static_cast<std::size_t>(columns.price)].line
                               : fields[count - 1].line;
      pending.push_back({item, std::string(item_name), std::string(price), line});
    } else {
      marks.add(shown);
      item->priced = read.kind == price_text_kind::price;
      item->unit_cost = read.value;
    }
  }
  host->close(host, stream.handle);
  // A read that failed mid-row leaves that row out: the line before it is
  // the last whole one.
  reading.lines_read = at.line - 1;

  reading.windows_1252 = !utf8;
  auto text = [utf8](const std::string& bytes) {
    return utf8 ? bytes : from_windows_1252(bytes);
  };
  for (const pending_price& p : pending) {
    char shown = 0;
    read_price_cell(text(p.price), 0, false, &shown);
    marks.add(shown);
  }
  char decimal_mark = marks.of_column(separator);
  for (const pending_price& p : pending) {
    std::string price = text(p.price);
    price_reading read = read_price_cell(price, decimal_mark, marks.known());
    p.item->priced = read.kind == price_text_kind::price;
    p.item->unit_cost = read.value;
    const char* why = read.kind == price_text_kind::unreadable ? "cannot be read without guessing"
                      : read.kind == price_text_kind::too_large ? "is too large a number"
                                                                 : nullptr;
    if (why == nullptr) continue;
    reading.warnings.push_back(std::string(name) + ": line " + std::to_string(p.line) +
                               ", column " + std::to_string(columns.price + 1) + ": the price '" +
                               price + "' of '" + text(p.name) + "' " + why + "; not priced");
  }
  if (!utf8) list->read_as_windows_1252();
  return reading;
}
