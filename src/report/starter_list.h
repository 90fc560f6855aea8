// The starter price list that -O writes in a data format: every object name
// of the drawing, for a spreadsheet to fill in.
#ifndef TARVELD_STARTER_LIST_H
#define TARVELD_STARTER_LIST_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/counted.h"

struct starter_list {
  std::string_view title;
  name_encoding encoding = name_encoding::dos_code_page;
  // In the order -O writes them, each once, none empty.
  const std::vector<std::string>* names = nullptr;
};

// Writes the header "item,unit_cost" and a row "NAME," for each name, as the
// CSV bill writes its rows (CR LF, quoted where RFC 4180 needs it, UTF-8).
// Returns false once a write has been refused.
bool write_csv_starter(std::FILE* out, const starter_list& list);

// Writes {"drawing": TITLE, "items": [{"item": NAME}, ...]} and a line feed,
// laid out as the JSON bill is. Returns false when the write was refused.
bool write_json_starter(std::FILE* out, const starter_list& list);

#endif  // TARVELD_STARTER_LIST_H
