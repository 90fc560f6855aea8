// The names of a DXF drawing as UTF-8 text.
//
// Drawings of R2007 ($ACADVER AC1021) and later keep their text in UTF-8;
// earlier ones in the code page that $DWGCODEPAGE names (ANSI_1252 when it
// names none that is known), except that a name whose bytes are valid UTF-8
// with at least one multi-byte sequence is read as UTF-8 whatever the code
// page: writers such as GDAL put UTF-8 into drawings that declare a Windows
// code page, and a real Windows-1252 name practically never forms valid
// multi-byte UTF-8. Either may spell a character as an escape:
// \U+XXXX, a UTF-16 unit in four hexadecimal digits of either case (a high
// and a low surrogate in two escapes make one character), and \M+nXXXX, a
// double-byte character XXXX of the code page that n names: 1 is 932, 2 is
// 950, 3 is 949, 4 is 1361 and 5 is 936. Anything that does not decode
// (invalid UTF-8, a byte the code page does not define, a lone surrogate),
// and every control character (U+0000 to U+001F and U+007F, whether a byte
// or an escape spells it), becomes U+FFFD: a name is never control.
#ifndef TARVELD_DXF_NAMES_H
#define TARVELD_DXF_NAMES_H

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/codepage.h"

struct dxf_text_encoding {
  bool utf8;           // R2007 and later
  unsigned code_page;  // the code page of earlier drawings
};

// The encoding of a drawing whose $ACADVER and $DWGCODEPAGE values are these
// (empty when the drawing has none).
dxf_text_encoding dxf_encoding_of(const std::string& acadver, const std::string& codepage);

// The UTF-8 text of the n raw bytes of a name. converter, when given, is
// the drawing's own converter from e.code_page, kept open for its names.
std::string dxf_name_text(const unsigned char* raw, std::size_t n, const dxf_text_encoding& e,
                          code_page_converter* converter = nullptr);

// Whether the n raw bytes of a name are its text as they stand, as most
// names are: printable ASCII with no escape, in an encoding that keeps ASCII.
bool dxf_name_is_own_text(const unsigned char* raw, std::size_t n, const dxf_text_encoding& e);

// The same text, added to the end of *out.
void append_dxf_name_text(std::string* out, const unsigned char* raw, std::size_t n,
                          const dxf_text_encoding& e, code_page_converter* converter = nullptr);

// Whether a decoded name holds a U+FFFD: something in its bytes could not be
// decoded. The one test of it, whatever the decoding turns into U+FFFD.
bool dxf_name_undecodable(std::string_view text);

// The key by which names compare: the text with a to z taken as A to Z (no
// other letter is folded).
std::string dxf_name_key(const std::string& text);

#endif  // TARVELD_DXF_NAMES_H
