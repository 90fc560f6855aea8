// The walks over a drawing's records that fill slot_table, or, with -O, write
// the object names as a starter cost file.
#ifndef TARVELD_SCAN_H
#define TARVELD_SCAN_H

#include "drawing/drawing_file.h"

// Set when the operator gave up a read within the walks: the counts may then
// be incomplete.
extern int walk_read_given_up;

// Clears the record buffers (before a record of a type is first read, its
// buffer holds zero bytes) and takes the slots' names as they stand.
void clear_scan_buffers();

// Reads group_count placement groups and their records from where the header
// left the file, adding each placement to placement_total and to its slot's
// quantity. A slot outside the table is counted in placement_total only.
void walk_placements(drawing_file* f, int group_count);

// Reads definition_count object definitions: each names its slot (or, with
// dump_names_only, writes "NAME\n0\n"), then its entities are read past.
void walk_definitions(drawing_file* f, int definition_count);

// Gives slot s the name, or, when another slot from 1 to 399 already bears
// it, moves slot s's quantity there. An empty name changes nothing.
void assign_slot_name(unsigned s, const unsigned char* name);

// Reads past the entities of the definition in its buffer, clearing the
// buffer's entity count. Returns 0 when an entity record could not be read
// (the walk of definitions ends), 1 otherwise.
int walk_entities(drawing_file* f, unsigned char* definition);

// Reads past the 4-byte items of an entity of kind 13, 14 or 15.
void skip_items(drawing_file* f, const unsigned char* entity);

#endif  // TARVELD_SCAN_H
