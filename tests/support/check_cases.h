#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "internal/validator/validation_failure.h"

namespace testsupport {

// One request check: a change to a valid request and the failure it must
// cause (an empty message when the changed request still passes).
template <typename Request>
struct CheckCase {
  std::string name;
  std::function<void(Request&)> change;
  std::string message;
  std::string code;
};

// Runs check on base changed by each case.
template <typename Request, typename Check>
void ExpectChecks(const Request& base, const std::vector<CheckCase<Request>>& cases, Check check) {
  for (const CheckCase<Request>& c : cases) {
    SCOPED_TRACE(c.name);
    Request request = base;
    c.change(request);
    const validator::Check outcome = check(request);
    if (c.message.empty()) {
      EXPECT_TRUE(outcome.ok()) << outcome->message;
    } else {
      ASSERT_FALSE(outcome.ok());
      EXPECT_EQ(outcome->message, c.message);
      EXPECT_EQ(outcome->code, c.code);
    }
  }
}

}  // namespace testsupport
