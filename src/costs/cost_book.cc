#include "costs/cost_book.h"

bool open_cost_book(operator_console* console, cost_book* book, const char* name,
                    cost_rules rules) {
  cost_stream stream;
  if (!open_cost_file(console, name, &stream)) return false;
  book->host = console->host;
  if (rules == cost_rules::whole_line) {
    read_named_entries(&stream, &book->named);
    book->named_read = true;
    console->host->close(stream.handle);
    return true;
  }
  stream.kept = &book->kept;
  read_cost_entries(&stream, &book->legacy);
  book->legacy_read = true;
  if (stream.ended) {
    console->host->close(stream.handle);
  } else {
    book->handle = stream.handle;
  }
  return true;
}

const cost_lookup& cost_book_rules(cost_book* book, cost_rules rules) {
  if (rules == cost_rules::eight_characters) return book->legacy_lookup;
  if (!book->named_read && book->legacy_read) {
    cost_stream stream;
    cost_stream_replay(&stream, book->host, book->handle, &book->kept, book->handle >= 0);
    read_named_entries(&stream, &book->named);
    close_cost_book(book);
    book->kept = std::string();
  }
  book->named_read = true;
  return book->named;
}

void close_cost_book(cost_book* book) {
  if (book->handle >= 0) book->host->close(book->handle);
  book->handle = -1;
}
