/*
 * Runs xlsx_sheet_name over a table of titles and the names they must give, from forbidden
 * characters and apostrophes to the cut at 31 units.
 */
#include "report/xlsx_bill.h"

#include <gtest/gtest.h>

namespace {

struct sheet_name_case {
  const char* title;
  const char* name;
};

TEST(XlsxSheetName, CutAndCleanedToWhatASheetNameAllows) {
  // Some literals are split after a hex escape, as in "\xBC" "chenzeile", because the escape would
  // otherwise take in the following c as another digit.
  const sheet_name_case cases[] = {
      {"OFFICE-2", "OFFICE-2"},
      {"", "Bill"},
      {"a[b]c:d*e?f/g\\h", "a_b_c_d_e_f_g_h"},
      {"tab\there", "tab_here"},
      {"'quoted'", "quoted"},
      {"''", "Bill"},
      {"it's", "it's"},
      {"history", "history_"},
      {"0123456789012345678901234567890123456789", "0123456789012345678901234567890"},
      // 31 UTF-16 units: an emoji takes two, and is not cut in half.
      {"\xE6\xA4\x85\xE5\xAD\x90 K\xC3\xBC" "chenzeile", "\xE6\xA4\x85\xE5\xAD\x90 K\xC3\xBC" "chenzeile"},
      {"012345678901234567890123456789\xF0\x9F\x98\x80", "012345678901234567890123456789"},
      {"01234567890123456789012345678\xF0\x9F\x98\x80", "01234567890123456789012345678\xF0\x9F\x98\x80"},
      {"bad\xFF" "byte", "bad\xEF\xBF\xBD" "byte"},
  };
  for (const sheet_name_case& c : cases) {
    EXPECT_EQ(xlsx_sheet_name(c.title), c.name) << c.title;
  }
}

}  // namespace
