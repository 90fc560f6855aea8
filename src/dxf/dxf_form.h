// Which drawings are DXF drawings, told by their first bytes or their name.
//
// An ASCII DXF drawing opens with an optional UTF-8 byte-order mark, 999
// comment groups (as many writers put first), blanks (spaces, tabs, CR, LF),
// the group code 0 with any spaces or tabs around it,
// a line end (LF or CR LF), the value SECTION and another line end. A binary
// DXF drawing opens with the 22-byte sentinel "AutoCAD Binary DXF" CR LF
// Ctrl-Z NUL. A legacy drawing opens with its title, 9 bytes of text that end
// in a zero byte when shorter than 9: such a title can hold "  0" or even
// "0\nSECTIO", but never the line end after SECTION, and a comment never
// passes a zero byte, so a legacy drawing whose title has its zero byte is
// never taken for a DXF one.
#ifndef TARVELD_DXF_FORM_H
#define TARVELD_DXF_FORM_H

#include <cstddef>

enum class dxf_form {
  none,    // not a DXF drawing by its content
  ascii,   // group codes and values as lines of text
  binary,  // the binary sentinel, then group codes and typed values
};

// The most bytes of a drawing's head that dxf_form_of looks at. Blanks that
// push the first group past them hide an ASCII drawing from recognition by
// content (its name can still tell).
constexpr std::size_t dxf_head_size = 128;

// The size of the binary sentinel.
constexpr std::size_t dxf_binary_sentinel_size = 22;
extern const unsigned char dxf_binary_sentinel[dxf_binary_sentinel_size];

// The form of a drawing whose first n bytes are at head: all of the file when
// n is below dxf_head_size, else its first dxf_head_size bytes (more are not
// looked at).
dxf_form dxf_form_of(const unsigned char* head, std::size_t n);

// Whether the file name ends in ".dxf", in any case.
bool has_dxf_extension(const char* name);

#endif  // TARVELD_DXF_FORM_H
