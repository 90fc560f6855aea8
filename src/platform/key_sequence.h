// Terminals send a cursor or function key as Esc and a few more bytes; the
// operator prompt knows such a key as an extended key: a zero byte, then a
// code of the classic PC keyboard (72 for up, 59 for F1, ...). This turns the
// bytes after an Esc into that code.
#ifndef TARVELD_KEY_SEQUENCE_H
#define TARVELD_KEY_SEQUENCE_H

struct key_sequence {
  unsigned char bytes[16];
  int length;
};

void key_sequence_start(key_sequence* seq);
// Adds the next byte that arrived after the Esc.
void key_sequence_add(key_sequence* seq, unsigned char byte);
// True once the bytes form a whole sequence (or too many came to be one).
bool key_sequence_done(const key_sequence* seq);
// -1 when no byte followed the Esc (the Esc key itself); otherwise the
// extended key's code, which is never one of the keys that answer a question.
int key_sequence_code(const key_sequence* seq);

// The code for a key that the table does not know.
constexpr int unknown_extended_code = 0xFF;

#endif  // TARVELD_KEY_SEQUENCE_H
