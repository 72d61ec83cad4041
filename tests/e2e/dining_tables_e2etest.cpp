// The dining-table endpoints (/tables and the outlet's available and
// occupied lists) against the real server and PostgreSQL: the state table of
// occupy, release and delete, simultaneous occupations and releases of one
// table, the field rules and their messages, the lists, the cap on an
// outlet's tables, organization scope on every route and the guards.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "internal/db/statement.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/order_fixture.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using testsupport::ErrorEnvelope;
using testsupport::HttpAnswer;
using testsupport::RequestError;
using testsupport::Success;

using Caller = testsupport::CatalogueCaller;

// The state-table test compares an answer's start_time with this exact text, so it must stay in
// the form the server prints back: UTC with a Z and whole seconds.
constexpr const char* kStartTime = "2027-01-02T12:30:00Z";

// Tests act through the API, mostly as admin_ on outlet_, and use StoredRow and TablesOf to read
// PostgreSQL directly. That second path is what shows that a refused request changed nothing,
// which an error answer alone cannot.
class DiningTablesTest : public testsupport::OrderTest {
 protected:
  // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
  // checked here before the API is called. The product is made up front because the orders built
  // by NewOrderID need one.
  void SetUp() override {
    OrderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    product_ = NewProduct(admin_)["id"].get<std::string>();
  }

  // These paths carry no /api/v1 prefix. Call takes them as they are, while the bare Send in the
  // permission test has to add the prefix itself.
  static std::string Table(const std::string& id) { return "/tables/" + id; }
  static std::string TableOf(const ordered_json& table) {
    return Table(table["id"].get<std::string>());
  }
  static std::string Available(const std::string& outlet_id) {
    return "/outlets/" + outlet_id + "/tables/available";
  }
  static std::string Occupied(const std::string& outlet_id) {
    return "/outlets/" + outlet_id + "/tables/occupied";
  }

  // Builds a valid create body and lays the given fields over it: a key already there is replaced,
  // a new one is added. {"capacity", 21} therefore turns the 4 into 21 and leaves the rest valid,
  // so a case breaks just the rule it names. The default positions are nonzero because a create
  // answers 0 as "is required".
  static ordered_json Body(const std::string& outlet_id, const std::string& name,
                           const ordered_json& fields = ordered_json::object()) {
    ordered_json body = {{"outlet_id", outlet_id},
                         {"table_name", name},
                         {"position_x", 1.5},
                         {"position_y", 2},
                         {"capacity", 4}};
    body.update(fields);
    return body;
  }
  // Creates through the API; the answer must be 200.
  static ordered_json CreatedTable(const Caller& caller, const ordered_json& body) {
    const HttpAnswer answer = Call(caller, "POST", "/tables", body.dump());
    // The check is EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(answer.status, 200) << answer.body;
    // After a failed create the caller still gets an object with an id, the zero one, so later
    // reads of table["id"] work and the test goes on to report its own failures.
    return answer.status == 200 ? answer.Json()["data"] : ordered_json{{"id", kZeroID}};
  }
  ordered_json NewTable(const std::string& name = "T1",
                        const ordered_json& fields = ordered_json::object()) const {
    return CreatedTable(admin_, Body(outlet_, name, fields));
  }

  static ordered_json OccupyBody(const std::string& order_id) {
    return {{"order_id", order_id}, {"start_time", kStartTime}};
  }
  static ordered_json ReleaseBody(double amount) { return {{"payment_amount", amount}}; }

  // Returns the raw answer and checks nothing, so the same helper serves successes, expected
  // refusals and the concurrent senders, where the outcome is not known beforehand.
  HttpAnswer Occupy(const ordered_json& table, const std::string& order_id) const {
    return Call("POST", TableOf(table) + "/occupy", OccupyBody(order_id).dump());
  }
  HttpAnswer Release(const ordered_json& table, double amount) const {
    return Call("POST", TableOf(table) + "/release", ReleaseBody(amount).dump());
  }
  // Goes through the general update, not through occupy or release, so it can put a table into a
  // status such as reserved without any order being involved.
  HttpAnswer SetStatus(const ordered_json& table, const std::string& status) const {
    return Call("PUT", TableOf(table), ordered_json{{"status", status}}.dump());
  }
  // Makes a fresh order on each call, so two ids from it differ and an order_id read back tells
  // which request wrote it.
  std::string NewOrderID() const { return NewOrder(admin_, product_)["id"].get<std::string>(); }

  // The failed envelope of a service failure.
  static ordered_json TableError(const std::string& cause) {
    // The tests pair this envelope with status 500, even for refusals such as an occupied table.
    return ErrorEnvelope("900", "table", cause);
  }
  // Goes with status 400 and code 304, for input that was read but breaks a rule. Input that
  // cannot be read has code 303, and a malformed id in the path 310.
  static ordered_json CheckError(const std::string& cause) { return RequestError("304", cause); }

  // The stored row as text ("<missing>" when none).
  std::string StoredRow(const std::string& id) const {
    // concat_ws leaves out NULL arguments, so the nullable order_id and start_time are coalesced
    // to a visible '<null>'. Without that, a cleared column would vanish from the text and the
    // values after it would move up one place.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT concat_ws('|', organization_id, outlet_id, table_name, status, "
        "coalesce(order_id::text, '<null>'), coalesce(start_time::text, '<null>'), "
        "payment_amount, position_x, position_y, capacity, is_active, metadata) AS row "
        "FROM tables WHERE id = $1",
        {db::P(id)});
    // A failed query gives the same text as an absent row.
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }
  // Counts over all outlets of the caller's organization. A failed query gives -1, which no real
  // count can equal, so the comparing test fails instead of passing on a wrong zero.
  std::int64_t TablesOf(const Caller& caller) const {
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT count(*) AS n FROM tables WHERE organization_id = $1",
                  {db::P(caller.tenant.organization_id)});
    return rows.ok() ? (*rows)[0].Int("n") : -1;
  }

  // Id of a product of admin_'s organization, used for the orders that NewOrderID creates.
  std::string product_;
};

TEST_F(DiningTablesTest, ANewTableIsAvailableActiveAndWithoutOrder) {
  // capacity is in the default body, so 6 replaces the 4; metadata is not, so it is added.
  const ordered_json table =
      NewTable("Window", {{"metadata", {{"zone", "terrace"}}}, {"capacity", 6}});
  EXPECT_EQ(table["organization_id"], admin_.tenant.organization_id.ToString());
  EXPECT_EQ(table["outlet_id"], outlet_);
  EXPECT_EQ(table["table_name"], "Window");
  EXPECT_EQ(table["status"], "available");
  EXPECT_EQ(table["is_active"], true);
  EXPECT_EQ(table["payment_amount"], 0.0);
  EXPECT_EQ(table["position_x"], 1.5);
  // Sent as the integer 2 and compared with 2.0: the JSON library compares numbers by value across
  // integer and floating types.
  EXPECT_EQ(table["position_y"], 2.0);
  EXPECT_EQ(table["capacity"], 6);
  EXPECT_EQ(table["metadata"], ordered_json({{"zone", "terrace"}}));
  // Unset fields are left out of the answer, not sent as null, so the test looks for the key
  // itself.
  for (const char* key : {"order_id", "start_time", "order"}) {
    EXPECT_FALSE(table.contains(key)) << key;
  }
  // Read back as created; empty metadata is left out.
  EXPECT_EQ(Call("GET", TableOf(table)).Json(), Success(table));
  EXPECT_FALSE(NewTable("Bare").contains("metadata"));
}

// Another organization's outlet and an id that exists nowhere must give the same answer, so a
// caller cannot learn from it which outlet ids are in use.
TEST_F(DiningTablesTest, ATableIsCreatedOnlyAtAnOutletOfTheCallersOrganization) {
  const Caller other = SignIn("admin");
  const std::string foreign_outlet = NewOutlet(other);
  const HttpAnswer foreign = Call("POST", "/tables", Body(foreign_outlet, "Theirs").dump());
  const HttpAnswer unknown =
      Call("POST", "/tables", Body(util::Uuid::NewV4().ToString(), "Nowhere").dump());
  EXPECT_EQ(foreign.status, 500);
  EXPECT_EQ(foreign.Json(), TableError("outlet not found"));
  // Compares the raw bodies, so even a difference in key order or spacing would show.
  EXPECT_EQ(unknown.body, foreign.body);
  // Both organizations are counted, because a wrongly accepted create could have landed under the
  // caller or under the outlet's owner.
  EXPECT_EQ(TablesOf(admin_), 0);
  EXPECT_EQ(TablesOf(other), 0);
  // Another outlet of the caller's own organization takes tables.
  EXPECT_EQ(CreatedTable(admin_, Body(NewOutlet(admin_), "Second outlet"))["table_name"],
            "Second outlet");
}

// A create treats zero as absent: capacity 0 and position 0 answer "is required", while capacity
// -1 gets as far as the minimum. An update tells zero from a field left out, so there capacity 0
// answers "must be at least 1". Several broken fields are joined with "; " in field order, not in
// the order the body lists them.
TEST_F(DiningTablesTest, FieldRulesAnswerOneSentencePerFieldInFieldOrder) {
  const ordered_json table = NewTable();
  // One character past the limit of 100.
  const std::string long_name(101, 'n');
  const struct {
    std::string name;
    std::string path;  // after the table's path; "/tables" for a create
    ordered_json body;
    std::string message;
  } cases[] = {
      {"empty create", "/tables", ordered_json::object(),
       "OutletID is required; TableName is required; PositionX is required; "
       "PositionY is required; Capacity is required"},
      {"capacity 21", "/tables", Body(outlet_, "T", {{"capacity", 21}}),
       "Capacity must be at most 20"},
      {"capacity 0", "/tables", Body(outlet_, "T", {{"capacity", 0}}), "Capacity is required"},
      {"capacity -1", "/tables", Body(outlet_, "T", {{"capacity", -1}}),
       "Capacity must be at least 1"},
      {"position 0", "/tables", Body(outlet_, "T", {{"position_x", 0}, {"position_y", 0}}),
       "PositionX is required; PositionY is required"},
      {"name too long", "/tables", Body(outlet_, long_name), "TableName must be at most 100"},
      {"blank name", "/tables", Body(outlet_, "   "), "table_name cannot be empty"},
      {"position past the column", "/tables", Body(outlet_, "T", {{"position_x", 1e8}}),
       "position_x must be less than 100000000"},
      {"update name too long", "", {{"table_name", long_name}}, "TableName must be at most 100"},
      {"update status busy",
       "",
       {{"status", "busy"}},
       "Status must be one of: available occupied reserved cleaning maintenance"},
      {"update capacity 0", "", {{"capacity", 0}}, "Capacity must be at least 1"},
      {"update capacity and status",
       "",
       {{"status", ""}, {"capacity", 30}},
       "Status must be one of: available occupied reserved cleaning maintenance; "
       "Capacity must be at most 20"},
      {"update blank name", "", {{"table_name", " \t "}}, "table_name cannot be empty"},
      {"occupy empty", "/occupy", ordered_json::object(),
       "OrderID is required; StartTime is required"},
      {"occupy nil order",
       "/occupy",
       {{"order_id", kZeroID}, {"start_time", kStartTime}},
       "OrderID is required"},
      {"release 0", "/release", ReleaseBody(0), "PaymentAmount is required"},
      {"release below 0", "/release", ReleaseBody(-1), "PaymentAmount must be at least 0"},
      {"release past the column", "/release", ReleaseBody(1e8),
       "payment_amount must be less than 100000000"},
  };
  // Taken before the loop and compared once after it, so it covers the update, occupy and release
  // cases together.
  const std::string before = StoredRow(table["id"]);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A create case uses its path as it stands. The other cases append theirs to the table's path,
    // so "/occupy" becomes /tables/<id>/occupy and an empty path addresses the table itself.
    const bool create = c.path == "/tables";
    const std::string path = create ? c.path : TableOf(table) + c.path;
    // An empty path marks an update, the only PUT among these cases; the rest are POST.
    const HttpAnswer answer = Call(c.path.empty() ? "PUT" : "POST", path, c.body.dump());
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Json(), CheckError(c.message));
  }
  EXPECT_EQ(StoredRow(table["id"]), before);
  // The one table is the one made at the start, so none of the refused creates inserted a row.
  EXPECT_EQ(TablesOf(admin_), 1);
}

// Decoding the path id and the body comes before the field rules. The body with capacity 2.5 also
// lacks the other required fields, yet only its type error is answered. The "{}" sent to occupy
// and release under a malformed id would break their rules too, yet the id error comes back.
TEST_F(DiningTablesTest, RequestsThatCannotBeReadAreRefusedBeforeTheRules) {
  const ordered_json table = NewTable();
  const struct {
    std::string method;
    std::string path;
    std::string body;
    ordered_json answer;
  } cases[] = {
      {"POST", "/tables", "{", RequestError("303", "")},
      {"POST", "/tables", R"({"capacity": 2.5})",
       RequestError("303",
                    "json: cannot unmarshal number 2.5 into field "
                    "CreateTableRequest.capacity of type int64")},
      {"PUT", TableOf(table), R"({"is_active": "yes"})",
       RequestError("303",
                    "json: cannot unmarshal string into field "
                    "UpdateTableRequest.is_active of type bool")},
      {"POST", TableOf(table) + "/occupy", R"({"start_time": "noon"})",
       RequestError("303", "json: invalid RFC 3339 time in field OccupyTableRequest.start_time")},
      {"POST", TableOf(table) + "/release", R"({"payment_amount": "10"})",
       RequestError("303",
                    "json: cannot unmarshal string into field "
                    "ReleaseTableRequest.payment_amount of type number")},
      {"GET", "/tables/not-a-uuid", "", RequestError("310", "Invalid table ID")},
      {"PUT", "/tables/not-a-uuid", "{}", RequestError("310", "Invalid table ID")},
      {"DELETE", "/tables/not-a-uuid", "", RequestError("310", "Invalid table ID")},
      {"POST", "/tables/not-a-uuid/occupy", "{}", RequestError("310", "Invalid table ID")},
      {"POST", "/tables/not-a-uuid/release", "{}", RequestError("310", "Invalid table ID")},
      {"GET", "/outlets/x/tables/available", "", RequestError("310", "Invalid outlet ID")},
      {"GET", "/outlets/x/tables/occupied", "", RequestError("310", "Invalid outlet ID")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    const HttpAnswer answer = Call(c.method, c.path, c.body);
    EXPECT_EQ(answer.status, 400);
    // Kept as a changeable copy because a case with an empty expected cause has the cause blanked
    // here as well. The code and the rest of the envelope are still compared.
    ordered_json json = answer.Json();
    // The parser's own text for malformed JSON is not ours to pin.
    if (c.answer["errors"][0]["cause"] == "") json["errors"][0]["cause"] = "";
    EXPECT_EQ(json, c.answer);
  }
}

// The state table: from each status, what occupy, release and delete do.
TEST_F(DiningTablesTest, OccupyReleaseAndDeleteFollowTheStateTable) {
  constexpr const char* kNotAvailable = "table is not available for occupation";
  constexpr const char* kNotOccupied = "table is not occupied";
  constexpr const char* kOccupiedDelete = "cannot delete occupied table";
  // Five statuses by three operations, each pair once. Occupy succeeds from available and
  // cleaning, release only from occupied, and delete from every status but occupied. A new status
  // needs three more rows here.
  const struct {
    std::string from;
    std::string operation;
    std::string refusal;  // empty: the operation succeeds
  } cases[] = {
      {"available", "occupy", ""},
      {"cleaning", "occupy", ""},
      {"reserved", "occupy", kNotAvailable},
      {"maintenance", "occupy", kNotAvailable},
      {"occupied", "occupy", kNotAvailable},
      {"occupied", "release", ""},
      {"available", "release", kNotOccupied},
      {"cleaning", "release", kNotOccupied},
      {"reserved", "release", kNotOccupied},
      {"maintenance", "release", kNotOccupied},
      {"occupied", "delete", kOccupiedDelete},
      {"available", "delete", ""},
      {"cleaning", "delete", ""},
      {"reserved", "delete", ""},
      {"maintenance", "delete", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.operation);
    // Each case gets its own table, since a successful operation changes or removes it and would
    // spoil the starting status of the next case.
    ordered_json table = NewTable(c.from + " " + c.operation);
    const std::string first_order = NewOrderID();
    // The occupied status is reached by a real occupation, so the row holds an order and a start
    // time as it would in use. The other statuses are set by an update, except available, which a
    // new table already has.
    if (c.from == "occupied") {
      const HttpAnswer occupied = Occupy(table, first_order);
      ASSERT_EQ(occupied.status, 200) << occupied.body;
    } else if (c.from != "available") {
      ASSERT_EQ(SetStatus(table, c.from).status, 200);
    }
    const std::string before = StoredRow(table["id"]);
    // A different order from first_order. If a refused occupation of an occupied table still
    // overwrote the row, the new id would show up in StoredRow.
    const std::string order = NewOrderID();

    HttpAnswer answer;
    if (c.operation == "occupy") answer = Occupy(table, order);
    // 42.5 has an exact binary form, so the answered amount can be compared with plain equality.
    if (c.operation == "release") answer = Release(table, 42.5);
    if (c.operation == "delete") answer = Call("DELETE", TableOf(table));

    if (!c.refusal.empty()) {
      EXPECT_EQ(answer.status, 500);
      EXPECT_EQ(answer.Json(), TableError(c.refusal));
      EXPECT_EQ(StoredRow(table["id"]), before);
      // A refusal ends the case here; the checks below read the data of a successful answer.
      continue;
    }
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    if (c.operation == "delete") {
      // A delete answers a message instead of the table, so the proof that the row is gone comes
      // from the database.
      EXPECT_EQ(data, ordered_json({{"message", "Table deleted successfully"}}));
      EXPECT_EQ(StoredRow(table["id"]), "<missing>");
    } else if (c.operation == "occupy") {
      EXPECT_EQ(data["status"], "occupied");
      EXPECT_EQ(data["order_id"], order);
      EXPECT_EQ(data["start_time"], kStartTime);
      // Still zero because this table has never been released; an earlier release would have left
      // its amount here.
      EXPECT_EQ(data["payment_amount"], 0.0);
      EXPECT_EQ(data["order"]["id"], order);
      // The answer to the occupation must equal a fresh read, order summary included, so a client
      // can use it without fetching the table again.
      EXPECT_EQ(Call("GET", TableOf(table)).Json(), Success(data));
    } else {
      EXPECT_EQ(data["status"], "available");
      EXPECT_EQ(data["payment_amount"], 42.5);
      // A release clears the order and the start time but keeps the amount paid, and the cleared
      // fields disappear from the answer.
      for (const char* key : {"order_id", "start_time", "order"}) {
        EXPECT_FALSE(data.contains(key)) << key;
      }
      EXPECT_EQ(Call("GET", TableOf(table)).Json(), Success(data));
    }
  }
}

TEST_F(DiningTablesTest, AnOccupiedTableShowsItsOrderSummary) {
  const ordered_json table = NewTable();
  const ordered_json order = NewOrder(admin_, product_, 2);
  const HttpAnswer occupied = Occupy(table, order["id"]);
  ASSERT_EQ(occupied.status, 200) << occupied.body;
  const ordered_json summary = occupied.Json()["data"]["order"];
  // The summary is compared with the order as it was answered at creation. As status and
  // updated_at are among the keys, this also shows that occupying a table does not modify the
  // order.
  for (const char* key :
       {"id", "order_number", "outlet_id", "user_id", "table_number", "order_type", "status",
        "subtotal", "tax_amount", "discount_amount", "total_amount", "created_at", "updated_at"}) {
    EXPECT_EQ(summary[key], order[key]) << key;
  }
  // In the summary an empty notes field is sent as null, unlike the table's own unset fields,
  // which are left out.
  EXPECT_TRUE(summary["notes"].is_null());
  // The order's line items are not part of the summary.
  EXPECT_FALSE(summary.contains("order_items"));
}

// Occupying does not reset payment_amount. It starts at 0, the release writes 42.5, and the second
// occupation still shows 42.5. On an occupied table the field therefore tells of the previous
// release, not of the current order.
TEST_F(DiningTablesTest, TheLastAmountStaysThroughTheNextOccupation) {
  const ordered_json table = NewTable();
  ASSERT_EQ(Occupy(table, NewOrderID()).status, 200);
  ASSERT_EQ(Release(table, 42.5).status, 200);
  const HttpAnswer again = Occupy(table, NewOrderID());
  ASSERT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(again.Json()["data"]["payment_amount"], 42.5);
}

// The update does not go through the state table: it may move an occupied table straight to
// available, and the order stays linked. A status of available therefore does not imply an empty
// order_id. The delete at the end succeeds with that order still set, so the delete rule looks at
// the status and not at the order.
TEST_F(DiningTablesTest, AnUpdateSetsAnyStatusAndLeavesTheOrderAlone) {
  const ordered_json table = NewTable();
  const std::string order = NewOrderID();
  ASSERT_EQ(Occupy(table, order).status, 200);
  const HttpAnswer updated =
      Call("PUT", TableOf(table),
           ordered_json{{"status", "available"}, {"table_name", "Renamed"}, {"is_active", false}}
               .dump());
  ASSERT_EQ(updated.status, 200) << updated.body;
  const ordered_json data = updated.Json()["data"];
  EXPECT_EQ(data["status"], "available");
  EXPECT_EQ(data["table_name"], "Renamed");
  EXPECT_EQ(data["is_active"], false);
  EXPECT_EQ(data["order_id"], order);
  EXPECT_EQ(data["order"]["id"], order);
  EXPECT_EQ(data["capacity"], 4);  // left out, so kept
  // No longer occupied, it may be deleted.
  const HttpAnswer deleted = Call("DELETE", TableOf(table));
  EXPECT_EQ(deleted.status, 200) << deleted.body;
}

TEST_F(DiningTablesTest, OccupyingNeedsAnOrderOfTheCallersOrganization) {
  const Caller other = SignIn("admin");
  // The other organization's order is built on a product of its own, so it is a valid order there
  // and only its owner differs.
  const std::string other_product = NewProduct(other)["id"].get<std::string>();
  const std::string foreign_order = NewOrder(other, other_product)["id"].get<std::string>();
  const ordered_json table = NewTable();
  const std::string before = StoredRow(table["id"]);
  const HttpAnswer foreign = Occupy(table, foreign_order);
  const HttpAnswer unknown = Occupy(table, util::Uuid::NewV4().ToString());
  EXPECT_EQ(foreign.status, 500);
  EXPECT_EQ(foreign.Json(), TableError("order not found"));
  // The same body for a foreign order as for an unknown id keeps the existence of other
  // organizations' orders hidden.
  EXPECT_EQ(unknown.body, foreign.body);
  EXPECT_EQ(StoredRow(table["id"]), before);
}

// Only the read turns a missing table into status 404 with its own envelope. The delete answers
// 500 with the service's "record not found", and clients have to tell the two apart.
TEST_F(DiningTablesTest, AMissingTableIsNotFoundOnReadAndARecordNotFoundElsewhere) {
  const std::string missing = Table(util::Uuid::NewV4().ToString());
  const HttpAnswer read = Call("GET", missing);
  EXPECT_EQ(read.status, 404);
  EXPECT_EQ(read.Json(), ErrorEnvelope("404", "table", "Table not found"));
  const HttpAnswer deleted = Call("DELETE", missing);
  EXPECT_EQ(deleted.status, 500);
  EXPECT_EQ(deleted.Json(), TableError("record not found"));
}

// Staff at two tills occupying one table at once: exactly one wins.
TEST_F(DiningTablesTest, SimultaneousOccupationsOfOneTableLetExactlyOneWin) {
  constexpr int kRequests = 8;
  // Rounds 0 and 2 start from available and round 1 from cleaning, the two statuses that allow an
  // occupation, so both are raced.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const ordered_json table = NewTable("Race " + std::to_string(round));
    if (round == 1) {
      ASSERT_EQ(SetStatus(table, "cleaning").status, 200);
    }
    // Each request carries its own order, which makes the winner recognizable from the stored
    // order_id. The orders are made before the race, so only the occupations overlap and the
    // senders merely read the vector.
    std::vector<std::string> orders;
    for (int i = 0; i < kRequests; ++i) orders.push_back(NewOrderID());
    const std::vector<HttpAnswer> answers =
        testsupport::SendAtOnce(kRequests, [&](int i) { return Occupy(table, orders[i]); });
    std::string winner;
    for (const HttpAnswer& answer : answers) {
      if (answer.status == 200) {
        // At most one success is checked here, and at least one by the assertion after the loop;
        // together they give exactly one.
        EXPECT_TRUE(winner.empty()) << "a second occupation succeeded";
        winner = answer.Json()["data"]["order_id"].get<std::string>();
      } else {
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.Json(), TableError("table is not available for occupation"));
      }
    }
    ASSERT_FALSE(winner.empty());
    const ordered_json stored = Call("GET", TableOf(table)).Json()["data"];
    // The stored order must be the one the successful answer named. A loser that was refused but
    // still wrote its order would be caught here.
    EXPECT_EQ(stored["order_id"], winner);
    EXPECT_EQ(stored["status"], "occupied");
  }
}

TEST_F(DiningTablesTest, SimultaneousReleasesOfOneTableLetExactlyOneWin) {
  constexpr int kRequests = 8;
  const ordered_json table = NewTable();
  ASSERT_EQ(Occupy(table, NewOrderID()).status, 200);
  // The amounts run from 10 to 17, one per request, so the amount stored at the end tells which
  // release took effect.
  const std::vector<HttpAnswer> answers =
      testsupport::SendAtOnce(kRequests, [&](int i) { return Release(table, 10.0 + i); });
  int released = 0;
  double amount = 0;
  for (const HttpAnswer& answer : answers) {
    if (answer.status == 200) {
      ++released;
      amount = answer.Json()["data"]["payment_amount"].get<double>();
    } else {
      EXPECT_EQ(answer.Json(), TableError("table is not occupied"));
    }
  }
  EXPECT_EQ(released, 1);
  // Equality is exact because these whole amounts have an exact binary form. A mismatch would mean
  // that a refused release overwrote the winner's amount.
  EXPECT_EQ(Call("GET", TableOf(table)).Json()["data"]["payment_amount"], amount);
}

TEST_F(DiningTablesTest, AnOccupationAndADeleteAtOnceNeverLeaveADeletedOccupiedTable) {
  // Which request gets in first can vary from run to run, so the contest is repeated, each time
  // with a new table and order.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const ordered_json table = NewTable("Contested " + std::to_string(round));
    const std::string order = NewOrderID();
    const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(
        2, [&](int i) { return i == 0 ? Occupy(table, order) : Call("DELETE", TableOf(table)); });
    // Answers are read by request index: 0 is the occupation, 1 the delete.
    const bool occupied = answers[0].status == 200;
    const bool deleted = answers[1].status == 200;
    // Two unequal booleans mean exactly one success. If the occupation comes first, the delete
    // meets an occupied table and is refused; if the delete comes first, the occupation finds no
    // row. Both succeeding would lose a table in use.
    EXPECT_NE(occupied, deleted) << answers[0].body << " " << answers[1].body;
    if (occupied) {
      EXPECT_EQ(answers[1].Json(), TableError("cannot delete occupied table"));
      EXPECT_NE(StoredRow(table["id"]), "<missing>");
    } else {
      EXPECT_EQ(answers[0].Json(), TableError("record not found"));
      EXPECT_EQ(StoredRow(table["id"]), "<missing>");
    }
  }
}

TEST_F(DiningTablesTest, ListsPageFilterAndSettleTheirQuery) {
  const std::string second_outlet = NewOutlet(admin_);
  // Created out of alphabetical order, so the expected lists can only come from sorting by name
  // and not from insertion order.
  for (const char* name : {"Delta", "Alpha", "Charlie", "Bravo"}) NewTable(name);
  CreatedTable(admin_, Body(second_outlet, "Patio"));
  const ordered_json closed = NewTable("Echo", {{"capacity", 2}});
  ASSERT_EQ(Call("PUT", TableOf(closed), R"({"is_active": false, "status": "maintenance"})").status,
            200);

  // Returns the names in the order the server listed them, so a comparison checks filter, sorting
  // and paging at once.
  const auto names = [&](const std::string& query) {
    const HttpAnswer answer = Call("GET", "/tables" + query);
    EXPECT_EQ(answer.status, 200) << query << ": " << answer.body;
    const ordered_json data = answer.Json()["data"];
    std::vector<std::string> out;
    for (const ordered_json& table : data["tables"]) {
      out.push_back(table["table_name"].get<std::string>());
    }
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(""), (Names{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Patio"}));
  EXPECT_EQ(names("?outlet_id=" + second_outlet), Names{"Patio"});
  EXPECT_EQ(names("?status=maintenance"), Names{"Echo"});
  EXPECT_EQ(names("?is_active=false"), Names{"Echo"});
  // The capital A also finds Bravo and Delta, which contain only a small one, so the search
  // ignores case.
  EXPECT_EQ(names("?is_active=true&search=A"),
            (Names{"Alpha", "Bravo", "Charlie", "Delta", "Patio"}));
  // "ha" sits inside Alpha and Charlie, so the search matches anywhere in the name and not just at
  // its start.
  EXPECT_EQ(names("?search=ha"), (Names{"Alpha", "Charlie"}));
  // Page 2 of size 2 skips Alpha and Bravo; pages count from 1.
  EXPECT_EQ(names("?limit=2&page=2"), (Names{"Charlie", "Delta"}));

  // page 0 and limit 500 list page 1 of 10.
  const ordered_json settled = Call("GET", "/tables?page=0&limit=500").Json()["data"];
  EXPECT_EQ(settled["page"], 1);
  // A limit that is too large falls back to the default 10 and is not cut down to some maximum.
  EXPECT_EQ(settled["limit"], 10);
  // Five tables at outlet_ and one at the second outlet: without an outlet filter the list spans
  // the organization.
  EXPECT_EQ(settled["total_count"], 6);
  EXPECT_EQ(settled["total_pages"], 1);
  const ordered_json paged = Call("GET", "/tables?limit=4").Json()["data"];
  // Six tables at four per page round up to two pages.
  EXPECT_EQ(paged["total_pages"], 2);

  // Unlike page and limit, a bad filter value is refused and not replaced, since dropping it
  // silently would list more than the caller asked for. is_active takes the words true and false
  // only, so 1 is refused.
  const struct {
    std::string query;
    std::string message;
  } refused[] = {
      {"?is_active=1", "is_active must be 'true' or 'false'"},
      {"?status=busy", "invalid table status: busy"},
      {"?outlet_id=nope", "invalid outlet_id format"},
      {"?organization_id=nope", "invalid organization_id format"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.query);
    const HttpAnswer answer = Call("GET", "/tables" + r.query);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Json(), CheckError(r.message));
  }
}

TEST_F(DiningTablesTest, TheOutletListsShowActiveTablesByName) {
  const ordered_json b = NewTable("B");
  const ordered_json a = NewTable("A");
  const ordered_json cleaning = NewTable("C cleaning");
  // A table being cleaned can be occupied, as the state table shows, yet the available list leaves
  // it out: the list goes by the status available alone.
  ASSERT_EQ(SetStatus(cleaning, "cleaning").status, 200);
  const ordered_json inactive = NewTable("D inactive");
  ASSERT_EQ(Call("PUT", TableOf(inactive), R"({"is_active": false})").status, 200);
  // Z is occupied before Y, so the expected order Y, Z shows sorting by name, not by time of
  // creation or occupation.
  const ordered_json busy_z = NewTable("Z busy");
  const ordered_json busy_y = NewTable("Y busy");
  const ordered_json busy_inactive = NewTable("X busy inactive");
  const std::string order = NewOrderID();
  // One order is put on three tables; an order is not limited to a single one.
  for (const ordered_json* table : {&busy_z, &busy_y, &busy_inactive}) {
    ASSERT_EQ(Occupy(*table, order).status, 200);
  }
  // Deactivated only after the occupation, so the table still has the status occupied and
  // is_active is the one thing that keeps it off the list.
  ASSERT_EQ(Call("PUT", TableOf(busy_inactive), R"({"is_active": false})").status, 200);

  const auto names = [](const ordered_json& tables) {
    std::vector<std::string> out;
    for (const ordered_json& table : tables) out.push_back(table["table_name"].get<std::string>());
    return out;
  };
  const ordered_json available = Call("GET", Available(outlet_)).Json()["data"];
  EXPECT_EQ(names(available), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(available[0].contains("order"));
  const ordered_json occupied = Call("GET", Occupied(outlet_)).Json()["data"];
  EXPECT_EQ(names(occupied), (std::vector<std::string>{"Y busy", "Z busy"}));
  // Entries of the occupied list carry the order summary, while those of the available list have
  // no order key.
  EXPECT_EQ(occupied[0]["order"]["id"], order);
  // An outlet without tables answers an empty array.
  EXPECT_EQ(Call("GET", Available(NewOutlet(admin_))).Json(), Success(ordered_json::array()));
}

TEST_F(DiningTablesTest, AnOutletTakesNoMoreThanItsCapOfTables) {
  const std::string outlet = NewOutlet(admin_);
  // All but one of the cap, straight into the database.
  const util::Result<db::Rows> seeded = db_->Exec(
      "INSERT INTO tables (organization_id, outlet_id, table_name) "
      "SELECT $1, $2, 'Seeded ' || n FROM generate_series(1, 499) AS n",
      {db::P(admin_.tenant.organization_id), db::P(outlet)});
  // Fatal, because without the 499 rows all four creates below would fit under the cap and the
  // count would mean nothing.
  ASSERT_TRUE(seeded.ok()) << seeded.error().message;
  // Four creates compete for the one place left: 499 rows plus one makes 500. If counting and
  // inserting were not serialized per outlet, several requests could each count 499 and all
  // insert.
  constexpr int kRequests = 4;
  const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(kRequests, [&](int i) {
    return Call("POST", "/tables", Body(outlet, "Last " + std::to_string(i)).dump());
  });
  int created = 0;
  for (const HttpAnswer& answer : answers) {
    if (answer.status == 200) {
      ++created;
    } else {
      EXPECT_EQ(answer.Json(), TableError("outlet cannot have more than 500 tables"));
    }
  }
  EXPECT_EQ(created, 1);
  // The organization has no tables outside this outlet here, so its total equals the outlet's: 499
  // seeded and one created.
  EXPECT_EQ(TablesOf(admin_), 500);
}

// Another organization's table answers every route byte for byte like an
// unknown id, and is left as it was; its outlet lists nothing here.
TEST_F(DiningTablesTest, AnotherOrganizationsTablesAnswerLikeUnknownOnes) {
  const Caller other = SignIn("admin");
  const std::string other_outlet = NewOutlet(other);
  const std::string other_product = NewProduct(other)["id"].get<std::string>();
  const ordered_json foreign = CreatedTable(other, Body(other_outlet, "Theirs"));
  const std::string foreign_occupied_id =
      CreatedTable(other, Body(other_outlet, "Theirs busy"))["id"].get<std::string>();
  const std::string other_order = NewOrder(other, other_product)["id"].get<std::string>();
  ASSERT_EQ(
      Call(other, "POST", Table(foreign_occupied_id) + "/occupy", OccupyBody(other_order).dump())
          .status,
      200);
  // The caller's own valid order, so the refused occupation can only be due to the table and not
  // to the order.
  const std::string own_order = NewOrderID();
  const std::string foreign_stored = StoredRow(foreign["id"]);
  const std::string foreign_occupied_stored = StoredRow(foreign_occupied_id);
  const std::string unknown_id = util::Uuid::NewV4().ToString();

  // The table's status is picked so that the operation would otherwise work or give itself away.
  // Occupy meets an available table and release an occupied one, so both would succeed without the
  // organization check. Deleting the occupied one would answer "cannot delete occupied table" and
  // so reveal that it exists.
  const struct {
    std::string method;
    std::string suffix;
    std::string body;
    bool occupied;  // against the occupied foreign table
  } cases[] = {
      {"GET", "", "", false},
      {"PUT", "", R"({"table_name": "Taken over", "status": "reserved"})", false},
      {"DELETE", "", "", false},
      {"POST", "/occupy", OccupyBody(own_order).dump(), false},
      {"POST", "/release", ReleaseBody(5).dump(), true},
      {"DELETE", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.suffix + (c.occupied ? " (occupied)" : ""));
    const std::string id = c.occupied ? foreign_occupied_id : foreign["id"].get<std::string>();
    const HttpAnswer answer = Call(c.method, Table(id) + c.suffix, c.body);
    // The same request against an id that exists nowhere gives the answer to compare with, so no
    // message has to be spelled out per route.
    const HttpAnswer missing = Call(c.method, Table(unknown_id) + c.suffix, c.body);
    EXPECT_EQ(answer.status, missing.status);
    EXPECT_EQ(answer.body, missing.body);
    // Needed beside the comparison, because two equal answers could also both be successes.
    EXPECT_NE(answer.status, 200);
  }
  // The outlet lists and the list show nothing of theirs, whatever the query names.
  for (const std::string& path : {Available(other_outlet), Occupied(other_outlet)}) {
    EXPECT_EQ(Call("GET", path).Json(), Success(ordered_json::array())) << path;
  }
  // Naming the other organization in the query does not widen the scope: the list stays empty and
  // its total is 0, so not even the number of tables leaks.
  const ordered_json listed =
      Call("GET", "/tables?organization_id=" + other.tenant.organization_id.ToString() +
                      "&outlet_id=" + other_outlet)
          .Json()["data"];
  EXPECT_EQ(listed["tables"], ordered_json::array());
  EXPECT_EQ(listed["total_count"], 0);

  EXPECT_EQ(StoredRow(foreign["id"]), foreign_stored);
  EXPECT_EQ(StoredRow(foreign_occupied_id), foreign_occupied_stored);
  // The owner still reads the table exactly as it was created, which checks the result through the
  // API as well as in the database.
  EXPECT_EQ(Call(other, "GET", TableOf(foreign)).Json(), Success(foreign));
}

TEST_F(DiningTablesTest, OnlyAdminsAndManagersReachTables) {
  const ordered_json table = NewTable();
  const Caller manager = SignIn("manager");
  // CreatedTable itself expects status 200, so this line is the check that a manager gets through.
  CreatedTable(manager, Body(NewOutlet(manager), "Manager's"));

  const Caller cashier = SignIn("cashier");
  // One create body goes to every route, fitting or not, because the role is checked before the
  // body matters.
  const std::string body = Body(outlet_, "Cashier's").dump();
  const std::pair<std::string, std::string> routes[] = {
      {"POST", "/tables"},
      {"GET", "/tables"},
      {"GET", TableOf(table)},
      {"PUT", TableOf(table)},
      {"DELETE", TableOf(table)},
      {"POST", TableOf(table) + "/occupy"},
      {"POST", TableOf(table) + "/release"},
      {"GET", Available(outlet_)},
      {"GET", Occupied(outlet_)},
  };
  for (const auto& [verb, path] : routes) {
    SCOPED_TRACE(verb + " " + path);
    const HttpAnswer answer = Call(cashier, verb, path, body);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
    // The same request sent without a signed-in caller must answer 401, which keeps a missing
    // login distinct from a role that is not enough.
    EXPECT_EQ(Send(verb, "/api/v1" + path, body).status, 401);
  }
  // The loop sent updates, a delete, an occupation and a release at this table; reading it back
  // unchanged shows that none of them took effect behind its refusal.
  EXPECT_EQ(Call("GET", TableOf(table)).Json(), Success(table));
}

}  // namespace
