/*
 * Checks text for well-formed UTF-8, and converts Windows-1252 to UTF-8 through the platform's
 * code page, or byte by byte where that fails.
 */
#include "costs/windows_1252.h"

#include "platform/codepage.h"
#include "tarveld/utf8.h"

bool is_utf8_text(std::string_view text) {
  return well_formed_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string from_windows_1252(std::string_view text) {
  std::string out;
  if (!append_code_page_text(code_page_western, reinterpret_cast<const unsigned char*>(text.data()),
                             text.size(), &out)) {
    // A platform without the code page: only ASCII is certain.
    out.clear();
    for (char c : text) {
      // Where char is signed, 0xE9 without the cast is -23 and would pass as ASCII.
      if (static_cast<unsigned char>(c) < 0x80) {
        out.push_back(c);
      } else {
        append_utf8(&out, replacement_character);
      }
    }
  }
  return out;
}
