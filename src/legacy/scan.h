// The walks over a legacy drawing's records that count the placements of each
// object slot and name the slots, or, with -O, write the object names as a
// starter cost file.
#ifndef TARVELD_SCAN_H
#define TARVELD_SCAN_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "drawing/counted.h"
#include "drawing/drawing_file.h"
#include "drawing/drawing_format.h"
#include "legacy/records.h"
#include "failure/prompt.h"
#include "tarveld/names.h"

// Slot numbers run from 0 to 399.
constexpr int slot_capacity = 400;

// The chains of the slot-name search: 1024, for at most 399 names.
constexpr unsigned name_bucket_bits = 10;

// Placement counts and names per object slot. Counts are 32 bits wide: 32767
// groups of 32767 placements fit, so no count ever wraps.
struct slot_table_t {
  char slot_names[slot_capacity][name_length];
  std::uint32_t slot_qty[slot_capacity];
  // Placement records read in all groups together.
  std::uint32_t placement_total;
};

// One scan of one drawing: what it fills, the record buffers it reads into,
// and where it writes and asks. Zero everywhere when made.
struct legacy_scan {
  slot_table_t slots = {};
  // One buffer per record type, for the whole scan: a record that the end of
  // the file cuts short is completed by the bytes of the last one of its type.
  unsigned char group_buffer[placement_group_size] = {};
  unsigned char record_buffer[placement_record_size] = {};
  unsigned char definition_buffer[object_definition_size] = {};
  // The key of each slot's name (see name_key), kept beside slot_names for
  // the search of assign_slot_name: a drawing may define thousands of objects.
  std::uint64_t slot_keys[slot_capacity] = {};
  // The slots 1 to 399 that bear a name, chained by a hash of their keys
  // (first slot, then the next of each; 0 ends a chain, as slot 0 is never
  // on one), so that the search looks at the few slots of one chain.
  std::uint16_t name_chain_head[1u << name_bucket_bits] = {};
  std::uint16_t name_chain_next[slot_capacity] = {};
  // With -O: each definition's name goes to names.
  bool dump_names_only = false;
  count_observer* names = nullptr;
  // Where failed reads are asked about.
  operator_console* console = nullptr;
  // Where the file ended before its records did: the placement groups and
  // the definitions it held whole (-1: all that the header promises).
  int groups_held = -1;
  int definitions_held = -1;
};

// How a walk ended: every read went through (or met the end of the file), or
// the operator gave at least one up and the counts may be incomplete.
enum class walk_result { completed, read_given_up };

// Clears the record buffers (before a record of a type is first read, its
// buffer holds zero bytes) and takes the slots' names as they stand.
void start_scan(legacy_scan* scan);

// Reads group_count placement groups and their records from where the header
// left the file, adding each placement to placement_total and to its slot's
// quantity. A slot outside the table is counted in placement_total only.
walk_result walk_placements(legacy_scan* scan, drawing_file* f, int group_count);

// Reads definition_count object definitions: each names its slot (or, with
// dump_names_only, hands its name to scan->names), then its entities are
// read past.
walk_result walk_definitions(legacy_scan* scan, drawing_file* f, int definition_count);

// Gives slot s the name, or, when another slot from 1 to 399 already bears
// it, moves slot s's quantity there. An empty name changes nothing.
void assign_slot_name(legacy_scan* scan, unsigned s, const unsigned char* name);

// What reading past a definition's entities came to.
enum class entities_result {
  read,               // go on with the next definition
  item_given_up,      // an item was given up; the rest were read: go on
  trailing_given_up,  // a kind 7 entity's data was given up: the rest of the
                      // definition's entities are not read, the next definition is
  entity_given_up,    // an entity record was given up: the walk of definitions ends
};

// Reads past the entities of the definition in its buffer, clearing the
// buffer's entity count.
entities_result walk_entities(legacy_scan* scan, drawing_file* f, unsigned char* definition);

// Reads past the 4-byte items of an entity of kind 13, 14 or 15. Returns
// walk_result::read_given_up when the operator gave an item up; the next item
// is read all the same.
walk_result skip_items(legacy_scan* scan, drawing_file* f, const unsigned char* entity);

// The objects of the slots 1 to 399 that bear a name and a quantity, in slot
// order: slot 0 is never listed.
large_vector<counted_object> counted_slots(const slot_table_t& slots);

#endif  // TARVELD_SCAN_H
