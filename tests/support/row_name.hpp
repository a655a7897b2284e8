#pragma once

// The names ctest lists for the rows of a parameterised table.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vemra::testing {

// `text` as a test name: each run of characters other than ASCII letters and
// digits becomes one underscore, none at either end.
std::string test_name(std::string_view text);

// The name generator of a table whose rows carry their sentence as `name`:
// INSTANTIATE_TEST_SUITE_P(Suite, Table, ::testing::ValuesIn(rows), RowName{}).
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return test_name(info.param.name);
  }
};

}  // namespace vemra::testing
