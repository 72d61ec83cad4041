// The stock endpoints (/inventory) against the real server and PostgreSQL:
// one row per product and outlet (also under concurrent creates), relative
// adjustments floored at 0, the checks of every request, the low- and
// zero-stock lists, list filters and paging, organization scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "internal/db/statement.h"
#include "internal/util/time_util.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/stock_fixture.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;
using testsupport::RequestError;
using testsupport::Success;

using Caller = testsupport::CatalogueCaller;

// Sends stock requests as an admin and compares the answers with what the database then holds.
// Stocked and Adjusted make rows through the API; StoredRow, RowsOf and MovementsOf read the
// inventory table and its ledger past it. Tests make their own products, so counts by product
// start at 0. Refusals are written as tables of requests that ExpectRefused runs, after which the
// test itself checks that nothing was stored. List answers are compared in full, with the expected
// rows put in order by InListOrder.
class InventoryTest : public testsupport::StockTest {
 protected:
  // Takes any text, so a test can also build a path with a malformed id such as "42".
  static std::string Stock(const std::string& id) { return "/inventory/" + id; }
  static std::string StockOf(const ordered_json& row) {
    return Stock(row["id"].get<std::string>());
  }

  // A new product has neither a stock row nor a ledger entry, which the checks for 0 rows rely on.
  std::string NewProductID() const { return NewProduct(admin_)["id"]; }

  static ordered_json StockBody(const std::string& product_id, const std::string& outlet_id,
                                std::int64_t quantity, std::int64_t reorder_level) {
    return {{"outlet_id", outlet_id},
            {"product_id", product_id},
            {"quantity", quantity},
            {"reorder_level", reorder_level}};
  }
  // Creates a stock row through the API; the answer must be 200.
  static ordered_json Stocked(const Caller& caller, const std::string& product_id,
                              const std::string& outlet_id, std::int64_t quantity,
                              std::int64_t reorder_level) {
    const HttpAnswer answer =
        Call(caller, "POST", "/inventory",
             StockBody(product_id, outlet_id, quantity, reorder_level).dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    // After a failed create the caller still gets a well-formed id, so StockOf and StoredRow can
    // go on and the test reports its other results as well.
    return answer.status == 200 ? answer.Json()["data"] : ordered_json{{"id", kZeroID}};
  }
  // The short form for the fixture's own admin and outlet, which most tests need; the static one
  // above serves other callers and outlets.
  ordered_json Stocked(const std::string& product_id, std::int64_t quantity,
                       std::int64_t reorder_level) const {
    return Stocked(admin_, product_id, outlet_, quantity, reorder_level);
  }
  ordered_json Adjusted(const std::string& product_id, std::int64_t delta) const {
    // The base class is named because this method hides the inherited one of the same name. The
    // reason is fixed, since an adjustment without one is refused.
    return StockTest::Adjusted(admin_, product_id, outlet_, delta, "Count");
  }

  // The statement needs a single parameter and a column called count. COUNT(*) gives one row even
  // when nothing matches, so taking row 0 is fine once the query has succeeded; a failed query
  // gives -1, which no expected count equals.
  std::int64_t Count(const std::string& sql, const std::string& product_id) const {
    const util::Result<db::Rows> rows = db_->Exec(sql, {db::P(product_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() ? (*rows)[0].Int("count") : -1;
  }
  // Counts over all outlets, so a row stored under the wrong outlet would be noticed too.
  std::int64_t RowsOf(const std::string& product_id) const {
    return Count("SELECT COUNT(*) AS count FROM inventory WHERE product_id = $1", product_id);
  }
  // The ledger names the product in item_id. Like RowsOf, this does not narrow by outlet.
  std::int64_t MovementsOf(const std::string& product_id) const {
    return Count("SELECT COUNT(*) AS count FROM inventory_movements WHERE item_id = $1",
                 product_id);
  }
  // The stored row as "outlet_id|product_id|quantity|reorder_level".
  std::string StoredRow(const std::string& id) const {
    // concat_ws skips null arguments, so a null column would shorten the text and the comparison
    // would fail.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT concat_ws('|', outlet_id, product_id, quantity, reorder_level) AS row "
        "FROM inventory WHERE id = $1",
        {db::P(id)});
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  // The error of a request that passed the checks of its own form and failed further on, for
  // example at an unknown product. Failures of the form itself are built with RequestError.
  static ordered_json ServiceError(const std::string& cause) {
    return testsupport::ErrorEnvelope("900", "inventory_service", cause);
  }
  // Rows in the order the lists answer them: by outlet id, then product id.
  static ordered_json InListOrder(std::vector<ordered_json> rows) {
    // Ids written as lower-case hex of equal length sort as text just as their bytes do, so this
    // matches the database's order. The pair compares the outlet first and the product only
    // between rows of the same outlet.
    std::sort(rows.begin(), rows.end(), [](const ordered_json& a, const ordered_json& b) {
      return std::pair(a["outlet_id"].get<std::string>(), a["product_id"].get<std::string>()) <
             std::pair(b["outlet_id"].get<std::string>(), b["product_id"].get<std::string>());
    });
    // Parentheses matter here: with braces the JSON library may take the vector as one element of
    // a new array.
    return ordered_json(rows);
  }

  // A request the server refuses, and its whole answer.
  struct Refusal {
    std::string method;
    std::string path;
    std::string body;
    long status;
    ordered_json answer;
  };
  // Compares status and whole body of each request and goes on after a mismatch, with the trace
  // naming the case. It does not look at the database, so the calling test has to check that
  // nothing was stored.
  void ExpectRefused(const std::vector<Refusal>& refusals) const {
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(r.method + " " + r.path + " " + r.body);
      const HttpAnswer answer = Call(r.method, r.path, r.body);
      EXPECT_EQ(answer.status, r.status);
      EXPECT_EQ(answer.Json(), r.answer);
    }
  }
  // Bodies the decoder cannot read: 400, code 303, the decoder's own text.
  void ExpectUnreadable(const std::string& path, const std::vector<std::string>& bodies) const {
    // The message itself is not compared, since it is the decoder's wording and differs with the
    // kind of damage. The rest of the envelope is fixed.
    for (const std::string& body : bodies) {
      SCOPED_TRACE(path + " " + body);
      const HttpAnswer answer = Call("POST", path, body);
      EXPECT_EQ(answer.status, 400);
      const ordered_json refused = answer.Json();
      EXPECT_EQ(refused["success"], false);
      EXPECT_EQ(refused["data"], nullptr);
      // ASSERT guards the index below. It leaves this helper only, so the remaining bodies are not
      // tried, but the calling test goes on.
      ASSERT_EQ(refused["errors"].size(), 1u);
      EXPECT_EQ(refused["errors"][0]["code"], "303");
      EXPECT_EQ(refused["errors"][0]["entity"], "request");
    }
  }
};

// A body of base with each change applied: null removes the key.
ordered_json Changed(ordered_json base, const ordered_json& changes) {
  // base is a copy, so one valid body can serve many cases. Because null means removal, a JSON
  // null cannot be sent through this function.
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      base.erase(key);
    } else {
      base[key] = value;
    }
  }
  return base;
}

// Follows one stock row from creation to deletion and checks the answer, the stored row and a
// fresh read as it changes.
TEST_F(InventoryTest, CreateGetUpdateAndDelete) {
  const std::string product = NewProductID();
  const ordered_json created = Stocked(product, 7, 3);
  std::vector<std::string> keys;
  // ordered_json keeps the received order, so the comparison also fixes the order of the keys.
  for (const auto& [key, value] : created.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "outlet_id", "product_id", "quantity",
                                            "reorder_level", "is_low_stock", "updated_at"}));
  EXPECT_EQ(created["outlet_id"], outlet_);
  EXPECT_EQ(created["product_id"], product);
  EXPECT_EQ(created["quantity"], 7);
  EXPECT_EQ(created["reorder_level"], 3);
  EXPECT_EQ(created["is_low_stock"], false);
  // The exact time is unknown, so it only has to parse. The comparison after the update relies on
  // this.
  EXPECT_TRUE(util::ParseTimestamp(created["updated_at"].get<std::string>()).has_value());
  EXPECT_EQ(StoredRow(created["id"]), outlet_ + "|" + product + "|7|3");
  // The read must repeat the create answer in full, the timestamp included.
  EXPECT_EQ(Call("GET", StockOf(created)).Json(), Success(created));

  // One row per product and outlet.
  HttpAnswer answer = Call("POST", "/inventory", StockBody(product, outlet_, 1, 1).dump());
  // A second create for the pair is refused even with other quantities; it neither updates nor
  // adds to the row that is there.
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("inventory already exists for product " + product +
                                        " in outlet " + outlet_));
  EXPECT_EQ(RowsOf(product), 1);

  // The quantity alone keeps the reorder level, and the other way round.
  answer = Call("PUT", StockOf(created), R"({"quantity": 12})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ordered_json updated = answer.Json()["data"];
  EXPECT_EQ(updated["id"], created["id"]);
  EXPECT_EQ(updated["quantity"], 12);
  EXPECT_EQ(updated["reorder_level"], 3);
  EXPECT_EQ(updated["is_low_stock"], false);
  // Both sides are optional values, and an empty one sorts below any time. An updated_at that did
  // not parse would therefore fail here, and the created one is known to parse.
  EXPECT_GT(util::ParseTimestamp(updated["updated_at"].get<std::string>()),
            util::ParseTimestamp(created["updated_at"].get<std::string>()));
  answer = Call("PUT", StockOf(created), R"({"reorder_level": 12})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  updated = answer.Json()["data"];
  EXPECT_EQ(updated["quantity"], 12);
  EXPECT_EQ(updated["reorder_level"], 12);
  // A row is low when its quantity is at or below its level: 12 against 3 was not, 12 against 12
  // is.
  EXPECT_EQ(updated["is_low_stock"], true);
  // A zero that is sent counts as a value: the body is not taken as empty, and both fields are
  // set. 0 against 0 is then low as well.
  answer = Call("PUT", StockOf(created), R"({"quantity": 0, "reorder_level": 0})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  updated = answer.Json()["data"];
  EXPECT_EQ(updated["quantity"], 0);
  EXPECT_EQ(updated["reorder_level"], 0);
  EXPECT_EQ(updated["is_low_stock"], true);
  EXPECT_EQ(StoredRow(created["id"]), outlet_ + "|" + product + "|0|0");
  EXPECT_EQ(Call("GET", StockOf(created)).Json(), Success(updated));

  answer = Call("DELETE", StockOf(created));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.Json(), Success({{"message", "Inventory deleted successfully"}}));
  EXPECT_EQ(StoredRow(created["id"]), "<missing>");
  // Reading, deleting and updating a deleted row share one answer, a 500 with the service's text.
  const ordered_json gone = ServiceError("inventory not found: record not found");
  for (const std::string method : {"GET", "DELETE"}) {
    answer = Call(method, StockOf(created));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), gone);
  }
  EXPECT_EQ(Call("PUT", StockOf(created), R"({"quantity": 1})").Json(), gone);

  // The pair is free again.
  const ordered_json again = Stocked(product, 0, 0);
  // A new id shows that a new row was stored and the deleted one was not brought back.
  EXPECT_NE(again["id"], created["id"]);
  EXPECT_EQ(again["is_low_stock"], true);
}

// An adjustment adds its delta to the stored quantity, makes the row if the pair has none, and
// never goes below 0.
TEST_F(InventoryTest, AdjustingCreatesAMissingRowAndStopsAtZero) {
  const std::string product = NewProductID();
  // There is no row yet, so the delta becomes the quantity and the level is 0. 5 is above 0, so
  // the row is not low.
  const ordered_json created = Adjusted(product, 5);
  EXPECT_EQ(created["product_id"], product);
  EXPECT_EQ(created["outlet_id"], outlet_);
  EXPECT_EQ(created["quantity"], 5);
  EXPECT_EQ(created["reorder_level"], 0);
  EXPECT_EQ(created["is_low_stock"], false);
  EXPECT_EQ(StoredRow(created["id"]), outlet_ + "|" + product + "|5|0");
  EXPECT_EQ(Call("GET", StockOf(created)).Json(), Success(created));

  const ordered_json added = Adjusted(product, 3);
  // The same id shows that the existing row was changed: 5 + 3 = 8.
  EXPECT_EQ(added["id"], created["id"]);
  EXPECT_EQ(added["quantity"], 8);
  EXPECT_EQ(RowsOf(product), 1);

  const std::string low = NewProductID();
  const ordered_json row = Stocked(low, 3, 2);
  // 3 - 10 would be -7; the quantity stops at 0 and the request still succeeds. The level of 2 is
  // left alone, so the row becomes low.
  const ordered_json emptied = Adjusted(low, -10);
  EXPECT_EQ(emptied["id"], row["id"]);
  EXPECT_EQ(emptied["quantity"], 0);
  EXPECT_EQ(emptied["reorder_level"], 2);
  EXPECT_EQ(emptied["is_low_stock"], true);
  // Taking from an empty row is accepted too and leaves it at 0.
  EXPECT_EQ(Adjusted(low, -1)["quantity"], 0);
  EXPECT_EQ(StoredRow(row["id"]), outlet_ + "|" + low + "|0|2");

  // A reason of 255 bytes is accepted, also when they are two-byte letters.
  std::string two_byte;
  // 127 letters of two bytes make 254, and the "r" added below makes 255 bytes, the longest reason
  // allowed.
  for (int i = 0; i < 127; ++i) two_byte += "\xC3\xA9";
  for (const std::string& reason : {std::string(255, 'r'), two_byte + "r"}) {
    const ordered_json body = {
        {"product_id", low}, {"outlet_id", outlet_}, {"delta", 2}, {"reason", reason}};
    EXPECT_EQ(Call("POST", "/inventory/adjust", body.dump()).status, 200);
  }
  // Each of the two accepted adjustments added 2, starting from 0.
  EXPECT_EQ(StoredRow(row["id"]), outlet_ + "|" + low + "|4|2");
}

// Each round races creates of one pair past the look-up, so the unique index decides.
TEST_F(InventoryTest, SimultaneousCreatesOfOnePairStoreOneRow) {
  constexpr int kRequests = 8;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Each round needs a pair that is still free, hence a new product. The requests of one round
    // share one body.
    const std::string product = NewProductID();
    const std::string body = StockBody(product, outlet_, 5, 1).dump();
    const std::vector<HttpAnswer> answers =
        testsupport::SendAtOnce(kRequests, [&](int) { return Call("POST", "/inventory", body); });
    int created = 0;
    // The requests that lose must get the same answer as a create that simply comes later; no
    // error of the database itself may come through.
    for (const HttpAnswer& answer : answers) {
      if (answer.status == 200) {
        ++created;
        EXPECT_EQ(answer.Json()["data"]["quantity"], 5);
      } else {
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.Json(), ServiceError("inventory already exists for product " + product +
                                              " in outlet " + outlet_));
      }
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(RowsOf(product), 1);
    // Only the stored row's initial stock is in the ledger.
    EXPECT_EQ(MovementsOf(product), 1);
  }
}

// Each case breaks a valid body in one or two places. Those with two faults fix the order of the
// checks, because the answer names only the first.
TEST_F(InventoryTest, RefusedCreatesStoreNothing) {
  const std::string product = NewProductID();
  // Valid as it stands, so a refusal is due to the changes laid over it.
  const ordered_json base = StockBody(product, outlet_, 5, 2);
  const std::string unknown = util::Uuid::NewV4().ToString();
  const auto refused = [&](const ordered_json& changes, long status, ordered_json answer) {
    return Refusal{"POST", "/inventory", Changed(base, changes).dump(), status, std::move(answer)};
  };
  // The order is: outlet_id, product_id, negative quantity, negative reorder_level, then the upper
  // bound, and after those the look-ups, product before outlet. An id of all zeros counts as
  // missing. For example, a quantity of 1000000000 with a level of -1 is answered with the level's
  // message, since the bound comes last.
  ExpectRefused({
      {"POST", "/inventory", "{}", 400, RequestError("303", "outlet_id is required")},
      refused({{"outlet_id", nullptr}}, 400, RequestError("303", "outlet_id is required")),
      refused({{"outlet_id", kZeroID}}, 400, RequestError("303", "outlet_id is required")),
      refused({{"product_id", nullptr}}, 400, RequestError("303", "product_id is required")),
      refused({{"product_id", kZeroID}, {"outlet_id", kZeroID}}, 400,
              RequestError("303", "outlet_id is required")),
      refused({{"product_id", nullptr}, {"quantity", -1}}, 400,
              RequestError("303", "product_id is required")),
      refused({{"quantity", -1}}, 400, RequestError("310", "quantity must be non-negative")),
      refused({{"reorder_level", -1}}, 400,
              RequestError("310", "reorder_level must be non-negative")),
      refused({{"quantity", -1}, {"reorder_level", -1}}, 400,
              RequestError("310", "quantity must be non-negative")),
      // The ledger holds at most 999999999 units; the bound comes after the rules above.
      refused({{"quantity", 1'000'000'000}}, 400,
              RequestError("310", "quantity must be at most 999999999")),
      refused({{"quantity", 1'000'000'000}, {"reorder_level", -1}}, 400,
              RequestError("310", "reorder_level must be non-negative")),
      refused({{"product_id", unknown}}, 500, ServiceError("invalid product: record not found")),
      refused({{"outlet_id", unknown}}, 500, ServiceError("invalid outlet: record not found")),
      refused({{"product_id", unknown}, {"outlet_id", unknown}}, 500,
              ServiceError("invalid product: record not found")),
  });
  // Each broken field in an otherwise valid body.
  ExpectUnreadable("/inventory", {"", "{", "[]", Changed(base, {{"quantity", "5"}}).dump(),
                                  Changed(base, {{"reorder_level", 1.5}}).dump(),
                                  Changed(base, {{"product_id", "not-a-uuid"}}).dump(),
                                  Changed(base, {{"outlet_id", 5}}).dump()});
  // The ledger is checked as well as the stock, because a create writes to both.
  EXPECT_EQ(RowsOf(product), 0);
  EXPECT_EQ(MovementsOf(product), 0);
}

// Sends updates that must fail, some with one valid field, and then checks that the row still has
// its first values.
TEST_F(InventoryTest, RefusedUpdatesChangeNothing) {
  const std::string product = NewProductID();
  const ordered_json row = Stocked(product, 7, 3);
  const std::string path = StockOf(row);
  // An update answers any unreadable body with one fixed text, so these cases fit the table of
  // whole answers; creates and adjustments need ExpectUnreadable.
  const ordered_json unreadable = RequestError("303", "Invalid request body");
  // The quantity is checked before the level. With a quantity of 1 and a level of -1 the valid
  // half must not be stored either. An unknown id is noticed only once the body has passed.
  ExpectRefused({
      {"PUT", path, "{}", 400,
       RequestError("303", "at least one field must be provided for update")},
      {"PUT", path, R"({"quantity": -1})", 400,
       RequestError("310", "quantity must be non-negative")},
      {"PUT", path, R"({"reorder_level": -1})", 400,
       RequestError("310", "reorder_level must be non-negative")},
      {"PUT", path, R"({"quantity": -1, "reorder_level": -1})", 400,
       RequestError("310", "quantity must be non-negative")},
      {"PUT", path, R"({"quantity": 1, "reorder_level": -1})", 400,
       RequestError("310", "reorder_level must be non-negative")},
      {"PUT", path, R"({"quantity": 1000000000})", 400,
       RequestError("310", "quantity must be at most 999999999")},
      {"PUT", path, "", 400, unreadable},
      {"PUT", path, "{", 400, unreadable},
      {"PUT", path, "[]", 400, unreadable},
      {"PUT", path, R"({"quantity": "5"})", 400, unreadable},
      {"PUT", path, R"({"quantity": 1.5})", 400, unreadable},
      {"PUT", path, R"({"reorder_level": true})", 400, unreadable},
      {"PUT", Stock("42"), R"({"quantity": 1})", 400, RequestError("310", "Invalid inventory ID")},
      {"PUT", Stock(util::Uuid::NewV4().ToString()), R"({"quantity": 1})", 500,
       ServiceError("inventory not found: record not found")},
  });
  EXPECT_EQ(StoredRow(row["id"]), outlet_ + "|" + product + "|7|3");
  EXPECT_EQ(MovementsOf(product), 1);  // the initial stock only
}

// The same approach as for creates, with the further rules for delta and reason.
TEST_F(InventoryTest, RefusedAdjustmentsChangeNothing) {
  const std::string product = NewProductID();
  // Valid as it stands; with the product having no row, accepting it would create one, which the
  // counts at the end would show.
  const ordered_json base = {
      {"product_id", product}, {"outlet_id", outlet_}, {"delta", 2}, {"reason", "Recount"}};
  const std::string unknown = util::Uuid::NewV4().ToString();
  std::string two_byte;
  // 128 letters of two bytes are 256 bytes, one over the limit. As characters they would fit, so
  // this shows that bytes are counted.
  for (int i = 0; i < 128; ++i) two_byte += "\xC3\xA9";
  // 256 bytes with a space at each end. Trimmed to 254 it would pass, so the refusal shows that
  // the length is taken first.
  std::string padded(256, 'r');
  padded.front() = padded.back() = ' ';
  const auto refused = [&](const ordered_json& changes, long status, ordered_json answer) {
    return Refusal{"POST", "/inventory/adjust", Changed(base, changes).dump(), status,
                   std::move(answer)};
  };
  const ordered_json no_reason = RequestError("303", "reason is required");
  const ordered_json long_reason =
      RequestError("310", "reason must be between 1 and 255 characters");
  // The product is checked before the outlet here, the reverse of a create. Then come a zero
  // delta, the reason and last the range of delta, so 1000000000 with an empty reason is answered
  // with the reason's message. A delta left out reads as 0. A reason of white space alone counts
  // as missing.
  ExpectRefused({
      {"POST", "/inventory/adjust", "{}", 400, RequestError("303", "product_id is required")},
      refused({{"product_id", nullptr}}, 400, RequestError("303", "product_id is required")),
      refused({{"product_id", kZeroID}, {"outlet_id", kZeroID}}, 400,
              RequestError("303", "product_id is required")),
      refused({{"outlet_id", nullptr}}, 400, RequestError("303", "outlet_id is required")),
      refused({{"outlet_id", nullptr}, {"delta", 0}}, 400,
              RequestError("303", "outlet_id is required")),
      refused({{"delta", 0}}, 400, RequestError("310", "delta cannot be zero")),
      refused({{"delta", nullptr}}, 400, RequestError("310", "delta cannot be zero")),
      refused({{"delta", 0}, {"reason", ""}}, 400, RequestError("310", "delta cannot be zero")),
      refused({{"reason", nullptr}}, 400, no_reason),
      refused({{"reason", "   "}}, 400, no_reason),
      refused({{"reason", "\t\n "}}, 400, no_reason),
      refused({{"reason", std::string(256, 'r')}}, 400, long_reason),
      // The length counts the bytes as sent, before trimming.
      refused({{"reason", padded}}, 400, long_reason),
      refused({{"reason", two_byte}}, 400, long_reason),
      refused({{"delta", 1'000'000'000}}, 400,
              RequestError("310", "delta must be between -999999999 and 999999999")),
      refused({{"delta", -1'000'000'000}}, 400,
              RequestError("310", "delta must be between -999999999 and 999999999")),
      refused({{"delta", 1'000'000'000}, {"reason", ""}}, 400, no_reason),
      refused({{"product_id", unknown}}, 500, ServiceError("invalid product: record not found")),
      refused({{"outlet_id", unknown}}, 500, ServiceError("invalid outlet: record not found")),
      refused({{"product_id", unknown}, {"outlet_id", unknown}}, 500,
              ServiceError("invalid product: record not found")),
  });
  ExpectUnreadable("/inventory/adjust",
                   {"", "{", "[]", Changed(base, {{"delta", "1"}}).dump(),
                    Changed(base, {{"delta", 1.5}}).dump(), Changed(base, {{"reason", 5}}).dump(),
                    Changed(base, {{"product_id", "not-a-uuid"}}).dump()});
  // An adjustment makes a missing row, so the refused ones must not have done so, not even where
  // only the outlet was unknown.
  EXPECT_EQ(RowsOf(product), 0);
  EXPECT_EQ(MovementsOf(product), 0);
}

// Ids in the path are refused when malformed and looked up when well formed, and list parameters
// have ranges of their own.
TEST_F(InventoryTest, PathIdsAndListQueriesAreChecked) {
  const std::string unknown = util::Uuid::NewV4().ToString();
  const ordered_json bad_id = RequestError("310", "Invalid inventory ID");
  const ordered_json bad_outlet = RequestError("310", "Invalid outlet ID");
  const ordered_json limit = RequestError("310", "limit must be between 1 and 100");
  const ordered_json page = RequestError("310", "page must be at least 1");
  const ordered_json search = RequestError("310", "invalid search");
  // The page is checked before the limit and the limit before the search, as the cases with two
  // faults show. "%FF" decodes to a byte that is not valid UTF-8, and "%00" to a zero byte;
  // PostgreSQL text can hold neither.
  ExpectRefused({
      {"GET", Stock("42"), "", 400, bad_id},
      {"DELETE", Stock("42"), "", 400, bad_id},
      {"GET", Stock(unknown), "", 500, ServiceError("inventory not found: record not found")},
      {"DELETE", Stock(unknown), "", 500, ServiceError("inventory not found: record not found")},
      {"GET", "/inventory/low-stock/42", "", 400, bad_outlet},
      {"GET", "/inventory/zero-stock/42", "", 400, bad_outlet},
      {"GET", "/inventory/low-stock/" + unknown, "", 500,
       ServiceError("invalid outlet: record not found")},
      {"GET", "/inventory/zero-stock/" + unknown, "", 500,
       ServiceError("invalid outlet: record not found")},
      {"GET", "/inventory?limit=0", "", 400, limit},
      {"GET", "/inventory?limit=101", "", 400, limit},
      {"GET", "/inventory?limit=-1", "", 400, limit},
      {"GET", "/inventory?page=0", "", 400, page},
      {"GET", "/inventory?page=-3", "", 400, page},
      {"GET", "/inventory?page=0&limit=0", "", 400, page},
      {"GET", "/inventory?search=%FF", "", 400, search},
      {"GET", "/inventory?search=a%00b", "", 400, search},
      {"GET", "/inventory?page=0&search=%FF", "", 400, page},
      {"GET", "/inventory?limit=101&search=%FF", "", 400, limit},
  });
  // A page or limit that is not a number is ignored; 100 is the largest limit.
  const ordered_json empty = Success({{"inventory", ordered_json::array()},
                                      {"total_count", 0},
                                      {"page", 1},
                                      {"limit", 10},
                                      {"total_pages", 0}});
  // The defaults are page 1 and a limit of 10, and with no rows there are 0 pages, not 1.
  EXPECT_EQ(Call("GET", "/inventory").Json(), empty);
  EXPECT_EQ(Call("GET", "/inventory?page=abc&limit=xyz").Json(), empty);
  // "%C3%A9" is a valid two-byte letter, so the search check refuses broken encoding and not text
  // outside ASCII.
  const HttpAnswer widest = Call("GET", "/inventory?limit=100&search=caf%C3%A9");
  EXPECT_EQ(widest.status, 200) << widest.body;
  EXPECT_EQ(widest.Json()["data"]["limit"], 100);
}

// Low means at or below the level, zero means nothing left, so an empty row belongs to both lists.
TEST_F(InventoryTest, LowAndZeroStockListsOfAnOutlet) {
  // Four rows around the limits: 4 of 4 is low, 5 of 4 is not, 0 of 0 and 0 of 2 are both low and
  // empty.
  const ordered_json at_level = Stocked(NewProductID(), 4, 4);
  const ordered_json above = Stocked(NewProductID(), 5, 4);
  const ordered_json empty = Stocked(NewProductID(), 0, 0);
  const ordered_json empty_with_level = Stocked(NewProductID(), 0, 2);
  EXPECT_EQ(at_level["is_low_stock"], true);
  EXPECT_EQ(above["is_low_stock"], false);
  EXPECT_EQ(empty["is_low_stock"], true);

  // The rows must equal the answers given when they were created, so the lists show the same
  // fields as a single row.
  EXPECT_EQ(Call("GET", "/inventory/low-stock/" + outlet_).Json(),
            Success(InListOrder({at_level, empty, empty_with_level})));
  EXPECT_EQ(Call("GET", "/inventory/zero-stock/" + outlet_).Json(),
            Success(InListOrder({empty, empty_with_level})));

  // Lowered to its level, the row joins the low-stock list.
  const HttpAnswer lowered = Call("PUT", StockOf(above), R"({"quantity": 4})");
  ASSERT_EQ(lowered.status, 200) << lowered.body;
  // The row from the update's answer is expected here and not the older one in above, as its
  // quantity, is_low_stock and updated_at have changed.
  EXPECT_EQ(Call("GET", "/inventory/low-stock/" + outlet_).Json(),
            Success(InListOrder({at_level, lowered.Json()["data"], empty, empty_with_level})));

  // An outlet whose rows are all stocked, and one without rows.
  const std::string stocked_outlet = NewOutlet(admin_);
  Stocked(admin_, NewProductID(), stocked_outlet, 9, 1);
  // Both outlets exist, so each list is an empty array in a successful answer, unlike the error
  // for an unknown outlet.
  for (const std::string& outlet : {stocked_outlet, NewOutlet(admin_)}) {
    SCOPED_TRACE(outlet);
    EXPECT_EQ(Call("GET", "/inventory/low-stock/" + outlet).Json(), Success(ordered_json::array()));
    EXPECT_EQ(Call("GET", "/inventory/zero-stock/" + outlet).Json(),
              Success(ordered_json::array()));
  }
}

// Lists the same four rows under many filters, with names, SKUs, categories and outlets chosen so
// that each filter separates them in its own way.
TEST_F(InventoryTest, ListFiltersNarrowTheCallersRows) {
  const util::Uuid second_category = testsupport::SeedCategory(*db_, admin_.tenant.organization_id);
  const std::string tea = NewProduct(admin_, {{"name", "Green tea"}, {"sku", "GT-1"}})["id"];
  const std::string coffee =
      NewProduct(admin_, {{"name", "Black coffee"},
                          {"sku", "BC-2"},
                          {"category_id", second_category.ToString()}})["id"];
  // The name lacks "co" but the SKU has it, while the coffee has it in its name. A search for "co"
  // therefore finds both only if it reads both columns.
  const std::string cake = NewProduct(admin_, {{"name", "Cake"}, {"sku", "CO-CAKE"}})["id"];
  const std::string second_outlet = NewOutlet(admin_);
  // 4 of 4 is low, 0 of 0 is low and empty, 10 of 2 and 20 of 5 are neither.
  const ordered_json tea_low = Stocked(tea, 4, 4);
  const ordered_json coffee_empty = Stocked(coffee, 0, 0);
  const ordered_json cake_stocked = Stocked(cake, 10, 2);
  const ordered_json tea_elsewhere = Stocked(admin_, tea, second_outlet, 20, 5);
  // Another organization's row of a product of the same name never shows.
  const Caller other = SignIn("admin");
  // Empty and named like the tea, so it would turn up in the full list, the name search, the low
  // list and the zero list if the organization were not applied.
  Stocked(other, NewProduct(other, {{"name", "Green tea"}})["id"],
          other.tenant.outlet_id.ToString(), 0, 0);

  struct Case {
    std::string query;
    std::vector<ordered_json> rows;
  };
  const std::vector<ordered_json> all = {tea_low, coffee_empty, cake_stocked, tea_elsewhere};
  const std::string first_category = "category_id=" + admin_.category_id.ToString();
  // Several filters must all hold: "co" in the first category leaves the cake, since the coffee is
  // in the second. A malformed outlet_id is ignored here, though the same fault in a path is
  // refused. The flags accept "true", "1" and "T"; "yes" is no flag value and filters nothing.
  const std::vector<Case> cases = {
      {"", all},
      {"outlet_id=" + outlet_, {tea_low, coffee_empty, cake_stocked}},
      {"outlet_id=" + second_outlet, {tea_elsewhere}},
      {"outlet_id=not-a-uuid", all},
      {"product_id=" + tea, {tea_low, tea_elsewhere}},
      {"outlet_id=" + outlet_ + "&product_id=" + tea, {tea_low}},
      {first_category, {tea_low, cake_stocked, tea_elsewhere}},
      {"category_id=" + second_category.ToString(), {coffee_empty}},
      {"search=TEA", {tea_low, tea_elsewhere}},
      {"search=bc-", {coffee_empty}},  // the SKU
      {"search=co", {coffee_empty, cake_stocked}},
      {"search=co&" + first_category, {cake_stocked}},
      {"low_stock_only=true", {tea_low, coffee_empty}},
      {"low_stock_only=1", {tea_low, coffee_empty}},
      {"low_stock_only=false", all},
      {"low_stock_only=yes", all},
      {"low_stock_only=true&outlet_id=" + second_outlet, {}},
      {"zero_stock_only=T", {coffee_empty}},
      {"zero_stock_only=yes", all},
      {"low_stock_only=true&zero_stock_only=true", {coffee_empty}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", "/inventory?" + c.query);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    // The order counts too, so the expected rows are sorted before they are compared.
    EXPECT_EQ(data["inventory"], InListOrder(c.rows));
    EXPECT_EQ(data["total_count"], c.rows.size());
    // No case has more than four rows, so with the default limit of 10 there is one page, or none
    // when nothing matches.
    EXPECT_EQ(data["total_pages"], c.rows.empty() ? 0 : 1);
  }
}

// Reads 25 rows page by page and puts the pages together again, which shows both the order and the
// cuts between pages.
TEST_F(InventoryTest, PagesKeepTheTotalAndTheOrder) {
  std::vector<ordered_json> rows;
  // The quantities run from 0 to 24 at a level of 3, so the same rows also serve the low-stock
  // count at the end.
  for (int i = 0; i < 25; ++i) rows.push_back(Stocked(NewProductID(), i, 3));
  const ordered_json ordered = InListOrder(rows);
  ordered_json seen = ordered_json::array();
  // The fourth page lies past the end: it answers with no rows and still gives the true totals.
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    const HttpAnswer answer = Call("GET", "/inventory?limit=10&page=" + std::to_string(page));
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    EXPECT_EQ(data["total_count"], 25);
    EXPECT_EQ(data["total_pages"], 3);
    EXPECT_EQ(data["page"], page);
    EXPECT_EQ(data["limit"], 10);
    // 25 rows at 10 a page give 10, 10 and 5, then nothing.
    EXPECT_EQ(data["inventory"].size(), page < 3 ? 10u : page == 3 ? 5u : 0u);
    for (const ordered_json& row : data["inventory"]) seen.push_back(row);
  }
  // Equal to the full sorted list, so no row was repeated or lost between two pages.
  EXPECT_EQ(seen, ordered);
  // The filtered total pages too.
  const ordered_json low = Call("GET", "/inventory?low_stock_only=true&limit=2").Json()["data"];
  EXPECT_EQ(low["total_count"], 4);  // quantities 0 to 3
  // The 4 matching rows at 2 a page make 2 pages; the pages follow the filtered total and not the
  // 25 rows.
  EXPECT_EQ(low["total_pages"], 2);
}

// Each request is sent twice, once with the ids of another organization and once with ids that
// name nothing, and the two answers must not differ.
TEST_F(InventoryTest, AnotherOrganizationsIdsAnswerLikeUnknownOnes) {
  const Caller other = SignIn("admin");
  const std::string foreign_outlet = other.tenant.outlet_id.ToString();
  const std::string foreign_product = NewProduct(other)["id"];
  // Stock that the other organization really has, so the foreign requests are refused for an
  // existing row.
  const ordered_json foreign = Stocked(other, foreign_product, foreign_outlet, 6, 2);
  const std::string foreign_stored = StoredRow(foreign["id"]);
  const std::string own_product = NewProductID();
  const std::string unknown = util::Uuid::NewV4().ToString();

  const auto create = [&](const std::string& product, const std::string& outlet) {
    return StockBody(product, outlet, 5, 1).dump();
  };
  // Accepted by mistake, this would take 3 from the foreign stock of 6, which the stored row at
  // the end would show.
  const auto adjust = [](const std::string& product, const std::string& outlet) {
    return ordered_json{
        {"product_id", product}, {"outlet_id", outlet}, {"delta", -3}, {"reason", "Taken"}}
        .dump();
  };
  // The foreign and the unknown request are kept side by side; cause is the one message both must
  // give.
  struct Case {
    std::string method;
    std::string foreign_path;
    std::string unknown_path;
    std::string foreign_body;
    std::string unknown_body;
    std::string cause;
  };
  const std::string no_product = "invalid product: record not found";
  const std::string no_outlet = "invalid outlet: record not found";
  const std::string no_stock = "inventory not found: record not found";
  // Product and outlet are swapped for foreign ones first singly, then together. With both
  // foreign, the product is the one named.
  const Case cases[] = {
      {"POST", "/inventory", "/inventory", create(foreign_product, outlet_),
       create(unknown, outlet_), no_product},
      {"POST", "/inventory", "/inventory", create(own_product, foreign_outlet),
       create(own_product, unknown), no_outlet},
      {"POST", "/inventory", "/inventory", create(foreign_product, foreign_outlet),
       create(unknown, unknown), no_product},
      {"POST", "/inventory/adjust", "/inventory/adjust", adjust(foreign_product, outlet_),
       adjust(unknown, outlet_), no_product},
      {"POST", "/inventory/adjust", "/inventory/adjust", adjust(own_product, foreign_outlet),
       adjust(own_product, unknown), no_outlet},
      {"POST", "/inventory/adjust", "/inventory/adjust", adjust(foreign_product, foreign_outlet),
       adjust(unknown, unknown), no_product},
      {"GET", StockOf(foreign), Stock(unknown), "", "", no_stock},
      {"PUT", StockOf(foreign), Stock(unknown), R"({"quantity": 1, "reorder_level": 9})",
       R"({"quantity": 1, "reorder_level": 9})", no_stock},
      {"DELETE", StockOf(foreign), Stock(unknown), "", "", no_stock},
      {"GET", "/inventory/low-stock/" + foreign_outlet, "/inventory/low-stock/" + unknown, "", "",
       no_outlet},
      {"GET", "/inventory/zero-stock/" + foreign_outlet, "/inventory/zero-stock/" + unknown, "", "",
       no_outlet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.foreign_path + " " + c.foreign_body);
    const HttpAnswer answer = Call(c.method, c.foreign_path, c.foreign_body);
    const HttpAnswer missing = Call(c.method, c.unknown_path, c.unknown_body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.status, missing.status);
    // The raw bodies are compared, and the parsed one then against the expected envelope, so two
    // equal but wrong answers would fail too.
    EXPECT_EQ(answer.body, missing.body);
    EXPECT_EQ(answer.Json(), ServiceError(c.cause));
  }
  // The list filtered by their ids is empty, as by unknown ones.
  const ordered_json empty = Success({{"inventory", ordered_json::array()},
                                      {"total_count", 0},
                                      {"page", 1},
                                      {"limit", 10},
                                      {"total_pages", 0}});
  // A filter by an id outside the organization is no error: the answer is the same empty list for
  // a foreign and for an unknown id.
  for (const auto& [filter, foreign_id] : std::vector<std::pair<std::string, std::string>>{
           {"outlet_id=", foreign_outlet}, {"product_id=", foreign_product}}) {
    EXPECT_EQ(Call("GET", "/inventory?" + filter + foreign_id).Json(), empty) << filter;
    EXPECT_EQ(Call("GET", "/inventory?" + filter + unknown).Json(), empty) << filter;
  }

  // Among the refused requests were an update, a delete and adjustments aimed at this row or its
  // pair.
  EXPECT_EQ(StoredRow(foreign["id"]), foreign_stored);
  EXPECT_EQ(RowsOf(foreign_product), 1);
  EXPECT_EQ(RowsOf(own_product), 0);
  EXPECT_EQ(MovementsOf(foreign_product), 1);  // their initial stock only
  EXPECT_EQ(MovementsOf(own_product), 0);
  // The owner still reads the row exactly as it was created.
  EXPECT_EQ(Call(other, "GET", StockOf(foreign)).Json(), Success(foreign));
}

// The manager's create must succeed, while a cashier is turned away with 403 and a request without
// a token with 401 on each of the listed routes.
TEST_F(InventoryTest, OnlyAdminsAndManagersReachStock) {
  const std::string product = NewProductID();
  const ordered_json row = Stocked(product, 2, 1);
  const Caller manager = SignIn("manager");
  // The product and the outlet are the manager's own, so only the role could stop this create.
  const HttpAnswer managed =
      Call(manager, "POST", "/inventory",
           StockBody(NewProduct(manager)["id"], manager.tenant.outlet_id.ToString(), 1, 0).dump());
  EXPECT_EQ(managed.status, 200) << managed.body;

  const Caller cashier = SignIn("cashier");
  // One body goes to all routes, though it fits only the adjustment. The role is judged before the
  // body, so elsewhere it must not lead to a 400.
  const std::string adjust = ordered_json{
      {"product_id", product},
      {"outlet_id", outlet_},
      {"delta", 1},
      {"reason", "Cashier"}}.dump();
  const std::pair<std::string, std::string> routes[] = {
      {"POST", "/inventory"},
      {"GET", "/inventory"},
      {"GET", "/inventory/movements"},
      {"GET", StockOf(row)},
      {"PUT", StockOf(row)},
      {"DELETE", StockOf(row)},
      {"POST", "/inventory/adjust"},
      {"GET", "/inventory/low-stock/" + outlet_},
      {"GET", "/inventory/zero-stock/" + outlet_},
  };
  for (const auto& [method, path] : routes) {
    SCOPED_TRACE(method + " " + path);
    const HttpAnswer answer = Call(cashier, method, path, adjust);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
    // Send takes the full path and adds no token by itself, so this is the same request from
    // nobody.
    EXPECT_EQ(Send(method, "/api/v1" + path, adjust).status, 401);
  }
  // The routes tried include updating, deleting and adjusting this row, and none of them may have
  // reached it.
  EXPECT_EQ(StoredRow(row["id"]), outlet_ + "|" + product + "|2|1");
}

}  // namespace
