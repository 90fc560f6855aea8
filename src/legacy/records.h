// The drawing file, as far as the reader goes.
//
// A drawing is a run of fixed-size little-endian records, read strictly
// forward from offset 0; nothing marks where a record begins, the counts and
// the sizes alone place each one:
//
//   drawing_header       187 bytes  at offset 0
//     0  9  title              text, at most 8 characters and a zero byte
//     9  2  group_count        signed 16-bit
//    11  2  definition_count   signed 16-bit
//   group_count times:
//     placement_group     15 bytes
//       13  2  placement_count  signed 16-bit
//     placement_count times:
//       placement_record  12 bytes
//         10  2  slot           16-bit, the placed object's slot, 0 to 399
//   definition_count times:
//     object_definition   21 bytes
//        0  9  name            text, at most 8 characters and a zero byte
//        9  2  entity_count    signed 16-bit
//       11  2  slot            16-bit, 0 to 399
//     entity_count times:
//       entity_record     18 bytes
//          0  2  kind          16-bit; all 16 bits count
//          6  1  trailing_length  kind 7: bytes of trailing data that follow
//         11  1  item_count       kinds 13, 14, 15: 4-byte items that follow
//
// Every other byte is read with its record and not interpreted, and whatever
// follows the last entity of the last definition is never read. A count of 0
// or below means none.
#ifndef TARVELD_RECORDS_H
#define TARVELD_RECORDS_H

#include <cstdint>

constexpr unsigned drawing_header_size = 187;
constexpr unsigned placement_group_size = 15;
constexpr unsigned placement_record_size = 12;
constexpr unsigned object_definition_size = 21;
constexpr unsigned entity_record_size = 18;
constexpr unsigned item_size = 4;
constexpr unsigned name_field_size = 9;

constexpr unsigned kind_trailing_data = 7;
constexpr unsigned kind_items_first = 13;
constexpr unsigned kind_items_last = 15;

inline int field_i16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline unsigned field_u16(const unsigned char* p) {
  return p[0] | (p[1] << 8);
}

inline int header_group_count(const unsigned char* h) {
  return field_i16(h + 9);
}
inline int header_definition_count(const unsigned char* h) {
  return field_i16(h + 11);
}
inline int group_placement_count(const unsigned char* g) {
  return field_i16(g + 13);
}
inline unsigned placement_slot(const unsigned char* r) {
  return field_u16(r + 10);
}
inline int definition_entity_count(const unsigned char* d) {
  return field_i16(d + 9);
}
inline void clear_definition_entity_count(unsigned char* d) {
  d[9] = d[10] = 0;
}
inline unsigned definition_slot(const unsigned char* d) {
  return field_u16(d + 11);
}
inline unsigned entity_kind(const unsigned char* e) {
  return field_u16(e);
}
inline unsigned entity_trailing_length(const unsigned char* e) {
  return e[6];
}
inline unsigned entity_item_count(const unsigned char* e) {
  return e[11];
}

#endif  // TARVELD_RECORDS_H
