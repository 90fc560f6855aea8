#include "drawing/scan.h"

#include <cstdio>
#include <cstring>

#include "drawing/records.h"
#include "failure/guarded_read.h"
#include "platform/host.h"
#include "tarveld/names.h"
#include "tarveld/tables.h"

int walk_read_given_up = 0;

namespace {

// One buffer per record type, for the whole scan: a record that the end of
// the file cuts short is completed by the bytes of the last one of its type.
unsigned char group_buffer[placement_group_size];
unsigned char record_buffer[placement_record_size];
unsigned char definition_buffer[object_definition_size];

// The key of each slot's name, kept beside slot_names for the search of
// assign_slot_name; a drawing may define thousands of objects.
std::uint64_t slot_keys[slot_capacity];

void add_placements(const unsigned char* record, std::uint32_t n) {
  slot_table.placement_total += n;
  unsigned slot = placement_slot(record);
  if (slot < slot_capacity) slot_table.slot_qty[slot] += n;
}

// Counts n whole records straight from the read-ahead buffer. Four tallies
// keep runs of one slot from waiting on each other's increments.
void count_buffered_records(const unsigned char* at, unsigned long n) {
  std::uint32_t tally[4][slot_capacity + 1];
  std::memset(tally, 0, sizeof tally);
  unsigned long i = 0;
  for (; i + 4 <= n; i += 4, at += 4 * placement_record_size) {
    unsigned s0 = placement_slot(at), s1 = placement_slot(at + placement_record_size);
    unsigned s2 = placement_slot(at + 2 * placement_record_size);
    unsigned s3 = placement_slot(at + 3 * placement_record_size);
    tally[0][s0 < slot_capacity ? s0 : slot_capacity]++;
    tally[1][s1 < slot_capacity ? s1 : slot_capacity]++;
    tally[2][s2 < slot_capacity ? s2 : slot_capacity]++;
    tally[3][s3 < slot_capacity ? s3 : slot_capacity]++;
  }
  for (; i < n; i++, at += placement_record_size) {
    unsigned s = placement_slot(at);
    tally[0][s < slot_capacity ? s : slot_capacity]++;
  }
  for (int s = 0; s < slot_capacity; s++) {
    slot_table.slot_qty[s] += tally[0][s] + tally[1][s] + tally[2][s] + tally[3][s];
  }
  slot_table.placement_total += static_cast<std::uint32_t>(n);
}

// The placement records of a group of count, followed by groups_after groups
// still to read. Returns 0 when the end of the file settled the rest of the
// walk, 1 to go on with the next group.
int walk_records(drawing_file* f, int count, int groups_after) {
  for (int j = 1; j <= count;) {
    if (drawing_drained(f)) {
      // Every further read transfers nothing: the rest of this group and each
      // group still to come repeat the last record read.
      std::uint32_t rest =
          static_cast<std::uint32_t>(count - j + 1) +
          static_cast<std::uint32_t>(groups_after) * static_cast<std::uint32_t>(count);
      add_placements(record_buffer, rest);
      return 0;
    }
    unsigned long whole = drawing_available(f) / placement_record_size;
    if (whole > static_cast<unsigned long>(count - j + 1)) whole = count - j + 1;
    if (whole > 0) {
      const unsigned char* at = drawing_buffered(f);
      count_buffered_records(at, whole);
      std::memcpy(record_buffer, at + (whole - 1) * placement_record_size, placement_record_size);
      drawing_consume(f, whole * placement_record_size);
      j += static_cast<int>(whole);
      continue;
    }
    if (!guarded_read(f, record_buffer, placement_record_size)) {
      walk_read_given_up = 1;
      return 1;
    }
    add_placements(record_buffer, 1);
    j++;
  }
  return 1;
}

void dump_name(const unsigned char* name) {
  std::fwrite(name, 1, strnlen(reinterpret_cast<const char*>(name), name_field_size), out_stream);
  std::fputs("\n0\n", out_stream);
}

}  // namespace

void clear_scan_buffers() {
  std::memset(group_buffer, 0, sizeof group_buffer);
  std::memset(record_buffer, 0, sizeof record_buffer);
  std::memset(definition_buffer, 0, sizeof definition_buffer);
  for (int s = 0; s < slot_capacity; s++) slot_keys[s] = name_key(slot_table.slot_names[s]);
}

void walk_placements(drawing_file* f, int group_count) {
  for (int g = 1; g <= group_count; g++) {
    if (drawing_drained(f)) {
      // Each missing group repeats the last one, and its records are missing too.
      int count = group_placement_count(group_buffer);
      if (count > 0) {
        add_placements(record_buffer, static_cast<std::uint32_t>(group_count - g + 1) *
                                          static_cast<std::uint32_t>(count));
      }
      return;
    }
    if (!guarded_read(f, group_buffer, placement_group_size)) {
      walk_read_given_up = 1;
      return;
    }
    if (!walk_records(f, group_placement_count(group_buffer), group_count - g)) return;
  }
}

void walk_definitions(drawing_file* f, int definition_count) {
  for (int d = 1; d <= definition_count; d++) {
    if (drawing_drained(f)) {
      // Each missing definition repeats the last one with no entities. Named
      // again it changes nothing; dumped, it writes its name again.
      if (dump_names_only) {
        for (; d <= definition_count; d++) dump_name(definition_buffer);
      } else {
        assign_slot_name(definition_slot(definition_buffer), definition_buffer);
      }
      return;
    }
    if (!guarded_read(f, definition_buffer, object_definition_size)) {
      walk_read_given_up = 1;
      continue;
    }
    if (dump_names_only) {
      dump_name(definition_buffer);
    } else {
      assign_slot_name(definition_slot(definition_buffer), definition_buffer);
    }
    if (!walk_entities(f, definition_buffer)) return;
  }
}

void assign_slot_name(unsigned s, const unsigned char* name) {
  if (name[0] == 0) return;
  if (s >= slot_capacity) return;
  const char* wanted = reinterpret_cast<const char*>(name);
  std::uint64_t key = name_key(wanted);
  for (unsigned i = 1; i < slot_capacity; i++) {
    if (slot_keys[i] == key && i != s) {
      slot_table.slot_qty[i] += slot_table.slot_qty[s];
      slot_table.slot_qty[s] = 0;
      return;
    }
  }
  copy_name(slot_table.slot_names[s], wanted);
  slot_keys[s] = key;
}

int walk_entities(drawing_file* f, unsigned char* definition) {
  int count = definition_entity_count(definition);
  clear_definition_entity_count(definition);
  unsigned char entity[entity_record_size] = {};
  for (int e = 1; e <= count; e++) {
    if (drawing_drained(f)) return 1;  // the rest reads nothing and changes nothing
    if (!guarded_read(f, entity, entity_record_size)) {
      walk_read_given_up = 1;
      return 0;
    }
    unsigned kind = entity_kind(entity);
    if (kind == kind_trailing_data) {
      if (!guarded_read(f, nullptr, entity_trailing_length(entity))) {
        walk_read_given_up = 1;
        return 1;
      }
    } else if (kind >= kind_items_first && kind <= kind_items_last) {
      skip_items(f, entity);
    }
  }
  return 1;
}

void skip_items(drawing_file* f, const unsigned char* entity) {
  unsigned count = entity_item_count(entity);
  if (drawing_available(f) >= count * item_size) {
    drawing_consume(f, count * item_size);
    return;
  }
  for (unsigned i = 1; i <= count; i++) {
    if (drawing_drained(f)) return;
    if (!guarded_read(f, nullptr, item_size)) walk_read_given_up = 1;
  }
}
