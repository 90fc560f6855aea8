// The drawing's names and title as the data formats write them: UTF-8, and
// how many terminal columns a UTF-8 text takes.
#ifndef TARVELD_TEXT_ENCODING_H
#define TARVELD_TEXT_ENCODING_H

#include <cstddef>
#include <string>
#include <string_view>

#include "report/bill.h"

// The text in UTF-8, always valid. Bytes of the DOS code page are decoded
// through code page 437 (0x00 to 0x7F as ASCII). UTF-8 is passed through as
// it is, except that each ill-formed sequence (a stray or missing
// continuation byte, an overlong form, a surrogate, a code point above
// U+10FFFF) becomes U+FFFD, one for each maximal ill-formed part, as
// Unicode recommends and as Python's and browsers' decoders do.
std::string to_utf8(std::string_view text, name_encoding encoding);

// A drawing's name or title as a data file writes it: to_utf8, and each
// control character (U+0000 to U+001F, U+007F) U+FFFD, so that no name
// cuts a field where a reader stops at NUL, splits a record or steers the
// terminal that shows the file.
std::string name_to_utf8(std::string_view text, name_encoding encoding);

// The number of terminal columns that text takes, by the rules of the C
// library's wcwidth: 2 for East Asian wide and fullwidth characters, 0 for
// combining marks, zero-width and control characters, 1 for the rest. An
// ill-formed sequence counts as the U+FFFD that to_utf8 makes of it.
std::size_t display_columns(std::string_view utf8);

#endif  // TARVELD_TEXT_ENCODING_H
