#pragma once

#include <gtest/gtest.h>

#include <string>

namespace velmaro::testing {

// Names each row of a case table after its `name` member, so a failure reads as the behaviour.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& row) const {
    return row.param.name;
  }
};

}  // namespace velmaro::testing
