#include <gtest/gtest.h>

#include <string>

#include "report/account.h"
#include "report/text_encoding.h"

namespace {

// Every byte in every place of texts short and long, against the rule taken
// a byte at a time: standard error keeps a byte unless it is C0 or DEL, and
// a quoted name that is not UTF-8 is read through code page 437.
TEST(AccountLine, EachByteInEachPlaceOfTextsOfEveryLength) {
  for (std::size_t length = 1; length <= 19; length++) {
    for (std::size_t at = 0; at < length; at++) {
      for (int b = 0; b < 256; b++) {
        std::string text(length, 'a' + static_cast<char>(at % 26));
        text[at] = static_cast<char>(b);
        std::string kept = text;
        if (b < 0x20 || b == 0x7F) kept = text.substr(0, at) + "\xEF\xBF\xBD" + text.substr(at + 1);
        ASSERT_EQ(account_line(text), "tarveld: " + kept + "\n") << length << " " << at << " " << b;
        std::string quoted = b < 0x80 ? text : to_utf8(text, name_encoding::dos_code_page);
        ASSERT_EQ(account_quoted(text), "'" + quoted + "'") << length << " " << at << " " << b;
      }
    }
  }
}

}  // namespace
