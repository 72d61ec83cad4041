/*
 * Follows page and limit from the query string to the response. Lenient reading replaces what is
 * not an integer with page 1 and limit 10, while strict reading refuses it. Settling then brings
 * the numbers into range, and the offset and the page counts are worked out from them. Each step
 * is tested by itself with plain values.
 */
#include "internal/util/paging.h"

#include <gtest/gtest.h>

#include "internal/contract/pagination.h"
#include "internal/handler/query_params.h"

namespace {

http::Request RequestWithQuery(const std::string& query) {
  http::Request request;
  // A target that cannot be parsed is reported here, not later as a puzzling page number.
  EXPECT_TRUE(request.SetTarget("/api/v1/things" + (query.empty() ? "" : "?" + query)));
  return request;
}

TEST(PagingTest, ReadsPageAndLimitOnlyWhenTheyParseAsIntegers) {
  struct Case {
    std::string query;
    int page;
    int limit;
  };
  // %2B2 decodes to +2 and %2010 to a space and 10; both are read as integers, but a trailing
  // letter as in 5x is not.
  const std::vector<Case> cases = {
      {"", 1, 10},
      {"page=3&limit=25", 3, 25},
      {"page=abc&limit=5x", 1, 10},
      {"page=0&limit=-1", 0, -1},  // taken as given: the validators refuse them
      {"page=%2B2&limit=%2010", 2, 10},
      {"page=99999999999999999999", 1, 10},  // beyond 64 bits: not an integer
      {"page=9999999999&limit=99999999999", 2147483647, 2147483647},  // saturated, then refused
      {"page=-9999999999", -2147483648, 10},
      {"page=%2B-5&limit=--5", 1, 10},
  };
  for (const Case& c : cases) {
    const util::PageQuery query = handler::ReadPageQuery(RequestWithQuery(c.query));
    EXPECT_EQ(query.page, c.page) << c.query;
    EXPECT_EQ(query.limit, c.limit) << c.query;
  }
}

TEST(PagingTest, StrictReadingRefusesWhatIsNotAnInteger) {
  struct Case {
    std::string query;
    std::optional<int> page;  // nullopt: refused
  };
  // The fallback 7 appears in no query, so it can only come from an absent parameter. A leading
  // space is refused here, although the lenient reading accepts it.
  const std::vector<Case> cases = {
      {"", 7},  // absent: the fallback
      {"page=3", 3},
      {"page=-2", -2},  // taken as given: the processors settle it
      {"page=%2B4", 4},
      {"page=9999999999", 2147483647},
      {"page=", std::nullopt},
      {"page", std::nullopt},
      {"page=x", std::nullopt},
      {"page=2.0", std::nullopt},
      {"page=%202", std::nullopt},
      {"page=99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const util::Result<int> page = handler::StrictIntQuery(RequestWithQuery(c.query), "page", 7);
    if (c.page.has_value()) {
      ASSERT_TRUE(page.ok()) << page.error().message;
      EXPECT_EQ(*page, *c.page);
    } else {
      EXPECT_FALSE(page.ok());
    }
  }
}

TEST(PagingTest, SettlingClampsPageAndLimit) {
  struct Case {
    util::PageQuery given;
    util::PageQuery settled;
  };
  // A limit below 1 becomes the default 10, not 1, while one above 100 becomes 100.
  const std::vector<Case> cases = {
      {{3, 25}, {3, 25}}, {{0, 500}, {1, 100}}, {{-5, 0}, {1, 10}},
      {{1, -1}, {1, 10}}, {{2, 100}, {2, 100}}, {{2, 101}, {2, 100}},
  };
  for (const Case& c : cases) {
    const util::PageQuery settled = util::SettlePageQuery(c.given);
    EXPECT_EQ(settled.page, c.settled.page) << c.given.page << " " << c.given.limit;
    EXPECT_EQ(settled.limit, c.settled.limit) << c.given.page << " " << c.given.limit;
  }
}

TEST(PagingTest, OffsetIsLimitTimesPagesBefore) {
  EXPECT_EQ((util::PageQuery{1, 10}).Offset(), 0);
  // Three pages of 10 come before page 4.
  EXPECT_EQ((util::PageQuery{4, 10}).Offset(), 30);
  EXPECT_EQ((util::PageQuery{3, 100}).Offset(), 200);
}

TEST(PagingTest, TotalPagesRoundUp) {
  EXPECT_EQ(util::TotalPages(0, 10), 0);
  // The two functions differ only for an empty list, which has 0 pages or 1.
  EXPECT_EQ(util::TotalPagesAtLeastOne(0, 10), 1);
  EXPECT_EQ(util::TotalPages(25, 10), 3);
  EXPECT_EQ(util::TotalPages(30, 10), 3);
  EXPECT_EQ(util::TotalPages(31, 10), 4);
  EXPECT_EQ(util::TotalPagesAtLeastOne(31, 10), 4);
}

TEST(PagingTest, PaginationRecordsWriteTheirKeysInOrder) {
  // The text is compared because it also fixes the order of the keys. The two records take their
  // values in different orders and name the total differently.
  EXPECT_EQ((contract::PaginationResponse{25, 2, 10, 3}).ToJson().dump(),
            R"({"total_count":25,"page":2,"limit":10,"total_pages":3})");
  EXPECT_EQ((contract::Pagination{2, 10, 25, 3}).ToJson().dump(),
            R"({"page":2,"limit":10,"total":25,"total_pages":3})");
}

}  // namespace
