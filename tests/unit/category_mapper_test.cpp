// The stored metadata keys of a category as the domain record shows them.
#include "internal/mappers/category_mapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using entities::Metadata;

TEST(CategoryEntityToResponse, ReadsImageURLAndSortOrderFromTheMetadata) {
  struct Case {
    std::string metadata;
    std::optional<std::string> image_url;
    std::int64_t sort_order;
  };
  // Numbers beyond the 64-bit range must end at the nearest limit: 18446744073709551615 is about
  // twice kMax, and casting 1e300 straight to an integer would be undefined behaviour in C++.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Metadata is free-form JSON, so a value of the wrong type counts as missing instead of failing
  // the mapping. The text "3" is not converted and gives 0, and metadata that is null or a list
  // gives the same defaults as an empty object.
  const Case cases[] = {
      {R"({})", std::nullopt, 0},
      {R"(null)", std::nullopt, 0},
      {R"([1, 2])", std::nullopt, 0},
      {R"({"sort_order": 7, "image_url": "https://cdn.example/t.png"})",
       "https://cdn.example/t.png", 7},
      {R"({"sort_order": -4})", std::nullopt, -4},
      {R"({"sort_order": 2.9})", std::nullopt, 2},    // truncated, not rounded
      {R"({"sort_order": -2.9})", std::nullopt, -2},  // towards zero
      {R"({"sort_order": "3", "image_url": 5})", std::nullopt, 0},
      {R"({"sort_order": true, "image_url": null})", std::nullopt, 0},
      {R"({"sort_order": 18446744073709551615})", std::nullopt, kMax},
      {R"({"sort_order": 1e300})", std::nullopt, kMax},
      {R"({"sort_order": -1e300})", std::nullopt, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metadata);
    entities::Category category;
    category.name = "Tea";
    category.metadata = Metadata::parse(c.metadata);
    const models::CategoryResponse out = mappers::CategoryEntityToResponse(category);
    EXPECT_EQ(out.image_url, c.image_url);
    EXPECT_EQ(out.sort_order, c.sort_order);
    // Odd metadata must not disturb the ordinary fields.
    EXPECT_EQ(out.name, "Tea");
  }
}

}  // namespace
