// Code page conversion through the system: to UTF-16 with
// MultiByteToWideChar, then to UTF-8 with WideCharToMultiByte.
#include <windows.h>

#include <vector>

#include "platform/codepage.h"

namespace {

const char replacement[] = "\xEF\xBF\xBD";

void append_wide(const wchar_t* wide, int count, std::string* out) {
  if (count <= 0) return;
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, count, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  std::size_t at = out->size();
  out->resize(at + static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, wide, count, &(*out)[at], size, nullptr, nullptr);
}

// Converts the bytes as one piece; false when one of them is undefined.
bool append_strict(unsigned code_page, const unsigned char* bytes, int n, std::string* out) {
  const char* text = reinterpret_cast<const char*>(bytes);
  int count = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text, n, nullptr, 0);
  if (count <= 0) return false;
  std::vector<wchar_t> wide(static_cast<std::size_t>(count));
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text, n, wide.data(), count);
  append_wide(wide.data(), count, out);
  return true;
}

}  // namespace

bool append_code_page_text(unsigned code_page, const unsigned char* bytes, std::size_t n,
                           std::string* out) {
  if (!IsValidCodePage(code_page)) return false;
  if (n == 0) return true;
  if (n <= 0x7FFFFFFF && append_strict(code_page, bytes, static_cast<int>(n), out)) return true;
  // Without MB_ERR_INVALID_CHARS the system would put the code page's own
  // default character (a katakana dot in 932) where a byte is undefined: take
  // the text a character at a time instead, and mark each bad one as UTF-8 does.
  for (std::size_t i = 0; i < n;) {
    int length = IsDBCSLeadByteEx(code_page, bytes[i]) && i + 1 < n ? 2 : 1;
    if (!IsDBCSLeadByteEx(code_page, bytes[i]) || i + 1 < n) {
      if (!append_strict(code_page, bytes + i, length, out)) out->append(replacement);
    } else {
      out->append(replacement);  // a lead byte with nothing after it
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// The system's conversion keeps no state to open: each text is converted
// whole.
code_page_converter::~code_page_converter() = default;

bool code_page_converter::append(const unsigned char* bytes, std::size_t n, std::string* out) {
  return append_code_page_text(code_page_, bytes, n, out);
}
