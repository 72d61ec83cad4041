#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/util/result.h"

namespace testsupport {

// The status of a result, so that reads and writes fit in one table.
template <typename T>
util::Status StatusOf(const util::Result<T>& result) {
  if (!result.ok()) return result.error();
  return util::Ok();
}

// One repository operation called with another organization's id.
struct ForeignIdCase {
  std::string operation;
  std::function<util::Status()> run;
  // Reads and saves answer not found; writes that do not count rows answer Ok.
  bool reports_not_found = true;
};

// Runs each case: it must answer as for an unknown id (not found, with the
// repository's not-found text), and after each one unchanged (the caller's
// check of the stored rows) must hold.
inline void ExpectAnsweredAsUnknown(const std::vector<ForeignIdCase>& cases,
                                    std::string_view not_found_message,
                                    const std::function<void()>& unchanged) {
  for (const ForeignIdCase& c : cases) {
    SCOPED_TRACE(c.operation);
    const util::Status status = c.run();
    if (c.reports_not_found) {
      ASSERT_FALSE(status.ok());
      EXPECT_TRUE(status.error().IsNotFound()) << status.error().message;
      EXPECT_EQ(status.error().message, not_found_message);
    } else {
      EXPECT_TRUE(status.ok()) << status.error().message;
    }
    unchanged();
  }
}

}  // namespace testsupport
