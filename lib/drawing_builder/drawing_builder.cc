/*
 * Appends the records of a drawing to the caller's string, so the order of the calls is the layout
 * of the file. build_drawing writes the header, each group with its placements, then each
 * definition with its entities and their trailing bytes, taking the counts from the plan's
 * vectors. odd_counts_drawing uses the same writers with counts set by hand.
 */
#include "drawing_builder.h"

namespace {

// Keeps the low 16 bits: a count of -2 arrives as 0xFFFFFFFE and is written FE FF.
void put_u16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put_text9(std::string& out, const std::string& text) {
  std::string field = text.substr(0, 9);
  field.resize(9, '\0');
  out += field;
}

void put_zeros(std::string& out, unsigned n) {
  out.append(n, '\0');
}

}  // namespace

// The record is 9 + 2 + 2 + 174 = 187 bytes.
void put_header(std::string& out, const std::string& title, int group_count, int definition_count) {
  put_text9(out, title);
  put_u16(out, static_cast<unsigned>(group_count));
  put_u16(out, static_cast<unsigned>(definition_count));
  put_zeros(out, 174);
}

void put_group(std::string& out, int placement_count) {
  put_zeros(out, 13);
  put_u16(out, static_cast<unsigned>(placement_count));
}

void put_placement(std::string& out, unsigned slot) {
  put_zeros(out, 10);
  put_u16(out, slot);
}

void put_definition(std::string& out, const std::string& name, int entity_count, unsigned slot) {
  put_text9(out, name);
  put_u16(out, static_cast<unsigned>(entity_count));
  put_u16(out, slot);
  put_zeros(out, 8);
}

void put_entity(std::string& out, unsigned kind, unsigned trailing_length, unsigned item_count) {
  put_u16(out, kind);
  put_zeros(out, 4);
  out.push_back(static_cast<char>(trailing_length & 0xFF));
  put_zeros(out, 4);
  out.push_back(static_cast<char>(item_count & 0xFF));
  put_zeros(out, 6);
}

void put_filler(std::string& out, unsigned long count, unsigned char byte) {
  out.append(count, static_cast<char>(byte));
}

// The masks match the single bytes that put_entity stores: a length of 300 is written as 44, so 44
// bytes follow. Kinds 13 to 15 take 4 bytes an item.
unsigned long trailing_size(unsigned kind, unsigned trailing_length, unsigned item_count) {
  if (kind == 7) return trailing_length & 0xFF;
  if (kind >= 13 && kind <= 15) return 4ul * (item_count & 0xFF);
  return 0;
}

std::string build_drawing(const drawing_plan& plan) {
  std::string out;
  put_header(out, plan.title, static_cast<int>(plan.groups.size()),
             static_cast<int>(plan.definitions.size()));
  for (const auto& group : plan.groups) {
    put_group(out, static_cast<int>(group.size()));
    for (unsigned slot : group) put_placement(out, slot);
  }
  for (const auto& def : plan.definitions) {
    put_definition(out, def.name, static_cast<int>(def.entities.size()), def.slot);
    for (const auto& e : def.entities) {
      put_entity(out, e.kind, e.trailing_length, e.item_count);
      // Without these bytes a reader would take the next record for this entity's trailing part.
      put_filler(out, trailing_size(e.kind, e.trailing_length, e.item_count));
    }
  }
  return out;
}

std::string odd_counts_drawing() {
  std::string odd;
  put_header(odd, "ODD", 3, 4);
  // No placements follow the negative count; the next group starts at once.
  put_group(odd, -2);
  put_group(odd, 2);
  put_placement(odd, 5);
  put_placement(odd, 6);
  put_group(odd, 0);
  put_definition(odd, "CHAIR", -1, 5);
  put_definition(odd, "SOFA", 2, 6);
  put_entity(odd, 7, 12);
  put_filler(odd, 12);
  put_entity(odd, 15, 0, 1);
  put_filler(odd, 4);
  // Differs from CHAIR only in case, yet has SOFA's slot 6 instead of 5.
  put_definition(odd, "chair", 0, 6);
  return odd;
}
