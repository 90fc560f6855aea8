/*
 * Gathers the bytes that follow an Esc and looks the whole run up in a fixed table. A caller
 * starts the sequence, adds bytes until it is done, then asks for the code; all state lies in the
 * caller's struct.
 */
#include "platform/key_sequence.h"

#include <cstring>

namespace {

struct sequence_code {
  char bytes[6];  // after the Esc
  int code;
};

// xterm, VT220 and Linux console forms of the keys of the PC keyboard.
const sequence_code sequence_codes[] = {
    {"[A", 72},   {"[B", 80},   {"[C", 77},   {"[D", 75},   {"OA", 72},    {"OB", 80},
    {"OC", 77},   {"OD", 75},   {"[H", 71},   {"[F", 79},   {"OH", 71},    {"OF", 79},
    {"[1~", 71},  {"[4~", 79},  {"[7~", 71},  {"[8~", 79},  {"[2~", 82},   {"[3~", 83},
    {"[5~", 73},  {"[6~", 81},  {"OP", 59},   {"OQ", 60},   {"OR", 61},    {"OS", 62},
    {"[11~", 59}, {"[12~", 60}, {"[13~", 61}, {"[14~", 62}, {"[15~", 63},  {"[17~", 64},
    {"[18~", 65}, {"[19~", 66}, {"[20~", 67}, {"[21~", 68}, {"[23~", 133}, {"[24~", 134},
    {"[[A", 59},  {"[[B", 60},  {"[[C", 61},  {"[[D", 62},  {"[[E", 63},   {"[Z", 15},
};

bool is_final_byte(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

}  // namespace

void key_sequence_start(key_sequence* seq) {
  seq->length = 0;
}

void key_sequence_add(key_sequence* seq, unsigned char byte) {
  // A byte past the sixteenth is dropped; the sequence already counts as done by then.
  if (seq->length < static_cast<int>(sizeof seq->bytes)) seq->bytes[seq->length++] = byte;
}

bool key_sequence_done(const key_sequence* seq) {
  int n = seq->length;
  if (n == 0) return false;
  if (n >= static_cast<int>(sizeof seq->bytes)) return true;
  unsigned char first = seq->bytes[0];
  if (first == 'O') return n >= 2;
  if (first != '[') return true;  // Alt with a key: Esc and that key
  if (n == 1) return false;
  // The second '[' (0x5B) is itself in the final byte range, so without this line "[[A" would end
  // before its A.
  if (n == 2 && seq->bytes[1] == '[') return false;  // Linux console F1 to F5
  // In "[15~" the digits lie below 0x40, so only the '~' ends it.
  return is_final_byte(seq->bytes[n - 1]);
}

int key_sequence_code(const key_sequence* seq) {
  if (seq->length == 0) return -1;
  for (const sequence_code& s : sequence_codes) {
    size_t len = std::strlen(s.bytes);
    // Equal lengths keep a mere prefix from matching.
    if (static_cast<int>(len) == seq->length && std::memcmp(s.bytes, seq->bytes, len) == 0) {
      return s.code;
    }
  }
  return unknown_extended_code;
}
