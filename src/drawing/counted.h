// What a drawing format's count hands on, whatever the format: the counted
// drawing, which the shared tail prices and writes.
#ifndef TARVELD_COUNTED_H
#define TARVELD_COUNTED_H

#include <cstdint>
#include <string>
#include <vector>

// How the drawing's names and title are spelled: bytes of the DOS code page
// (legacy drawings) or UTF-8 (DXF drawings, decoded when they were read).
enum class name_encoding { dos_code_page, utf8 };

struct counted_object {
  std::string name;        // as the drawing spells it; never empty
  std::uint64_t quantity;  // never 0
};

struct counted_drawing {
  std::string title;
  name_encoding encoding = name_encoding::dos_code_page;
  // Every object that has a name and a quantity, in the order of the list.
  std::vector<counted_object> objects;
  // False when a read was given up or the drawing cannot be known to be
  // whole: the counts may be short.
  bool complete = true;
  // The account of what the count could not read or take as it stands, each
  // a text that names the file, without the "tarveld: " that stands before
  // it on standard error. Said after the bill.
  std::vector<std::string> warnings;
};

#endif  // TARVELD_COUNTED_H
