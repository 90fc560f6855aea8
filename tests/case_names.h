// Names for the cases of a table, so that a failing one is found by its row.
#ifndef TARVELD_CASE_NAMES_H
#define TARVELD_CASE_NAMES_H

#include <gtest/gtest.h>

#include <string>

struct row_name {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return "row" + std::to_string(info.index + 1);
  }
};

#endif  // TARVELD_CASE_NAMES_H
