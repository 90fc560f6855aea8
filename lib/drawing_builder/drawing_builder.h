// Writes drawing files from record values, for the tests, the example and
// the benchmark. Each put_ appends one record, little-endian, at the size the
// reader expects; nothing checks that the counts agree with what follows, so
// damaged drawings are as easy to write as sound ones.
#ifndef TARVELD_DRAWING_BUILDER_H
#define TARVELD_DRAWING_BUILDER_H

#include <string>
#include <vector>

// title and name take up to 9 bytes as given; shorter ones are padded with
// zero bytes (so a 9-byte one has no terminator).
void put_header(std::string& out, const std::string& title, int group_count, int definition_count);
void put_group(std::string& out, int placement_count);
void put_placement(std::string& out, unsigned slot);
void put_definition(std::string& out, const std::string& name, int entity_count, unsigned slot);
// trailing_length lands at offset 6, item_count at 11, whatever the kind.
void put_entity(std::string& out, unsigned kind, unsigned trailing_length = 0,
                unsigned item_count = 0);
// count bytes of filler, for trailing data, items or anything after the records.
void put_filler(std::string& out, unsigned long count, unsigned char byte = 0xA5);

// A whole, consistent drawing: each entity's trailing part is written as its
// kind asks.
struct entity_plan {
  unsigned kind;
  unsigned trailing_length;
  unsigned item_count;
};
struct definition_plan {
  std::string name;
  unsigned slot;
  std::vector<entity_plan> entities;
};
struct drawing_plan {
  std::string title;
  std::vector<std::vector<unsigned>> groups;  // the slots placed, group by group
  std::vector<definition_plan> definitions;
};
std::string build_drawing(const drawing_plan& plan);

// A drawing whose counts test the walks' edges: a negative and a zero
// placement count, a negative entity count, names that differ in case.
std::string odd_counts_drawing();

// The size of the trailing part that a reader reads after the entity record.
unsigned long trailing_size(unsigned kind, unsigned trailing_length, unsigned item_count);

#endif  // TARVELD_DRAWING_BUILDER_H
