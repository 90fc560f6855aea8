// The names of a DXF drawing as UTF-8 text.
//
// Drawings of R2007 ($ACADVER AC1021) and later keep their text in UTF-8;
// earlier ones in the code page that $DWGCODEPAGE names (ANSI_1252 when it
// names none that is known). Either may spell a character as an escape:
// \U+XXXX, a UTF-16 unit in four hexadecimal digits of either case (a high
// and a low surrogate in two escapes make one character), and \M+nXXXX, a
// double-byte character XXXX of the code page that n names: 1 is 932, 2 is
// 950, 3 is 949, 4 is 1361 and 5 is 936. Anything that does not decode
// (invalid UTF-8, a byte the code page does not define, a lone surrogate,
// U+0000) becomes U+FFFD.
#ifndef TARVELD_DXF_NAMES_H
#define TARVELD_DXF_NAMES_H

#include <cstddef>
#include <string>

#include "platform/codepage.h"

struct dxf_text_encoding {
  bool utf8;           // R2007 and later
  unsigned code_page;  // the code page of earlier drawings
};

// The encoding of a drawing whose $ACADVER and $DWGCODEPAGE values are these
// (empty when the drawing has none).
dxf_text_encoding dxf_encoding_of(const std::string& acadver, const std::string& codepage);

// The UTF-8 text of the n raw bytes of a name, converted through the
// drawing's converters (which keep what they open for its next names).
std::string dxf_name_text(const unsigned char* raw, std::size_t n, const dxf_text_encoding& e,
                          code_page_converters* converters);
// The same, for a name on its own.
std::string dxf_name_text(const unsigned char* raw, std::size_t n, const dxf_text_encoding& e);

// The key by which names compare: the text with a to z taken as A to Z (no
// other letter is folded).
std::string dxf_name_key(const std::string& text);

#endif  // TARVELD_DXF_NAMES_H
