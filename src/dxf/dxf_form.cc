#include "dxf/dxf_form.h"

#include <cstring>

#include "tarveld/names.h"

const unsigned char dxf_binary_sentinel[dxf_binary_sentinel_size] = {
    'A', 'u', 't', 'o', 'C', 'A', 'D', ' ',  'B',  'i',  'n',
    'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0x00};

namespace {

bool opens_with_sentinel(const unsigned char* head, std::size_t n) {
  return n >= dxf_binary_sentinel_size &&
         std::memcmp(head, dxf_binary_sentinel, dxf_binary_sentinel_size) == 0;
}

// The size of the UTF-8 byte-order mark at the head, or 0.
std::size_t byte_order_mark(const unsigned char* head, std::size_t n) {
  return n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
}

bool line_blank(unsigned char c) {
  return c == ' ' || c == '\t';
}

// The offset just past a line end (LF or CR LF) at i, or 0 when none is there.
std::size_t past_line_end(const unsigned char* head, std::size_t n, std::size_t i) {
  if (i < n && head[i] == '\r') i++;
  if (i < n && head[i] == '\n') return i + 1;
  return 0;
}

// The offset past a 999 comment group at i (its code line and its value
// line), or 0 when no whole one is there. Many writers open the file with
// one. A zero byte ends the comment unread: a legacy title that has its zero
// byte can hide nothing behind it.
std::size_t past_comment(const unsigned char* head, std::size_t n, std::size_t i) {
  while (i < n && line_blank(head[i])) i++;
  if (n - i < 3 || std::memcmp(head + i, "999", 3) != 0) return 0;
  i += 3;
  while (i < n && line_blank(head[i])) i++;
  i = past_line_end(head, n, i);
  if (i == 0) return 0;
  while (i < n && head[i] != '\n' && head[i] != '\0') i++;
  return i < n && head[i] == '\n' ? i + 1 : 0;
}

}  // namespace

dxf_form dxf_form_of(const unsigned char* head, std::size_t n) {
  if (n > dxf_head_size) n = dxf_head_size;
  if (opens_with_sentinel(head, n)) return dxf_form::binary;
  std::size_t i = byte_order_mark(head, n);
  for (std::size_t after; (after = past_comment(head, n, i)) != 0;) i = after;
  while (i < n && (line_blank(head[i]) || head[i] == '\r' || head[i] == '\n')) i++;
  if (i >= n || head[i] != '0') return dxf_form::none;
  i++;
  while (i < n && line_blank(head[i])) i++;
  i = past_line_end(head, n, i);
  static const char section[] = "SECTION";
  const std::size_t section_size = sizeof section - 1;
  if (i == 0 || n - i < section_size || std::memcmp(head + i, section, section_size) != 0) {
    return dxf_form::none;
  }
  return past_line_end(head, n, i + section_size) != 0 ? dxf_form::ascii : dxf_form::none;
}

dxf_reader_start dxf_start_of(const unsigned char* head, std::size_t n) {
  if (n > dxf_start_size) n = dxf_start_size;
  if (opens_with_sentinel(head, n)) {
    bool two_byte_codes = n >= dxf_start_size && head[dxf_binary_sentinel_size] == 0 &&
                          head[dxf_binary_sentinel_size + 1] == 0;
    return {true, !two_byte_codes, dxf_binary_sentinel_size, 1};
  }
  return {false, false, byte_order_mark(head, n), 1};
}

bool has_dxf_extension(const char* name) {
  return has_extension(name, ".dxf");
}
