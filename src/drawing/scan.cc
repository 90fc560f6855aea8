#include "drawing/scan.h"

#include <cstring>

#include "drawing/guarded_read.h"

// A given-up read leaves the file where that read began, and nothing marks
// where a record starts, so after one the walks cannot know where they
// stand. Each record type goes on as far as what it has read still says
// something: a lost group takes its record count with it, so the placements
// end; a lost placement leaves the group's count, so the next group is read;
// a lost definition is passed over and the next one read; a lost entity
// record leaves no count of what follows, so the definitions end; lost
// trailing data ends only its own definition; a lost item is one of a fixed
// number, so the next item is read.

namespace {

void add_placements(legacy_scan* scan, const unsigned char* record, std::uint32_t n) {
  scan->slots.placement_total += n;
  unsigned slot = placement_slot(record);
  if (slot < slot_capacity) scan->slots.slot_qty[slot] += n;
}

// Counts n whole records straight from the read-ahead buffer. Four tallies
// keep runs of one slot from waiting on each other's increments.
void count_buffered_records(slot_table_t* slots, const unsigned char* at, unsigned long n) {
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
    slots->slot_qty[s] += tally[0][s] + tally[1][s] + tally[2][s] + tally[3][s];
  }
  slots->placement_total += static_cast<std::uint32_t>(n);
}

// What became of a group's placement records.
enum class records_result { read, given_up, file_drained };

// The placement records of a group of count, followed by groups_after groups
// still to read. file_drained: the end of the file settled the rest of the
// walk.
records_result walk_records(legacy_scan* scan, drawing_file* f, int count, int groups_after) {
  for (int j = 1; j <= count;) {
    if (drawing_drained(f)) {
      // Every further read transfers nothing: the rest of this group and each
      // group still to come repeat the last record read.
      std::uint32_t rest =
          static_cast<std::uint32_t>(count - j + 1) +
          static_cast<std::uint32_t>(groups_after) * static_cast<std::uint32_t>(count);
      add_placements(scan, scan->record_buffer, rest);
      return records_result::file_drained;
    }
    unsigned long whole = drawing_available(f) / placement_record_size;
    if (whole > static_cast<unsigned long>(count - j + 1)) whole = count - j + 1;
    if (whole > 0) {
      const unsigned char* at = drawing_buffered(f);
      count_buffered_records(&scan->slots, at, whole);
      std::memcpy(scan->record_buffer, at + (whole - 1) * placement_record_size,
                  placement_record_size);
      drawing_consume(f, whole * placement_record_size);
      j += static_cast<int>(whole);
      continue;
    }
    if (guarded_read(scan->console, f, scan->record_buffer, placement_record_size) ==
        read_outcome::given_up) {
      return records_result::given_up;
    }
    add_placements(scan, scan->record_buffer, 1);
    j++;
  }
  return records_result::read;
}

void dump_name(legacy_scan* scan, const unsigned char* name) {
  std::fwrite(name, 1, strnlen(reinterpret_cast<const char*>(name), name_field_size), scan->out);
  std::fputs("\n0\n", scan->out);
}

void take_definition(legacy_scan* scan, const unsigned char* definition) {
  if (scan->dump_names_only) {
    dump_name(scan, definition);
  } else {
    assign_slot_name(scan, definition_slot(definition), definition);
  }
}

}  // namespace

void start_scan(legacy_scan* scan) {
  std::memset(scan->group_buffer, 0, sizeof scan->group_buffer);
  std::memset(scan->record_buffer, 0, sizeof scan->record_buffer);
  std::memset(scan->definition_buffer, 0, sizeof scan->definition_buffer);
  for (int s = 0; s < slot_capacity; s++) scan->slot_keys[s] = name_key(scan->slots.slot_names[s]);
}

walk_result walk_placements(legacy_scan* scan, drawing_file* f, int group_count) {
  walk_result result = walk_result::completed;
  for (int g = 1; g <= group_count; g++) {
    if (drawing_drained(f)) {
      // Each missing group repeats the last one, and its records are missing too.
      int count = group_placement_count(scan->group_buffer);
      if (count > 0) {
        add_placements(
            scan, scan->record_buffer,
            static_cast<std::uint32_t>(group_count - g + 1) * static_cast<std::uint32_t>(count));
      }
      return result;
    }
    if (guarded_read(scan->console, f, scan->group_buffer, placement_group_size) ==
        read_outcome::given_up) {
      return walk_result::read_given_up;
    }
    records_result r =
        walk_records(scan, f, group_placement_count(scan->group_buffer), group_count - g);
    if (r == records_result::given_up) result = walk_result::read_given_up;
    if (r == records_result::file_drained) return result;
  }
  return result;
}

walk_result walk_definitions(legacy_scan* scan, drawing_file* f, int definition_count) {
  walk_result result = walk_result::completed;
  for (int d = 1; d <= definition_count; d++) {
    if (drawing_drained(f)) {
      // Each missing definition repeats the last one with no entities. Named
      // again it changes nothing; dumped, it writes its name again.
      if (scan->dump_names_only) {
        for (; d <= definition_count; d++) dump_name(scan, scan->definition_buffer);
      } else {
        take_definition(scan, scan->definition_buffer);
      }
      return result;
    }
    if (guarded_read(scan->console, f, scan->definition_buffer, object_definition_size) ==
        read_outcome::given_up) {
      result = walk_result::read_given_up;
      continue;
    }
    take_definition(scan, scan->definition_buffer);
    entities_result e = walk_entities(scan, f, scan->definition_buffer);
    if (e != entities_result::read) result = walk_result::read_given_up;
    if (e == entities_result::entity_given_up) return result;
  }
  return result;
}

void assign_slot_name(legacy_scan* scan, unsigned s, const unsigned char* name) {
  if (name[0] == 0) return;
  if (s >= slot_capacity) return;
  const char* wanted = reinterpret_cast<const char*>(name);
  std::uint64_t key = name_key(wanted);
  for (unsigned i = 1; i < slot_capacity; i++) {
    if (scan->slot_keys[i] == key && i != s) {
      scan->slots.slot_qty[i] += scan->slots.slot_qty[s];
      scan->slots.slot_qty[s] = 0;
      return;
    }
  }
  copy_name(scan->slots.slot_names[s], wanted);
  scan->slot_keys[s] = key;
}

entities_result walk_entities(legacy_scan* scan, drawing_file* f, unsigned char* definition) {
  int count = definition_entity_count(definition);
  clear_definition_entity_count(definition);
  unsigned char entity[entity_record_size] = {};
  entities_result result = entities_result::read;
  for (int e = 1; e <= count; e++) {
    if (drawing_drained(f)) return result;  // the rest reads nothing and changes nothing
    if (guarded_read(scan->console, f, entity, entity_record_size) == read_outcome::given_up) {
      return entities_result::entity_given_up;
    }
    unsigned kind = entity_kind(entity);
    if (kind == kind_trailing_data) {
      if (guarded_read(scan->console, f, nullptr, entity_trailing_length(entity)) ==
          read_outcome::given_up) {
        return entities_result::trailing_given_up;
      }
    } else if (kind >= kind_items_first && kind <= kind_items_last) {
      if (skip_items(scan, f, entity) == walk_result::read_given_up) {
        result = entities_result::item_given_up;
      }
    }
  }
  return result;
}

walk_result skip_items(legacy_scan* scan, drawing_file* f, const unsigned char* entity) {
  unsigned count = entity_item_count(entity);
  if (drawing_available(f) >= count * item_size) {
    drawing_consume(f, count * item_size);
    return walk_result::completed;
  }
  walk_result result = walk_result::completed;
  for (unsigned i = 1; i <= count; i++) {
    if (drawing_drained(f)) return result;
    if (guarded_read(scan->console, f, nullptr, item_size) == read_outcome::given_up) {
      result = walk_result::read_given_up;
    }
  }
  return result;
}

std::vector<counted_object> counted_slots(const slot_table_t& slots) {
  std::vector<counted_object> objects;
  for (int slot = 1; slot < slot_capacity; slot++) {
    if (slots.slot_qty[slot] == 0) continue;
    const char* name = slots.slot_names[slot];
    // A slot that no definition named is no object.
    if (name[0] == '\0') continue;
    objects.push_back({std::string_view(name, strnlen(name, name_length)), slots.slot_qty[slot]});
  }
  return objects;
}
