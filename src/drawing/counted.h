// What a drawing format's count hands on, whatever the format: the counted
// drawing, which the shared tail prices and writes.
#ifndef TARVELD_COUNTED_H
#define TARVELD_COUNTED_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drawing/placements.h"
#include "platform/memory.h"

// How the drawing's names and title are spelled: bytes of the DOS code page
// (legacy drawings) or UTF-8 (DXF drawings, decoded when they were read).
enum class name_encoding { dos_code_page, utf8 };

// An object that attribute values split: the block's own name, and the
// value of each tag asked for (none where absent).
struct item_split {
  std::string block;
  std::vector<std::optional<std::string>> values;
};

// An object that no attribute values split.
constexpr std::uint32_t no_split = 0xFFFFFFFF;

struct counted_object {
  std::string name;        // as the drawing spells it; never empty
  std::uint64_t quantity;  // never 0
  // Split by attribute values: name is the item text, and this the index of
  // its block and values in counted_drawing::splits.
  std::uint32_t split = no_split;
};

struct counted_drawing {
  std::string title;
  name_encoding encoding = name_encoding::dos_code_page;
  // Every object that has a name and a quantity, in the order of the list.
  large_vector<counted_object> objects;
  // The blocks and values of the objects that attribute values split.
  std::vector<item_split> splits;
  // False when a read was given up or the drawing cannot be known to be
  // whole: the counts may be short.
  bool complete = true;
  // The account of what the count could not read or take as it stands, each
  // a text that names the file, without the "tarveld: " that stands before
  // it on standard error. Said after the bill.
  std::vector<std::string> warnings;
  // A format that keeps its nesting (DXF) fills these instead of objects:
  // the names of its objects by index, and what is placed where; the tail
  // lists the objects from them by the run's rules, once prices are known.
  bool nested = false;
  std::vector<std::string> object_names;
  drawing_placements placements;
  // The attribute tags whose values split the objects, as the run named them.
  std::vector<std::string> tags;
};

#endif  // TARVELD_COUNTED_H
