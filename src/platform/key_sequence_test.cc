/*
 * Feeds each row's bytes one at a time to a key_sequence, then checks that it ended exactly at the
 * last byte and gave the expected code.
 */
#include "platform/key_sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "case_names.h"

namespace {

struct sequence_case {
  std::string after_esc;
  int code;
};

class KeySequence : public ::testing::TestWithParam<sequence_case> {};

TEST_P(KeySequence, BecomesAnExtendedCode) {
  const sequence_case& c = GetParam();
  key_sequence seq;
  // The struct has no initial values, so length is indeterminate until this call.
  key_sequence_start(&seq);
  size_t used = 0;
  // Stops as soon as the sequence is done, so one that ends too soon leaves used short of the
  // row's size.
  while (used < c.after_esc.size() && !key_sequence_done(&seq)) {
    key_sequence_add(&seq, static_cast<unsigned char>(c.after_esc[used++]));
  }
  EXPECT_EQ(used, c.after_esc.size()) << "the sequence ended early";
  // The empty row, a lone Esc, is never done and still has a code, -1.
  EXPECT_TRUE(c.after_esc.empty() || key_sequence_done(&seq));
  EXPECT_EQ(key_sequence_code(&seq), c.code);
  // No extended key may answer the question.
  for (int answer : {int{'Y'}, int{'y'}, int{'N'}, int{'n'}, int{'\r'}, 0x1b})
    EXPECT_NE(key_sequence_code(&seq), answer);
}

// "[1;5A" and "[200~" end properly but are not in the table; "y" is done after one byte and gives
// 0xFF, not the letter.
INSTANTIATE_TEST_SUITE_P(Table, KeySequence,
                         ::testing::Values(sequence_case{"", -1}, sequence_case{"[A", 72},
                                           sequence_case{"[B", 80}, sequence_case{"[C", 77},
                                           sequence_case{"[D", 75}, sequence_case{"OA", 72},
                                           sequence_case{"OP", 59}, sequence_case{"[15~", 63},
                                           sequence_case{"[24~", 134}, sequence_case{"[[A", 59},
                                           sequence_case{"[3~", 83},
                                           sequence_case{"[1;5A", unknown_extended_code},
                                           sequence_case{"y", unknown_extended_code},
                                           sequence_case{"[200~", unknown_extended_code}),
                         row_name());

}  // namespace
