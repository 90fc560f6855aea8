#include "legacy/scan.h"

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

// Below this many records a run is counted record by record: the tallies
// cost 6.4 KB to clear and 400 sums to fold, whatever the run.
constexpr unsigned long tallied_run = 256;

// Counts n whole records straight from the read-ahead buffer. Four tallies
// keep runs of one slot from waiting on each other's increments.
void count_buffered_records(slot_table_t* slots, const unsigned char* at, unsigned long n) {
  slots->placement_total += static_cast<std::uint32_t>(n);
  if (n < tallied_run) {
    for (unsigned long i = 0; i < n; i++, at += placement_record_size) {
      unsigned s = placement_slot(at);
      if (s < slot_capacity) slots->slot_qty[s]++;
    }
    return;
  }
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
  const char* text = reinterpret_cast<const char*>(name);
  scan->names->object_name(std::string_view(text, strnlen(text, name_field_size)));
}

void take_definition(legacy_scan* scan, const unsigned char* definition) {
  if (scan->dump_names_only) {
    dump_name(scan, definition);
  } else {
    assign_slot_name(scan, definition_slot(definition), definition);
  }
}

// The chain of slots whose name keys fall in one bucket: the key's top bits
// after a multiplication that spreads every bit of the name over them.
unsigned name_bucket(std::uint64_t key) {
  return static_cast<unsigned>((key * 0x9E3779B97F4A7C15ull) >> (64 - name_bucket_bits));
}

void chain_slot(legacy_scan* scan, unsigned s) {
  std::uint16_t* head = &scan->name_chain_head[name_bucket(scan->slot_keys[s])];
  scan->name_chain_next[s] = *head;
  *head = static_cast<std::uint16_t>(s);
}

void unchain_slot(legacy_scan* scan, unsigned s, unsigned bucket) {
  std::uint16_t* link = &scan->name_chain_head[bucket];
  while (*link != s) link = &scan->name_chain_next[*link];
  *link = scan->name_chain_next[s];
}

// The bytes an entity takes with what follows it.
unsigned long entity_extent(const unsigned char* e) {
  unsigned kind = entity_kind(e);
  unsigned long trailing = kind == kind_trailing_data ? entity_trailing_length(e) : 0;
  unsigned long items =
      kind - kind_items_first <= kind_items_last - kind_items_first ? entity_item_count(e) : 0;
  return entity_record_size + trailing + item_size * items;
}

// Steps over whole entities, at most *left, among the available bytes at at.
// Returns the bytes stepped over, with the offset of the last entity record
// in *last; *left keeps the entities still to read.
unsigned long skip_whole_entities(drawing_file* f, const unsigned char* at, unsigned long available,
                                  int* left, unsigned long* last) {
  unsigned long used = 0;
  int n = *left;
  while (n > 0 && available - used >= entity_record_size) {
    drawing_prefetch(f, used);
    unsigned long extent = entity_extent(at + used);
    if (extent > available - used) break;
    *last = used;
    used += extent;
    n--;
  }
  *left = n;
  return used;
}

}  // namespace

void start_scan(legacy_scan* scan) {
  std::memset(scan->group_buffer, 0, sizeof scan->group_buffer);
  std::memset(scan->record_buffer, 0, sizeof scan->record_buffer);
  std::memset(scan->definition_buffer, 0, sizeof scan->definition_buffer);
  std::memset(scan->name_chain_head, 0, sizeof scan->name_chain_head);
  scan->groups_held = scan->definitions_held = -1;
  for (unsigned s = 0; s < slot_capacity; s++) {
    scan->slot_keys[s] = name_key(scan->slots.slot_names[s]);
    if (s != 0 && scan->slot_keys[s] != 0) chain_slot(scan, s);
  }
}

walk_result walk_placements(legacy_scan* scan, drawing_file* f, int group_count) {
  walk_result result = walk_result::completed;
  for (int g = 1; g <= group_count; g++) {
    if (drawing_drained(f)) {
      if (scan->groups_held < 0) scan->groups_held = g - 1;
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
    // A read that met the end wanted bytes the file does not hold.
    if (f->at_end && scan->groups_held < 0) scan->groups_held = g - 1;
    if (r == records_result::file_drained) return result;
  }
  return result;
}

walk_result walk_definitions(legacy_scan* scan, drawing_file* f, int definition_count) {
  walk_result result = walk_result::completed;
  for (int d = 1; d <= definition_count; d++) {
    if (drawing_drained(f)) {
      if (scan->definitions_held < 0) scan->definitions_held = d - 1;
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
    if (f->at_end && scan->definitions_held < 0) scan->definitions_held = d - 1;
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
  // The first slot from 1 upward, s aside, whose name matches: every slot
  // whose key hashes alike is on one chain, in no order.
  unsigned found = 0;
  for (unsigned i = scan->name_chain_head[name_bucket(key)]; i != 0; i = scan->name_chain_next[i]) {
    if (scan->slot_keys[i] == key && i != s && (found == 0 || i < found)) found = i;
  }
  if (found != 0) {
    scan->slots.slot_qty[found] += scan->slots.slot_qty[s];
    scan->slots.slot_qty[s] = 0;
    return;
  }
  copy_name(scan->slots.slot_names[s], wanted);
  std::uint64_t old_key = scan->slot_keys[s];
  scan->slot_keys[s] = key;
  if (s == 0 || (old_key != 0 && name_bucket(old_key) == name_bucket(key))) return;
  if (old_key != 0) unchain_slot(scan, s, name_bucket(old_key));
  chain_slot(scan, s);
}

entities_result walk_entities(legacy_scan* scan, drawing_file* f, unsigned char* definition) {
  int count = definition_entity_count(definition);
  clear_definition_entity_count(definition);
  unsigned char entity[entity_record_size] = {};
  entities_result result = entities_result::read;
  int left = count;
  while (left > 0) {
    // Whole entities in the buffer are passed over where they lie; an entity
    // that the buffer cuts, or that follows a failure, is read as its own
    // records.
    unsigned long available = drawing_available(f);
    if (available >= entity_record_size) {
      const unsigned char* at = drawing_buffered(f);
      int before = left;
      unsigned long last = 0;
      unsigned long used = skip_whole_entities(f, at, available, &left, &last);
      if (left < before) {
        // A record that the end of the file cuts short keeps the bytes of the
        // last one read.
        std::memcpy(entity, at + last, entity_record_size);
        drawing_consume(f, used);
        continue;
      }
    }
    if (drawing_drained(f)) return result;  // the rest reads nothing and changes nothing
    left--;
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

large_vector<counted_object> counted_slots(const slot_table_t& slots) {
  large_vector<counted_object> objects;
  for (int slot = 1; slot < slot_capacity; slot++) {
    if (slots.slot_qty[slot] == 0) continue;
    const char* name = slots.slot_names[slot];
    // A slot that no definition named is no object.
    if (name[0] == '\0') continue;
    objects.push_back({std::string(name, strnlen(name, name_length)), slots.slot_qty[slot]});
  }
  return objects;
}
