#include "costs/cost_book.h"

#include <string_view>
#include <utility>

#include "tarveld/names.h"

namespace {

// A read error ends the reading as the end of the file would, by the legacy
// rules; the account says where, once.
void note_read_error(cost_book* book, const cost_stream& stream) {
  if (!stream.read_failed || book->read_error_said) return;
  book->read_error_said = true;
  unsigned long lines = stream.line - 1;
  book->warnings.push_back(book->name + ": reading ended at a read error " +
                           (lines == 0 ? std::string("before its first line")
                                       : "after line " + std::to_string(lines)) +
                           "; the entries after it are not in the bill");
}

// The whole-line rules: the entries, their notes, and one line on standard
// error when the file was not UTF-8.
void read_whole_lines(cost_book* book, cost_stream* stream) {
  named_cost_reading reading;
  read_named_entries(stream, &book->named, &reading);
  book->notes = std::move(reading.notes);
  book->windows_1252 = reading.windows_1252;
  note_read_error(book, *stream);
  if (reading.too_long_line != 0) {
    book->refused = true;
    std::string refusal = "tarveld: " + book->name + ": line " +
                          std::to_string(reading.too_long_line) + " is longer than " +
                          std::to_string(cost_whole_line_max) + " bytes; not read as a cost file\n";
    book->host->write_error(book->host, refusal.c_str());
  }
  if (reading.windows_1252) {
    std::string note = "tarveld: " + book->name + ": not valid UTF-8; read as Windows-1252\n";
    book->host->write_error(book->host, note.c_str());
  }
  book->named_read = true;
}

bool open_price_list(operator_console* console, cost_book* book, const char* name) {
  price_list_reading reading = load_price_list(console, &book->prices, name);
  const host_services* host = console->host;
  switch (reading.outcome) {
    case price_list_outcome::not_opened:
      return false;
    case price_list_outcome::refused:
      host->write_error(host, (reading.refusal + "\n").c_str());
      return false;
    case price_list_outcome::loaded:
      break;
  }
  if (reading.windows_1252) {
    std::string note = std::string("tarveld: ") + name +
                       ": not valid UTF-8; read as Windows-1252\n";
    host->write_error(host, note.c_str());
  }
  book->warnings.insert(book->warnings.end(), reading.warnings.begin(), reading.warnings.end());
  if (reading.read_failed) {
    book->warnings.push_back(std::string(name) + ": reading ended at a read error after line " +
                             std::to_string(reading.lines_read) +
                             "; the rows after it are not in the price list");
  }
  book->prices_read = true;
  return true;
}

// A name that spreadsheets save their workbooks under, in any case.
bool is_workbook_name(std::string_view name) {
  for (std::string_view extension : {".xlsx", ".xlsm", ".xlsb", ".xls", ".ods", ".numbers"}) {
    if (has_extension(name, extension)) return true;
  }
  return false;
}

// Whether the file starts as a workbook does: a zip archive (Office Open
// XML, OpenDocument, Numbers) or a compound file (the older .xls). Read as
// cost lines it would price nothing, with a note for every line of noise.
bool starts_as_workbook(cost_stream* stream) {
  static const unsigned char zip[] = {'P', 'K', 3, 4};
  static const unsigned char compound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  return next_bytes_are(stream, zip, sizeof zip) ||
         next_bytes_are(stream, compound, sizeof compound);
}

}  // namespace

bool open_cost_book(operator_console* console, cost_book* book, const char* name,
                    cost_rules rules) {
  if (is_price_list_name(name)) return open_price_list(console, book, name);
  cost_stream stream;
  if (!open_cost_file(console, name, &stream)) return false;
  book->host = console->host;
  book->name = name;
  // Every byte read goes into what the other rules may read again.
  if (rules != cost_rules::whole_line) stream.kept = &book->kept;
  if (is_workbook_name(name) && starts_as_workbook(&stream)) {
    console->host->close(console->host, stream.handle);
    std::string refusal =
        std::string(name) + ": a spreadsheet workbook; save it as CSV to price from it\n";
    console->host->write_error(console->host, refusal.c_str());
    return false;
  }
  if (rules == cost_rules::whole_line) {
    read_whole_lines(book, &stream);
    console->host->close(console->host, stream.handle);
    return !book->refused;
  }
  read_cost_entries(&stream, &book->legacy, &book->notes);
  note_read_error(book, stream);
  book->legacy_read = true;
  if (stream.ended) {
    console->host->close(console->host, stream.handle);
  } else {
    book->handle = stream.handle;
  }
  return true;
}

const cost_lookup& cost_book_rules(cost_book* book, cost_rules rules) {
  if (book->prices_read) return book->prices;
  if (rules == cost_rules::eight_characters) return book->legacy_lookup;
  if (!book->named_read && book->legacy_read) {
    cost_stream stream;
    cost_stream_replay(&stream, book->host, book->handle, &book->kept, book->handle >= 0);
    read_whole_lines(book, &stream);
    close_cost_book(book);
    book->kept = std::string();
  }
  book->named_read = true;
  return book->named;
}

void close_cost_book(cost_book* book) {
  if (book->handle >= 0) book->host->close(book->host, book->handle);
  book->handle = -1;
}
