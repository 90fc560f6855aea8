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
#include <cstdint>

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

// How a DXF reader reads and where it starts: the form of the file, told
// from its head, and the group it starts with.
struct dxf_reader_start {
  bool binary;
  bool one_byte_codes;  // binary: an R12 file's codes
  std::uint64_t offset;  // of the reader's first group in the file
  std::uint64_t line;    // ASCII: its line
};

// The bytes of a drawing's head that dxf_start_of looks at: the sentinel and
// the first two bytes after it.
constexpr std::size_t dxf_start_size = dxf_binary_sentinel_size + 2;

// How a drawing known as DXF (by its content or its name) is read from its
// first byte, told from its first n bytes at head (all of the file when n
// is below dxf_start_size): as binary when it opens with the sentinel, its
// first group after it, with one-byte codes unless the two bytes after the
// sentinel are zero (0 SECTION with a two-byte code); else as ASCII, its
// first group after the byte-order mark if there is one.
dxf_reader_start dxf_start_of(const unsigned char* head, std::size_t n);

// Whether the file name ends in ".dxf", in any case.
bool has_dxf_extension(const char* name);

#endif  // TARVELD_DXF_FORM_H
