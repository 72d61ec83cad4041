// The stock ledger against the real server and PostgreSQL: the movement each
// stock change through /inventory writes (also under simultaneous
// adjustments, whose movements must chain), and GET /inventory/movements with
// its filters, order, paging, checks and organization scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/db/statement.h"
#include "internal/util/time_util.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/stock_fixture.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;
using testsupport::RequestError;
using testsupport::Success;
using testsupport::UniqueSuffix;

using Caller = testsupport::CatalogueCaller;

// A ledger row written straight into the database, as the order paths write them.
struct SeededMovement {
  std::string outlet_id;
  std::string product_id;
  // Stored as given. The filter on it respects letter case, so "sale" and "Sale" are different
  // types.
  std::string movement_type;
  // Signed: negative when stock leaves, positive when it comes back.
  int quantity;
  // Left empty, it is stored as null, as for a movement that refers to nothing.
  std::optional<std::string> reference_type;
  std::string reason;
  // An RFC 3339 time picked by the test, which gives the date filters known instants to cut at.
  // The adjustments made through the API get the current time instead, so they sort as newer than
  // these.
  std::string created_at;
};

// Changes stock through the API or writes ledger rows directly, then reads the ledger back and
// compares whole movements. Movements answers one page with its totals, newest first, and History
// turns one product's page around so that the steps can be followed forwards. Written builds the
// movement a change by the admin should leave, and Seeded adds rows with chosen types and times
// that the /inventory routes would not produce on demand.
class InventoryMovementsTest : public testsupport::StockTest {
 protected:
  // A product of the caller's category with a name and a cost; answers the product.
  static ordered_json NewProduct(const Caller& caller, const std::string& name, double cost) {
    // Hides the base method of the same name and passes on to it. The name gets a unique suffix,
    // so tests must compare with the name in the answered product, not with the one they passed
    // in.
    return StockTest::NewProduct(caller, {{"name", name + " " + UniqueSuffix()}, {"cost", cost}});
  }
  // Answers the data of a 200 answer.
  ordered_json Answered(const std::string& method, const std::string& path,
                        const std::string& body = {}) const {
    const HttpAnswer answer = Call(method, path, body);
    EXPECT_EQ(answer.status, 200) << method << " " << path << " " << body << ": " << answer.body;
    // Any other status fails the test and gives an empty object, so the caller can go on to its
    // own checks.
    return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
  }
  // Answers the whole page, with total_count and the paging fields next to the movements. An empty
  // query lists everything the caller may see.
  ordered_json Movements(const Caller& caller, const std::string& query) const {
    const HttpAnswer answer = Call(caller, "GET", "/inventory/movements?" + query);
    EXPECT_EQ(answer.status, 200) << query << ": " << answer.body;
    return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
  }
  ordered_json Movements(const std::string& query) const { return Movements(admin_, query); }
  // Every movement of a product, oldest first.
  ordered_json History(const std::string& product_id) const {
    // 100 is the largest limit the endpoint accepts, so the history is complete only for a product
    // with at most 100 movements.
    ordered_json movements = Movements("limit=100&product_id=" + product_id)["movements"];
    std::reverse(movements.begin(), movements.end());
    return movements;
  }

  // Finds the user through the organization, so it holds only while that organization has exactly
  // one user. Seeding a second one would fail this check and answer the zero id.
  std::string UserID(const Caller& caller) const {
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT id::text AS id FROM users WHERE organization_id = $1",
                  {db::P(caller.tenant.organization_id)});
    EXPECT_TRUE(rows.ok() && rows->size() == 1);
    return rows.ok() && rows->size() == 1 ? (*rows)[0].Text("id") : kZeroID;
  }
  // Answers the id of the stored movement.
  std::string Seeded(const Caller& caller, const SeededMovement& movement) const {
    // Writes only the ledger and leaves the stock itself alone. Both the previous and the new
    // quantity are 0, so these rows do not chain and suit tests of filters and paging, not of
    // running stock.
    const util::Result<db::Rows> rows = db_->Exec(
        "INSERT INTO inventory_movements (organization_id, outlet_id, item_id, item_type, "
        "movement_type, quantity, previous_quantity, new_quantity, reference_type, user_id, "
        "reason, created_at) VALUES ($1, $2, $3, 'PRODUCT', $4, $5, 0, 0, $6, $7, $8, $9) "
        "RETURNING id::text",
        {db::P(caller.tenant.organization_id), db::P(movement.outlet_id),
         db::P(movement.product_id), db::P(movement.movement_type), db::P(movement.quantity),
         db::P(movement.reference_type), db::P(UserID(caller)), db::P(movement.reason),
         db::P(movement.created_at)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() ? (*rows)[0].Text("id") : kZeroID;
  }

  // The movement a person's stock change writes, with the id and time of actual.
  ordered_json Written(const ordered_json& actual, const ordered_json& product,
                       const std::string& outlet_id, double quantity, double previous, double now,
                       const std::string& reason) const {
    const double cost = product["cost"];
    // The id and the time are copied from the actual movement, as they cannot be known beforehand,
    // so comparing with this result says nothing about them. The rest is computed: the total cost
    // uses the size of the change without its sign, so -5 at 2.5 gives 12.5. The order of the
    // members matters, because ordered_json compares them in sequence.
    return {{"id", actual["id"]},
            {"organization_id", admin_.tenant.organization_id.ToString()},
            {"outlet_id", outlet_id},
            {"item_id", product["id"]},
            {"item_type", "PRODUCT"},
            {"movement_type", "adjustment"},
            {"quantity", quantity},
            {"previous_quantity", previous},
            {"new_quantity", now},
            {"unit_cost", cost},
            {"total_cost", std::abs(quantity) * cost},
            {"reference_type", nullptr},
            {"reference_id", nullptr},
            {"order_id", nullptr},
            {"payment_id", nullptr},
            {"user_id", UserID(admin_)},
            {"reason", reason},
            {"notes", nullptr},
            {"metadata", ordered_json::object()},
            {"created_at", actual["created_at"]},
            {"product_name", product["name"]}};
  }

  // Keeps the order of the list, so comparing ids checks the sorting too.
  static std::vector<std::string> Ids(const ordered_json& movements) {
    std::vector<std::string> ids;
    for (const ordered_json& movement : movements) ids.push_back(movement["id"]);
    return ids;
  }
  // The number of pages is passed in, not worked out, so each test states what it expects.
  static ordered_json Page(ordered_json movements, std::int64_t total, int page, int limit,
                           int total_pages) {
    return {{"movements", std::move(movements)},
            {"total_count", total},
            {"page", page},
            {"limit", limit},
            {"total_pages", total_pages}};
  }
};

TEST_F(InventoryMovementsTest, AnAdjustmentRecordsWhatItApplied) {
  const ordered_json product = NewProduct(admin_, "Cola", 2.5);
  const std::string id = product["id"];
  // A missing row: created, then raised; the reason is kept as sent.
  Adjusted(admin_, id, outlet_, 5, "  Delivery counted ");
  ordered_json data = Movements("product_id=" + id);
  ASSERT_EQ(data["movements"].size(), 1u) << data.dump();
  const ordered_json raised = data["movements"][0];
  // A missing row counts as a previous quantity of 0.
  EXPECT_EQ(raised, Written(raised, product, outlet_, 5, 0, 5, "  Delivery counted "));
  // Written took this time from the movement itself, so its form is checked separately.
  EXPECT_TRUE(util::ParseTimestamp(raised["created_at"].get<std::string>()).has_value());

  // Below zero: what was applied, not what was asked.
  Adjusted(admin_, id, outlet_, -10, "Broken");
  data = Movements("product_id=" + id);
  ASSERT_EQ(data["movements"].size(), 2u) << data.dump();
  const ordered_json lowered = data["movements"][0];
  // -10 was asked of a stock of 5. The quantity stops at 0, so the ledger says -5, from 5 to 0,
  // and a total cost of 12.5.
  EXPECT_EQ(lowered, Written(lowered, product, outlet_, -5, 5, 0, "Broken"));
  // The newest movement comes first, and without paging parameters the answer is page 1 with a
  // limit of 10.
  EXPECT_EQ(data, Page(ordered_json::array({lowered, raised}), 2, 1, 10, 1));

  // A manager's change is theirs.
  const Caller manager = SignIn("manager");
  const ordered_json theirs = NewProduct(manager, "Tonic", 1);
  Adjusted(manager, theirs["id"], manager.tenant.outlet_id.ToString(), 2, "Found");
  // The manager signed in with an organization of their own, so the first movement can only be the
  // one just made.
  const ordered_json movement = Movements(manager, "")["movements"][0];
  EXPECT_EQ(movement["user_id"], UserID(manager));
  EXPECT_EQ(movement["organization_id"], manager.tenant.organization_id.ToString());
}

TEST_F(InventoryMovementsTest, StockEditsRecordTheirDifference) {
  const ordered_json product = NewProduct(admin_, "Tart", 1.25);
  const std::string id = product["id"];
  // Creating a row with a quantity is itself a stock change, and writes the first of the movements
  // expected below.
  const ordered_json row =
      Answered("POST", "/inventory",
               ordered_json{{"outlet_id", outlet_}, {"product_id", id}, {"quantity", 7}}.dump());
  const std::string path = "/inventory/" + row["id"].get<std::string>();
  struct Edit {
    std::string body;
    std::optional<std::string> reason;  // absent: the edit writes no movement
  };
  const Edit edits[] = {
      {R"({"quantity": 12})", "Quantity set to 12"},
      {R"({"quantity": 12})", std::nullopt},
      {R"({"reorder_level": 4})", std::nullopt},
      {R"({"quantity": 2, "reorder_level": 1})", "Quantity set to 2"},
      {R"({"quantity": 0})", "Quantity set to 0"},
      {R"({"quantity": 3})", "Quantity set to 3"},
  };
  // Sent strictly one after another, because each movement records the difference to what the edit
  // before left.
  for (const Edit& edit : edits) Answered("PUT", path, edit.body);
  Answered("DELETE", path);

  const ordered_json history = History(id);
  struct Step {
    double quantity;
    double previous;
    double now;
    std::string reason;
  };
  // The starting 7, the four edits that changed the quantity, and the delete make six. Setting 12
  // on 12 and changing only the reorder level are missing here because they move no stock. The
  // last edit left 3, so the delete takes out 3.
  const std::vector<Step> steps = {
      {7, 0, 7, "Initial stock"},        {5, 7, 12, "Quantity set to 12"},
      {-10, 12, 2, "Quantity set to 2"}, {-2, 2, 0, "Quantity set to 0"},
      {3, 0, 3, "Quantity set to 3"},    {-3, 3, 0, "Stock record deleted"}};
  // Fatal, because the loop below reads history by the index of steps.
  ASSERT_EQ(history.size(), steps.size()) << history.dump();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].reason);
    EXPECT_EQ(history[i], Written(history[i], product, outlet_, steps[i].quantity,
                                  steps[i].previous, steps[i].now, steps[i].reason));
  }

  // Nothing to record: a row created empty, and its delete.
  const std::string empty = NewProduct(admin_, "Empty", 3)["id"];
  // The quantity is left out, so the row starts at 0 and neither creating nor deleting it moves
  // any stock.
  const ordered_json empty_row = Answered(
      "POST", "/inventory",
      ordered_json{{"outlet_id", outlet_}, {"product_id", empty}, {"reorder_level", 2}}.dump());
  Answered("DELETE", "/inventory/" + empty_row["id"].get<std::string>());
  // An empty ledger has 0 pages, not 1, though it still answers page 1.
  EXPECT_EQ(Movements("product_id=" + empty), Page(ordered_json::array(), 0, 1, 10, 0));

  // The ledger outlives the product; its name is then unknown.
  Answered("DELETE", "/products/" + id);
  const ordered_json orphaned = History(id);
  ASSERT_EQ(orphaned.size(), history.size());
  for (std::size_t i = 0; i < history.size(); ++i) {
    ordered_json expected = history[i];
    // Only the name is lost; the other fields, costs included, must stay as they were when the
    // product still existed.
    expected["product_name"] = nullptr;
    EXPECT_EQ(orphaned[i], expected);
  }
}

// The ledger records any stock at any catalogue cost: the largest stock at
// the largest cost is past 64 bits of cents, and a row stays settable and
// deletable after its product's cost rises. A change past the largest stock
// is the client's mistake.
TEST_F(InventoryMovementsTest, TheLedgerHoldsTheLargestStockAtTheLargestCost) {
  constexpr double kLargestCost = 99999999.99;
  // Reads the amounts as text, since a double cannot hold all digits of values this large. They
  // are joined oldest first, separated by spaces.
  const auto stored_costs = [&](const std::string& product_id) {
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT string_agg(total_cost::text, ' ' ORDER BY created_at, id) AS costs "
        "FROM inventory_movements WHERE item_id = $1",
        {db::P(product_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() ? (*rows)[0].Text("costs") : std::string();
  };

  // 200 units at the largest cost: 19999999998.00, past numeric(12,2).
  const std::string dear = NewProduct(admin_, "Dear", kLargestCost)["id"];
  Answered("POST", "/inventory",
           ordered_json{{"outlet_id", outlet_}, {"product_id", dear}, {"quantity", 200}}.dump());
  EXPECT_EQ(stored_costs(dear), "19999999998.00");

  // The largest stock, then the largest cost: set, set back and deleted.
  const ordered_json product = NewProduct(admin_, "Bulk", 0.01);
  const std::string id = product["id"];
  // Recorded while the cost is still 0.01, so its total is 999999999 x 0.01 = 9999999.99.
  const ordered_json row = Answered(
      "POST", "/inventory",
      ordered_json{{"outlet_id", outlet_}, {"product_id", id}, {"quantity", 999'999'999}}.dump());
  const std::string path = "/inventory/" + row["id"].get<std::string>();
  // Raised between two stock changes: the movement already written keeps its total, and later ones
  // use the new cost.
  Answered("PUT", "/products/" + id, ordered_json{{"cost", kLargestCost}}.dump());
  // Moves 999999994 units, which at 99999999.99 makes 99999999390000000.06. Setting the quantity
  // back moves the same number the other way, so the same total appears twice.
  Answered("PUT", path, R"({"quantity": 5})");
  Answered("PUT", path, R"({"quantity": 999999999})");

  // One more unit is refused, under the row's lock, and changes nothing.
  const HttpAnswer past = Call("POST", "/inventory/adjust", AdjustBody(id, outlet_, 1, "Found"));
  EXPECT_EQ(past.status, 400);
  EXPECT_EQ(past.Json(), RequestError("310", "delta must keep the quantity at most 999999999"));
  // The refused adjustment left the quantity at the largest value.
  EXPECT_EQ(Answered("GET", path)["quantity"], 999'999'999);

  Answered("DELETE", path);
  // The four totals in order: the initial stock, down to 5, back up, and the delete, which takes
  // out all 999999999 units.
  EXPECT_EQ(stored_costs(id),
            "9999999.99 99999999390000000.06 99999999390000000.06 99999999890000000.01");
  const ordered_json history = History(id);
  ASSERT_EQ(history.size(), 4u) << history.dump();
  EXPECT_EQ(history[3]["reason"], "Stock record deleted");
  // The JSON number is compared as a double, and doubles of this size lie 16 apart, so this is
  // coarser than the check of the text above.
  EXPECT_EQ(history[3]["total_cost"], 99999999890000000.01);
}

// Simultaneous adjustments of one stock queue on its row: each applies to
// what the one before left, and the ledger says so step by step.
TEST_F(InventoryMovementsTest, SimultaneousAdjustmentsQueueAndChainInTheLedger) {
  struct Race {
    std::string name;
    std::optional<std::int64_t> stock;  // absent: no row yet
    // Sent at once, and each of them must be answered with 200, also when it finds no stock left
    // to take.
    int requests;
    std::int64_t delta;
    std::int64_t final_quantity;
  };
  // The first two races must not lose an increment, with the second also having to create the row.
  // In the third, ten requests take 5 each from 20, so only four find stock and the others must
  // leave it at 0.
  const Race races[] = {
      {"+1 on a row", 3, 20, 1, 23},
      {"+1 on a missing row", std::nullopt, 20, 1, 20},
      {"-5 on 20", 20, 10, -5, 0},
  };
  for (const Race& race : races) {
    SCOPED_TRACE(race.name);
    const ordered_json product = NewProduct(admin_, "Raced", 2);
    const std::string id = product["id"];
    // Without a starting stock no row is made here, so the requests themselves race to create it.
    if (race.stock.has_value()) {
      Answered("POST", "/inventory",
               ordered_json{{"outlet_id", outlet_}, {"product_id", id}, {"quantity", *race.stock}}
                   .dump());
    }
    // The reason carries the number of the request, which later ties each movement to the answer
    // of the request that caused it.
    const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(race.requests, [&](int i) {
      return Call("POST", "/inventory/adjust",
                  AdjustBody(id, outlet_, race.delta, "Race " + std::to_string(i)));
    });
    // Each request saw the stock another request left: the answered quantities are
    // the steps from the start to the end.
    std::vector<std::int64_t> answered;
    for (const HttpAnswer& answer : answers) {
      ASSERT_EQ(answer.status, 200) << answer.body;
      answered.push_back(answer.Json()["data"]["quantity"]);
    }
    std::vector<std::int64_t> steps;
    for (int i = 1; i <= race.requests; ++i) {
      // The quantities expected after each request in turn, stopping at zero: for -5 on 20 they
      // are 15, 10, 5 and then 0 seven times.
      steps.push_back(std::max<std::int64_t>(0, race.stock.value_or(0) + i * race.delta));
    }
    // Which request came first is unknown, so both lists are sorted before comparing. A lost
    // update would show as one value twice and another one missing.
    std::sort(answered.begin(), answered.end());
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(answered, steps);
    const ordered_json rows =
        Answered("GET", "/inventory?product_id=" + id + "&outlet_id=" + outlet_);
    // More than one row would mean that two requests each created the missing stock.
    ASSERT_EQ(rows["total_count"], 1);
    EXPECT_EQ(rows["inventory"][0]["quantity"], race.final_quantity);

    // Oldest first, each movement starts where the one before ended.
    const ordered_json history = History(id);
    ASSERT_FALSE(history.empty());
    // The running stock starts at 0 in each race, because a starting quantity is itself the first
    // movement in the history.
    double stock = 0;
    double sum = 0;
    int changes = 0;
    std::optional<util::Timestamp> before;
    for (const ordered_json& movement : history) {
      SCOPED_TRACE(movement.dump());
      const std::optional<util::Timestamp> at =
          util::ParseTimestamp(movement["created_at"].get<std::string>());
      ASSERT_TRUE(at.has_value());
      if (before.has_value()) {
        // Equal times are allowed, since two movements may fall on the same instant.
        EXPECT_GE(*at, *before);
      }
      before = at;
      const double quantity = movement["quantity"];
      // Two requests that started from the same stock would break this chain, even if the final
      // quantity happened to fit.
      EXPECT_EQ(movement["previous_quantity"], stock);
      EXPECT_EQ(movement["new_quantity"], stock + quantity);
      EXPECT_GE(movement["new_quantity"].get<double>(), 0);
      stock += quantity;
      sum += quantity;
      const std::string reason = movement["reason"];
      if (reason.rfind("Race ", 0) != 0) continue;  // the initial stock
      // The movement of request i ends where request i's answer said.
      const int request = std::stoi(reason.substr(5));
      // Guards the index into answers on the next line.
      ASSERT_LT(request, race.requests);
      EXPECT_EQ(movement["new_quantity"], answers[request].Json()["data"]["quantity"]);
      // Movements of 0 are not counted, so requests that found the stock empty do not disturb the
      // number of changes. The others must carry the full delta, which works for the third race
      // because 20 is a multiple of 5.
      if (quantity != 0) {
        ++changes;
        EXPECT_EQ(quantity, race.delta);
      }
    }
    EXPECT_EQ(sum, race.final_quantity);
    EXPECT_EQ(stock, race.final_quantity);
    // Every step of the delta that found stock is in the ledger once.
    const std::int64_t start = race.stock.value_or(0);
    // Each +1 changes the stock, so 20 requests make 20 changes. For -5 on 20 it is 20 / 5 = 4,
    // however many requests were sent.
    EXPECT_EQ(changes, race.delta > 0 ? race.requests : start / -race.delta);
  }
}

TEST_F(InventoryMovementsTest, FiltersNarrowTheCallersLedger) {
  const ordered_json cola = NewProduct(admin_, "Cola Zero", 1.5);
  const ordered_json tart = NewProduct(admin_, "Lemon Tart", 3);
  const std::string cola_id = cola["id"];
  const std::string tart_id = tart["id"];
  const std::string second = NewOutlet(admin_);
  // The order of these three adjustments gives m1, m2 and m3 their places in the expected lists.
  Adjusted(admin_, cola_id, outlet_, 10, "Delivery");
  Adjusted(admin_, tart_id, outlet_, 4, "Found in cold room");
  Adjusted(admin_, cola_id, second, 3, "Transfer count");
  const std::vector<std::string> made = Ids(Movements("")["movements"]);
  ASSERT_EQ(made.size(), 3u);
  // The list is newest first, so the adjustment made last is at index 0.
  const std::string m3 = made[0], m2 = made[1], m1 = made[2];

  // The times sit on the edges of 20 June 2021 in UTC: the last microsecond before it, its first
  // instant, its last microsecond and the first instant after it. A filter for that day must
  // therefore take exactly the middle two. The third is a tart whose reason mentions COLA, which
  // lets a search match through the reason alone.
  const SeededMovement seeds[] = {
      {outlet_, tart_id, "sale", -1, "payment", "Sale from order payment",
       "2021-06-19T23:59:59.999999Z"},
      {second, cola_id, "refund", 1, "refund", "Refund: wrong order", "2021-06-20T00:00:00Z"},
      {second, tart_id, "damage", -2, std::nullopt, "Dropped by the COLA fridge",
       "2021-06-20T23:59:59.999999Z"},
      {outlet_, cola_id, "sale", -1, "payment", "Sale from order payment", "2021-06-21T00:00:00Z"},
  };
  std::vector<std::string> seeded;
  for (const SeededMovement& seed : seeds) seeded.push_back(Seeded(admin_, seed));
  const std::string s1 = seeded[0], s2 = seeded[1], s3 = seeded[2], s4 = seeded[3];

  // Another organization's movements of a product of the same name never show.
  const Caller other = SignIn("admin");
  const std::string foreign_outlet = other.tenant.outlet_id.ToString();
  const std::string foreign_product = NewProduct(other, "Cola Zero", 1)["id"];
  Adjusted(other, foreign_product, foreign_outlet, 2, "Delivery");
  // Chosen to match the type, date and search filters below, so it would appear in their results
  // if the organization were not part of the query.
  Seeded(other,
         {foreign_outlet, foreign_product, "sale", -1, "payment", "Cola", "2021-06-20T12:00:00Z"});

  const std::vector<std::string> all = {m3, m2, m1, s4, s3, s2, s1};
  const ordered_json listed = Movements("");
  EXPECT_EQ(Ids(listed["movements"]), all);
  for (const ordered_json& movement : listed["movements"]) {
    EXPECT_EQ(movement["product_name"],
              movement["item_id"] == cola_id ? cola["name"] : tart["name"]);
  }
  for (std::size_t i = 0; i < seeded.size(); ++i) {
    // The seeds were made oldest first and the list runs the other way, so seed 0 is at index 6
    // and seed 3 at index 3.
    const ordered_json& movement = listed["movements"][all.size() - 1 - i];
    // Compared as instants, so the answer may write the same time in a different form.
    EXPECT_EQ(util::ParseTimestamp(movement["created_at"].get<std::string>()),
              util::ParseTimestamp(seeds[i].created_at));
    EXPECT_EQ(movement["movement_type"], seeds[i].movement_type);
    EXPECT_EQ(movement["quantity"], seeds[i].quantity);
  }

  struct Case {
    std::string query;
    std::vector<std::string> ids;
  };
  // The ids are in the order expected, newest first. Filters combine, each one narrowing the
  // result further, and types are matched by exact letter case while searches ignore it. In the
  // offsets %2B is an encoded "+", so 02:00+02:00 is midnight UTC and finds s2. A time and a plain
  // date can be mixed: from noon to the date of 20 June leaves only s3.
  const std::vector<Case> cases = {
      {"outlet_id=" + outlet_, {m2, m1, s4, s1}},
      {"outlet_id=" + second, {m3, s3, s2}},
      {"product_id=" + cola_id, {m3, m1, s4, s2}},
      {"outlet_id=" + second + "&product_id=" + cola_id, {m3, s2}},
      {"movement_type=adjustment", {m3, m2, m1}},
      {"movement_type=sale", {s4, s1}},
      {"movement_type=Sale", {}},
      {"reference_type=payment", {s4, s1}},
      {"reference_type=refund", {s2}},
      {"movement_type=sale&reference_type=refund", {}},
      // The product name or the reason, in any letter case.
      {"search=cola", {m3, m1, s4, s3, s2}},
      {"search=TART", {m2, s3, s1}},
      {"search=COLD", {m2}},
      {"search=dropped", {s3}},
      {"search=lemon&outlet_id=" + second, {s3}},
      // Both bounds inclusive; a date is its whole day in UTC.
      {"date_from=2021-06-20&date_to=2021-06-20", {s3, s2}},
      {"date_from=2021-06-20T00:00:00Z&date_to=2021-06-20T00:00:00Z", {s2}},
      {"date_from=2021-06-20T02:00:00%2B02:00&date_to=2021-06-20T02:00:00%2B02:00", {s2}},
      {"date_from=2021-06-19T23:59:59.999999Z&date_to=2021-06-19T23:59:59.999999Z", {s1}},
      {"date_to=2021-06-19", {s1}},
      {"date_to=2021-06-20T23:59:59.999998Z", {s2, s1}},
      {"date_from=2021-06-20T23:59:59.999999Z", {m3, m2, m1, s4, s3}},
      {"date_from=2021-06-21", {m3, m2, m1, s4}},
      {"date_from=2021-06-20T12:00:00Z&date_to=2021-06-20", {s3}},
      {"date_from=2021-06-20&date_to=2021-06-20&search=cola&outlet_id=" + second, {s3, s2}},
      {"outlet_id=" + foreign_outlet, {}},
      {"product_id=" + foreign_product, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const ordered_json data = Movements(c.query);
    EXPECT_EQ(Ids(data["movements"]), c.ids);
    EXPECT_EQ(data["total_count"], c.ids.size());
    // At most five movements match a case, so they fit on one page of 10; without a match there
    // are 0 pages.
    EXPECT_EQ(data["total_pages"], c.ids.empty() ? 0 : 1);
  }

  // Their outlet and product answer exactly like unknown ones.
  const std::string unknown = util::Uuid::NewV4().ToString();
  for (const auto& [filter, foreign] : std::vector<std::pair<std::string, std::string>>{
           {"outlet_id=", foreign_outlet}, {"product_id=", foreign_product}}) {
    const HttpAnswer answer = Call("GET", "/inventory/movements?" + filter + foreign);
    const HttpAnswer missing = Call("GET", "/inventory/movements?" + filter + unknown);
    EXPECT_EQ(answer.status, 200);
    // The same bytes for a foreign id and for an unknown one, so the answer does not reveal that
    // the foreign one exists.
    EXPECT_EQ(answer.body, missing.body);
  }
  // Their one adjustment and their one seeded sale, which shows that the scope holds in the other
  // direction too.
  EXPECT_EQ(Movements(other, "")["total_count"], 2);
}

TEST_F(InventoryMovementsTest, NewestFirstInPages) {
  const std::string product = NewProduct(admin_, "Paged", 1)["id"];
  std::vector<std::pair<std::string, std::string>> stored;  // (created_at, id)
  // Starting at 10 keeps the minutes at two digits, so the times sort as text in the same order as
  // in time. The loop makes twelve movements.
  for (int minute = 10; minute < 22; ++minute) {
    const std::string at = "2021-01-01T00:" + std::to_string(minute) + ":00Z";
    stored.emplace_back(at, Seeded(admin_, {outlet_, product, "sale", -1, "payment", "Sale", at}));
  }
  // Movements of one instant follow their ids.
  for (int i = 0; i < 3; ++i) {
    const std::string at = "2021-01-02T00:00:00Z";
    stored.emplace_back(at, Seeded(admin_, {outlet_, product, "sale", -1, "payment", "Tie", at}));
  }
  // Sorting through reverse iterators gives descending order: latest time first and, among equal
  // times, the greatest id first.
  std::sort(stored.rbegin(), stored.rend());
  std::vector<std::string> newest_first;
  for (const auto& [at, id] : stored) newest_first.push_back(id);

  EXPECT_EQ(Ids(Movements("limit=100")["movements"]), newest_first);
  std::vector<std::string> seen;
  // Goes one page past the end on purpose: such a page is empty, but still succeeds and reports
  // the same totals.
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE(page);
    const ordered_json data = Movements("limit=4&page=" + std::to_string(page));
    EXPECT_EQ(data["total_count"], 15);
    EXPECT_EQ(data["total_pages"], 4);
    EXPECT_EQ(data["page"], page);
    EXPECT_EQ(data["limit"], 4);
    // 15 movements at 4 a page make three full pages and one of 3.
    EXPECT_EQ(data["movements"].size(), page < 4 ? 4u : page == 4 ? 3u : 0u);
    for (const std::string& id : Ids(data["movements"])) seen.push_back(id);
  }
  // The pages put together equal the full list, so no movement is repeated or skipped where one
  // page ends and the next begins.
  EXPECT_EQ(seen, newest_first);

  // A page or limit that is not a number is ignored.
  const ordered_json defaults = Movements("page=abc&limit=xyz");
  // Falls back to page 1 and a limit of 10, so the first ten are listed and the 15 movements make
  // 2 pages.
  EXPECT_EQ(Ids(defaults["movements"]),
            std::vector<std::string>(newest_first.begin(), newest_first.begin() + 10));
  EXPECT_EQ(defaults["page"], 1);
  EXPECT_EQ(defaults["limit"], 10);
  EXPECT_EQ(defaults["total_pages"], 2);

  // Signs in with a new organization, whose ledger is still empty.
  const Caller newcomer = SignIn("manager");
  EXPECT_EQ(Call(newcomer, "GET", "/inventory/movements").Json(),
            Success(Page(ordered_json::array(), 0, 1, 10, 0)));
}

TEST_F(InventoryMovementsTest, RefusedQueries) {
  struct Case {
    std::string query;
    std::string cause;
  };
  const std::string outlet = "outlet_id must be a valid UUID";
  const std::string product = "product_id must be a valid UUID";
  // Also the answer to a well-formed time that lies before year 1 once it is turned into UTC:
  // midnight of 0001-01-01 at +14:00 is 10:00 on the day before.
  const std::string from = "date_from must be a date (YYYY-MM-DD) or an RFC 3339 time";
  const std::string to = "date_to must be a date (YYYY-MM-DD) or an RFC 3339 time";
  const std::string page = "page must be at least 1";
  const std::string limit = "limit must be between 1 and 100";
  // The bounds are compared as instants, so a start just one microsecond after the end is already
  // refused.
  const std::string order = "date_from cannot be after date_to";
  const std::string type = "invalid movement_type";
  const std::string reference = "invalid reference_type";
  // Like the two type filters, a search must be text PostgreSQL can hold. %FF decodes to a byte
  // that is not valid UTF-8, and %00 to a zero byte, which its text values cannot contain.
  const std::string search = "invalid search";
  // Queries with more than one mistake fix the order of the checks, as only the first one found is
  // reported: outlet_id, product_id, date_from, date_to, page, limit, the order of the dates,
  // movement_type, reference_type, search. For example, a limit of 101 is reported before dates
  // that are the wrong way round. Changing the order of the checks would change these answers.
  const Case cases[] = {
      {"outlet_id=abc", outlet},
      {"outlet_id=" + std::string(kZeroID) + "0", outlet},
      {"product_id=abc", product},
      {"outlet_id=abc&product_id=abc", outlet},
      {"date_from=2021-13-01", from},
      {"date_from=yesterday", from},
      {"date_from=2021-06-20T25:00:00Z", from},
      {"date_to=20210620", to},
      {"date_to=2021-06-20T10:00:00", to},
      {"date_from=bad&date_to=bad", from},
      {"product_id=abc&date_from=bad", product},
      // Before year 1 in UTC, which the database cannot store.
      {"date_from=0000-01-01", from},
      {"date_to=0000-12-31", to},
      {"date_from=0001-01-01T00:00:00%2B14:00", from},
      {"page=0", page},
      {"page=-2", page},
      {"date_to=bad&page=0", to},
      {"limit=0", limit},
      {"limit=101", limit},
      {"page=0&limit=0", page},
      {"date_from=2021-06-21&date_to=2021-06-20", order},
      {"date_from=2021-06-20T00:00:00.000001Z&date_to=2021-06-20T00:00:00Z", order},
      {"limit=101&date_from=2021-06-21&date_to=2021-06-20", limit},
      {"movement_type=%FF", type},
      {"movement_type=a%00b", type},
      {"reference_type=%FF", reference},
      {"reference_type=a%00b", reference},
      {"search=%FF", search},
      {"search=a%00b", search},
      {"movement_type=%FF&reference_type=%FF&search=%FF", type},
      {"reference_type=%FF&search=%FF", reference},
      {"date_from=2021-06-21&date_to=2021-06-20&movement_type=%FF", order},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", "/inventory/movements?" + c.query);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Json(), RequestError("310", c.cause));
  }
  // Accepted neighbours of the refused queries: the largest limit, a page past the end, a search
  // with an encoded letter outside ASCII that is valid UTF-8, and two filters that match nothing
  // here.
  for (const std::string query : {"limit=100", "limit=1&page=7", "search=caf%C3%A9",
                                  "movement_type=sale&reference_type=payment"}) {
    EXPECT_EQ(Call("GET", "/inventory/movements?" + query).status, 200) << query;
  }
}

}  // namespace
