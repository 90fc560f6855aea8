#include "dxf/dxf_form.h"

#include <cstring>

const unsigned char dxf_binary_sentinel[dxf_binary_sentinel_size] = {
    'A', 'u', 't', 'o', 'C', 'A', 'D', ' ',  'B',  'i',  'n',
    'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0x00};

namespace {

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
  if (n >= dxf_binary_sentinel_size &&
      std::memcmp(head, dxf_binary_sentinel, dxf_binary_sentinel_size) == 0) {
    return dxf_form::binary;
  }
  std::size_t i = 0;
  if (n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) i = 3;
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

bool has_dxf_extension(const char* name) {
  std::size_t n = std::strlen(name);
  if (n < 4) return false;
  const char* e = name + n - 4;
  return e[0] == '.' && (e[1] == 'd' || e[1] == 'D') && (e[2] == 'x' || e[2] == 'X') &&
         (e[3] == 'f' || e[3] == 'F');
}
