// The order queries (GET /orders and /orders/:id) against the real server and
// PostgreSQL: newest first with the items, every filter, dates from midnight
// UTC, the search on the number, paging, the refused queries, one order by id,
// organization scope.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/api_fixture.h"
#include "tests/support/envelopes.h"
#include "tests/support/order_fixture.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;
using testsupport::Success;

using Caller = testsupport::CatalogueCaller;
using Ids = std::vector<std::string>;

// Creates orders through the API, overwrites in the database the columns a test depends on, then
// reads them back over HTTP and compares whole answers. SetUp leaves one product in product_,
// OrderAt and OrdersOneMinuteApart sell it at chosen instants, and List with IdsOf turns an answer
// into a sequence of ids. Expected sequences are written newest first, so each comparison checks
// the sort as well as the selection. A helper that creates orders needs SetUp to have finished,
// because it uses the signed-in admin and the product.
class OrderQueriesTest : public testsupport::OrderTest {
 protected:
  // The base set-up can skip the test or fail fatally, and either one only returns from the base
  // method. Without the check the product request would still run, on a fixture that is not ready.
  void SetUp() override {
    OrderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    product_ = NewProduct(admin_, {{"price", 7.5}})["id"];
  }

  // GET /orders with the query; answers data, the answer must be 200.
  static ordered_json List(const Caller& caller, const std::string& query) {
    // The query carries its own leading "?" or is empty. The check is EXPECT because the fatal
    // ASSERT macros of googletest need a function that returns void, and this one returns the
    // data.
    const HttpAnswer answer = Call(caller, "GET", "/orders" + query);
    EXPECT_EQ(answer.status, 200) << query << " answered " << answer.body;
    return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
  }
  ordered_json List(const std::string& query) const { return List(admin_, query); }

  // Keeps the order of the answer, so comparing two Ids with EXPECT_EQ also fails when the right
  // orders come in the wrong sequence.
  static Ids IdsOf(const ordered_json& list) {
    Ids ids;
    for (const ordered_json& order : list["orders"]) ids.push_back(order["id"]);
    return ids;
  }

  // An order of the admin's product at outlet, created at the instant given
  // (RFC 3339): no endpoint sets the creation time.
  std::string OrderAt(const std::string& created_at, const std::string& outlet) const {
    // The order is made through the API first, so that it gets a real number, items and totals;
    // only its creation time is then replaced. SetOrder takes the assignment as SQL text, hence
    // the single quotes around the instant.
    const std::string id =
        Created(admin_, OrderBody(outlet, ordered_json::array({Line(product_, 1)})))["id"];
    SetOrder(id, "created_at = '" + created_at + "'");
    return id;
  }
  std::string OrderAt(const std::string& created_at) const { return OrderAt(created_at, outlet_); }

  // count orders one minute apart from 2025-01-01T10:00Z; answers them oldest first.
  Ids OrdersOneMinuteApart(int count) const {
    // The index becomes the minute, padded to two digits: 4 gives 10:04. Count must stay at 60 or
    // below, since index 60 would give the invalid time 10:60. Orders are also created in this
    // sequence, so their numbers rise along with their times.
    Ids ids;
    for (int i = 0; i < count; ++i) {
      const std::string minute = (i < 10 ? "0" : "") + std::to_string(i);
      ids.push_back(OrderAt("2025-01-01T10:" + minute + ":00Z"));
    }
    return ids;
  }

  // Only reverses, without looking at times: the input must already be oldest first, with orders
  // of the same instant in ascending id.
  static Ids NewestFirst(Ids oldest_first) {
    return Ids(oldest_first.rbegin(), oldest_first.rend());
  }

  // Id of the product priced 7.5, which the subtotal check relies on.
  std::string product_;
};

// Twelve orders are two more than the default limit of 10, so one list shows the defaults, the cut
// between the pages and the rest on page 2.
TEST_F(OrderQueriesTest, ListsTheFirstTenNewestFirstWithTheirItems) {
  Ids ids = OrdersOneMinuteApart(12);
  // Two orders of one instant come by id, descending.
  SetOrder(ids[4], "created_at = '2025-01-01T10:04:30Z'");
  // 10:04:30 still lies between order 3 at 10:03 and order 6 at 10:06, so the pair keeps its place
  // in the list and only the sequence within it is open. The swap below puts the smaller id first,
  // and the reversal then yields the larger one first.
  SetOrder(ids[5], "created_at = '2025-01-01T10:04:30Z'");
  if (ids[4] > ids[5]) std::swap(ids[4], ids[5]);
  const Ids newest_first = NewestFirst(ids);

  const ordered_json first = List("");
  // The four paging fields plus the orders: a field added to the answer fails here.
  EXPECT_EQ(first.size(), 5u);
  EXPECT_EQ(first["total_count"], 12);
  EXPECT_EQ(first["page"], 1);
  EXPECT_EQ(first["limit"], 10);
  EXPECT_EQ(first["total_pages"], 2);
  // Holds ids[11] down to ids[2], so the tied pair falls inside this page and its sequence is
  // checked.
  EXPECT_EQ(IdsOf(first), Ids(newest_first.begin(), newest_first.begin() + 10));
  // Each order as it is answered alone, items included.
  for (const ordered_json& order : first["orders"]) {
    SCOPED_TRACE(order["id"].get<std::string>());
    EXPECT_EQ(Call("GET", Order(order["id"])).Json(), Success(order));
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(order["order_items"].size(), 1u);
    EXPECT_EQ(order["order_items"][0]["product_id"], product_);
    EXPECT_EQ(order["subtotal"], 7.5);
  }
  EXPECT_EQ(IdsOf(List("?page=2")), Ids(newest_first.begin() + 10, newest_first.end()));
}

// Six orders differ in outlet, user, customer, type, status or flags, so that each filter has
// orders to keep and orders to drop. They lie one minute apart, which fixes the expected sequence.
TEST_F(OrderQueriesTest, EveryFilterNarrowsTheList) {
  const std::string second_outlet = NewOutlet(admin_);
  const testsupport::SeededUser seeded =
      testsupport::SeedUser(*db_, admin_.tenant.organization_id, "manager");
  // A copy of the admin with only the token replaced: the manager works in the same organization,
  // and the user_id filter can tell the two users' orders apart.
  Caller manager = admin_;
  manager.token = testsupport::Login(server_->Client(), seeded.email, seeded.password);
  const std::string customer = NewCustomer(admin_);
  // Does what OrderAt does, but for a chosen caller and with extra body fields such as the type or
  // the customer.
  const auto at = [&](const Caller& caller, const std::string& outlet, ordered_json fields,
                      const std::string& created_at) {
    const std::string id = Created(
        caller,
        OrderBody(outlet, ordered_json::array({Line(product_, 1)}), std::move(fields)))["id"];
    SetOrder(id, "created_at = '" + created_at + "'");
    return id;
  };
  const std::string dine_in = at(admin_, outlet_, ordered_json::object(), "2025-02-01T08:00:00Z");
  const std::string takeout =
      at(admin_, second_outlet, {{"order_type", "takeout"}}, "2025-02-01T08:01:00Z");
  const std::string managed =
      at(manager, outlet_, {{"order_type", "delivery"}, {"customer_id", customer}},
         "2025-02-01T08:02:00Z");
  const std::string paid = at(admin_, outlet_, ordered_json::object(), "2025-02-01T08:03:00Z");
  SetOrder(paid, "status = 'completed', payment_status = 'completed'");
  const std::string voided = at(admin_, outlet_, ordered_json::object(), "2025-02-01T08:04:00Z");
  // Only the named columns change. The payment status of this order stays pending, which is why it
  // appears under payment_status=pending but not under status=pending.
  SetOrder(voided, "status = 'cancelled', is_void = true");
  const std::string refunded = at(admin_, outlet_, ordered_json::object(), "2025-02-01T08:05:00Z");
  SetOrder(refunded, "is_refund = true");

  const Ids all = {refunded, voided, paid, managed, takeout, dine_in};
  const Ids not_voided = {refunded, paid, managed, takeout, dine_in};
  // A well-formed id that no customer has. It filters down to nothing, unlike a malformed id,
  // which is dropped and leaves the whole list.
  const std::string unknown = util::Uuid::NewV4().ToString();
  // Flags accept several spellings, such as 1, T and True, while yes and no count as absent. Order
  // types are compared with case, so DINE_IN finds nothing. Filters given together must all hold:
  // the first outlet, dine_in and not voided leave three of the six.
  const std::pair<std::string, Ids> cases[] = {
      {"", all},
      {"?outlet_id=" + second_outlet, {takeout}},
      {"?outlet_id=" + outlet_, {refunded, voided, paid, managed, dine_in}},
      {"?user_id=" + UserID(manager), {managed}},
      {"?user_id=" + UserID(admin_), {refunded, voided, paid, takeout, dine_in}},
      {"?customer_id=" + customer, {managed}},
      {"?customer_id=" + unknown, {}},
      {"?order_type=takeout", {takeout}},
      {"?order_type=delivery", {managed}},
      {"?order_type=DINE_IN", {}},
      {"?status=completed", {paid}},
      {"?status=cancelled", {voided}},
      {"?status=pending", {refunded, managed, takeout, dine_in}},
      {"?payment_status=completed", {paid}},
      {"?payment_status=pending", {refunded, voided, managed, takeout, dine_in}},
      {"?is_void=true", {voided}},
      {"?is_void=1", {voided}},
      {"?is_void=T", {voided}},
      {"?is_void=false", not_voided},
      {"?is_void=F", not_voided},
      {"?is_void=0", not_voided},
      {"?is_refund=True", {refunded}},
      {"?is_refund=FALSE", {voided, paid, managed, takeout, dine_in}},
      {"?outlet_id=" + outlet_ + "&order_type=dine_in&is_void=false", {refunded, paid, dine_in}},
      // Values that are not of their kind are ignored, and so is the organization.
      {"?is_void=yes", all},
      {"?is_refund=no", all},
      {"?outlet_id=abc", all},
      {"?user_id=" + unknown.substr(1), all},
      {"?customer_id=nope", all},
      {"?organization_id=abc", all},
      {"?organization_id=" + util::Uuid::NewV4().ToString(), all},
  };
  for (const auto& [query, expected] : cases) {
    SCOPED_TRACE(query);
    const ordered_json list = List(query);
    EXPECT_EQ(IdsOf(list), expected);
    EXPECT_EQ(list["total_count"], expected.size());
    // At most six orders match, fewer than the default limit of 10, so there is one page, or none
    // when nothing matches.
    EXPECT_EQ(list["total_pages"], expected.empty() ? 0 : 1);
  }
}

// The four orders sit on and around two midnights, so that moving a bound by a day or making it
// exclusive changes at least one expected list.
TEST_F(OrderQueriesTest, DatesFilterFromMidnightUtcOfTheDay) {
  const std::string before = OrderAt("2025-03-30T12:00:00Z");
  const std::string midnight = OrderAt("2025-03-31T00:00:00Z");
  const std::string morning = OrderAt("2025-03-31T10:00:00Z");
  const std::string next_day = OrderAt("2025-04-01T00:00:00Z");
  const Ids all = {next_day, morning, midnight, before};
  // Both bounds include their own instant. With from and to on 2025-03-31 the range is the single
  // instant 00:00, which keeps midnight and drops the order of 10:00. A value in another format
  // leaves the list whole instead of being refused, even a month without its leading zero.
  const std::pair<std::string, Ids> cases[] = {
      {"?date_from=2025-03-31", {next_day, morning, midnight}},
      // Up to midnight at the start of the day: the rest of that day is out.
      {"?date_to=2025-03-31", {midnight, before}},
      {"?date_from=2025-03-31&date_to=2025-04-01", {next_day, morning, midnight}},
      {"?date_from=2025-03-31&date_to=2025-03-31", {midnight}},
      {"?date_from=2025-04-02", {}},
      // Only dates count; anything else is ignored.
      {"?date_from=2025-03-31T10:00:00Z", all},
      {"?date_to=2025-03-31T10:00:00Z", all},
      {"?date_from=2025/03/31", all},
      {"?date_from=31-03-2025", all},
      {"?date_to=2025-3-31", all},
      {"?date_from=0000-01-01", all},  // before year 1: no date the database stores
      {"?date_to=0000-01-01", all},
      {"?date_to=", all},
  };
  for (const auto& [query, expected] : cases) {
    SCOPED_TRACE(query);
    EXPECT_EQ(IdsOf(List(query)), expected);
  }
}

TEST_F(OrderQueriesTest, SearchMatchesPartOfTheNumber) {
  // Numbers follow creation, so ids[n] carries number n + 1.
  const Ids ids = OrdersOneMinuteApart(12);  // numbered 000001 to 000012
  const Ids newest_first = NewestFirst(ids);
  const std::string number_12 = Call("GET", Order(ids[11])).Json()["data"]["order_number"];
  // The seven characters are the slash and six digits. The cases below build on this numbering, so
  // a different one stops the test here.
  ASSERT_EQ(number_12.substr(number_12.size() - 7), "/000012");
  // The text may match anywhere in the number: 0001 occurs in 000010, 000011 and 000012, and at
  // the start of none but also at the end of 000001, hence indexes 9, 10, 11 and 0. Where all
  // twelve are expected the limit is raised to 20, since the default would cut the list at 10. An
  // empty search does not filter.
  const std::pair<std::string, Ids> cases[] = {
      {"?search=0001", {ids[11], ids[10], ids[9], ids[0]}},
      {"?search=000012", {ids[11]}},
      {"?search=" + number_12, {ids[11]}},
      {"?limit=20&search=ord/", newest_first},  // regardless of case
      {"?search=999", {}},
      {"?limit=20&search=", newest_first},
  };
  for (const auto& [query, expected] : cases) {
    SCOPED_TRACE(query);
    EXPECT_EQ(IdsOf(List(query)), expected);
  }
}

TEST_F(OrderQueriesTest, PagesSplitTheList) {
  const Ids newest_first = NewestFirst(OrdersOneMinuteApart(25));
  // Joining the pages and comparing the whole shows an order that is repeated or lost at a page
  // boundary, which the sizes alone would not.
  Ids paged;
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const ordered_json list = List("?limit=10&page=" + std::to_string(page));
    EXPECT_EQ(list["orders"].size(), page == 3 ? 5u : 10u);
    EXPECT_EQ(list["total_count"], 25);
    EXPECT_EQ(list["page"], page);
    EXPECT_EQ(list["limit"], 10);
    // The division rounds up: 25 orders at 10 a page make 10, 10 and 5.
    EXPECT_EQ(list["total_pages"], 3);
    for (const std::string& id : IdsOf(list)) paged.push_back(id);
  }
  EXPECT_EQ(paged, newest_first);
  // A page past the end is answered, not refused: it repeats the page asked for and keeps the real
  // totals. Objects of ordered_json compare in key order, so the sequence of the fields counts
  // too.
  EXPECT_EQ(List("?page=4&limit=10"), (ordered_json{{"orders", ordered_json::array()},
                                                    {"total_count", 25},
                                                    {"page", 4},
                                                    {"limit", 10},
                                                    {"total_pages", 3}}));
  EXPECT_EQ(IdsOf(List("?limit=100")), newest_first);
  // 25 orders fill one page of 25 exactly, with no empty page after it; at 24 a page one order is
  // left over and needs a second.
  EXPECT_EQ(List("?limit=25")["total_pages"], 1);
  EXPECT_EQ(List("?limit=24")["total_pages"], 2);
  EXPECT_EQ(IdsOf(List("?limit=1&page=25")), Ids{newest_first.back()});

  // No orders at all: an empty array and no pages.
  const Caller fresh = SignIn("admin");
  EXPECT_EQ(Call(fresh, "GET", "/orders").Json(), Success({{"orders", ordered_json::array()},
                                                           {"total_count", 0},
                                                           {"page", 1},
                                                           {"limit", 10},
                                                           {"total_pages", 0}}));
  EXPECT_EQ(List(fresh, "?page=3&limit=5"), (ordered_json{{"orders", ordered_json::array()},
                                                          {"total_count", 0},
                                                          {"page", 3},
                                                          {"limit", 5},
                                                          {"total_pages", 0}}));
}

TEST_F(OrderQueriesTest, RefusedQueries) {
  // The single order that the accepted queries at the end must count.
  NewOrder(admin_, product_);
  const std::string page_min =
      "Key: 'ListOrdersRequest.page' Error:Field validation for 'page' failed on the 'min' tag";
  const std::string limit_min =
      "Key: 'ListOrdersRequest.limit' Error:Field validation for 'limit' failed on the 'min' tag";
  const std::string limit_max =
      "Key: 'ListOrdersRequest.limit' Error:Field validation for 'limit' failed on the 'max' tag";
  struct Case {
    std::string query;
    std::string code;
    std::string cause;
  };
  // Both numbers are parsed before either range is checked: page=0 with limit=abc reports only the
  // text that is not an integer. Range failures are collected, page first, and joined by a line
  // break. In the text cases, FF never occurs in UTF-8, and C3 opens a two-byte character that 28
  // cannot complete.
  const Case cases[] = {
      {"?page=abc", "invalid_query_parameters", R"(not an integer: "abc")"},
      {"?limit=abc", "invalid_query_parameters", R"(not an integer: "abc")"},
      {"?limit=1.5", "invalid_query_parameters", R"(not an integer: "1.5")"},
      {"?page=abc&limit=0", "invalid_query_parameters", R"(not an integer: "abc")"},
      {"?page=0&limit=abc", "invalid_query_parameters", R"(not an integer: "abc")"},
      {"?page=0", "validation_failed", page_min},
      {"?page=-1", "validation_failed", page_min},
      {"?limit=0", "validation_failed", limit_min},
      {"?limit=101", "validation_failed", limit_max},
      {"?page=0&limit=101", "validation_failed", page_min + "\n" + limit_max},
      // Texts the database cannot compare: not UTF-8, or holding NUL.
      {"?search=%FF", "validation_failed", "invalid search"},
      {"?order_type=dine%00in", "validation_failed", "invalid order_type"},
      {"?status=%C3%28", "validation_failed", "invalid status"},
      {"?payment_status=%00", "validation_failed", "invalid payment_status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", "/orders" + c.query);
    // Refusals of bad input come with status 500 as well, so the code and the cause are what tells
    // them apart.
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), OrderError(c.code, "ListOrders", c.cause));
  }
  // The bounds themselves pass.
  for (const std::string query : {"?limit=1", "?limit=100", "?page=1&limit=100"}) {
    SCOPED_TRACE(query);
    EXPECT_EQ(List(query)["total_count"], 1);
  }
}

TEST_F(OrderQueriesTest, GetAnswersOneOrderOrRefuses) {
  // Quantity 2, and the answer to the creation is kept whole: reading the order must return
  // exactly the same data.
  const ordered_json created = NewOrder(admin_, product_, 2);
  EXPECT_EQ(Call("GET", Order(created["id"])).Json(), Success(created));

  const std::string unknown = util::Uuid::NewV4().ToString();
  // The cases go one step further each time. The length is checked before the characters, so 37
  // characters fail on length and 36 letters z on format. The zero id parses but is refused as an
  // order id, and only the unknown one gets as far as the lookup.
  const std::pair<std::string, ordered_json> cases[] = {
      {"abc", OrderError("invalid_id", "GetOrderByID", "invalid UUID length: 3")},
      {unknown + "0", OrderError("invalid_id", "GetOrderByID", "invalid UUID length: 37")},
      {"zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz",
       OrderError("invalid_id", "GetOrderByID", "invalid UUID format")},
      {kZeroID, OrderError("internal_error", "GetOrderByID", "invalid order ID")},
      {unknown, OrderError("internal_error", "GetOrderByID",
                           "failed to get order: order not found: record not found")},
  };
  for (const auto& [id, refused] : cases) {
    SCOPED_TRACE(id);
    const HttpAnswer answer = Call("GET", Order(id));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), refused);
  }
}

// Sets up two organizations with orders of their own, then checks that the list, the filters and
// the reading by id each keep to the caller's.
TEST_F(OrderQueriesTest, AnotherOrganizationsOrdersStayOutOfSight) {
  const Caller other = SignIn("admin");
  const std::string foreign_outlet = other.tenant.outlet_id.ToString();
  const std::string foreign_product = NewProduct(other)["id"];
  const std::string foreign_customer = NewCustomer(other);
  const std::string foreign_order = NewOrder(other, foreign_product)["id"];
  // A second foreign order, this one with a customer, so that the customer_id filter below would
  // have something to find if it reached across organizations.
  const std::string foreign_customers_order =
      Created(other, OrderBody(foreign_outlet, ordered_json::array({Line(foreign_product, 1)}),
                               {{"customer_id", foreign_customer}}))["id"];
  const std::string own = NewOrder(admin_, product_)["id"];
  const std::string unknown = util::Uuid::NewV4().ToString();

  // Both organizations' first orders carry the same number.
  EXPECT_EQ(IdsOf(List("")), Ids{own});
  // The organization comes from the caller; naming another one in the query changes nothing.
  EXPECT_EQ(IdsOf(List("?organization_id=" + other.tenant.organization_id.ToString())), Ids{own});
  EXPECT_EQ(IdsOf(List("?search=000001")), Ids{own});
  // The order with the customer was created later and so comes first. The outer parentheses keep
  // the macro from splitting the braces at the comma.
  EXPECT_EQ(IdsOf(List(other, "")), (Ids{foreign_customers_order, foreign_order}));

  // Filtering by their ids answers as by unknown ones.
  for (const auto& [filter, foreign_id] :
       std::vector<std::pair<std::string, std::string>>{{"outlet_id", foreign_outlet},
                                                        {"user_id", UserID(other)},
                                                        {"customer_id", foreign_customer}}) {
    SCOPED_TRACE(filter);
    const HttpAnswer answer = Call("GET", "/orders?" + filter + "=" + foreign_id);
    const HttpAnswer missing = Call("GET", "/orders?" + filter + "=" + unknown);
    EXPECT_EQ(answer.status, 200);
    // The whole bodies are compared, so nothing in the answer tells an id that exists elsewhere
    // from one that exists nowhere.
    EXPECT_EQ(answer.body, missing.body);
    EXPECT_EQ(answer.Json()["data"]["orders"], ordered_json::array());
  }

  const HttpAnswer answer = Call("GET", Order(foreign_order));
  const HttpAnswer missing = Call("GET", Order(unknown));
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.status, missing.status);
  EXPECT_EQ(answer.body, missing.body);
  EXPECT_EQ(answer.Json(), OrderError("internal_error", "GetOrderByID",
                                      "failed to get order: order not found: record not found"));
  // The owner can read the same order, which shows that the refusal above came from the
  // organization and not from a missing order.
  EXPECT_EQ(Call(other, "GET", Order(foreign_order)).status, 200);
}

}  // namespace
