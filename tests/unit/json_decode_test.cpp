// The shared request-body reader.
#include "internal/contract/json_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Nested(int depth) {
  return "{\"metadata\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST(ParseObject, RefusesNestingBeyondOneHundredLevels) {
  // The object itself is the first level.
  EXPECT_TRUE(contract::ParseObject(Nested(99), "Record").ok());
  const util::Result<contract::Json> deep = contract::ParseObject(Nested(100), "Record");
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().message, "json: nesting deeper than 100 levels");
  // Deep enough to overflow a thread's stack were it built and copied.
  EXPECT_FALSE(contract::ParseObject(Nested(200000), "Record").ok());
}

}  // namespace
