// The ingredient endpoints of an admin, inside the caller's organization,
// against the real server and PostgreSQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/unit.h"
#include "internal/repository/unit_repository.h"
#include "internal/util/time_util.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/envelopes.h"
#include "tests/support/long_texts.h"

namespace {

using nlohmann::ordered_json;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;
using testsupport::Bearer;
using testsupport::HttpAnswer;
using testsupport::SeededTenant;

// Exercises creating, reading, listing, updating and deleting ingredients over HTTP as an admin,
// and compares the answers with what the table holds. SetUp seeds an organization, logs its admin
// in and adds one unit, on which Call and Create then depend. Units go straight into the database,
// while StoredRow and StoredCount read the ingredients table without the API, so a refused request
// can be shown to have changed nothing. Requests by somebody other than this admin bypass Call and
// use Send with their own token.
class IngredientsTest : public testsupport::ApiTest {
 protected:
  // The base may skip the test or fail, and either one returns only from its own SetUp, so both
  // are checked before db_ and server_ are used. The order below matters: the user needs the
  // organization, the login needs the user, and Call needs the token.
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tenant_ = testsupport::SeedTenant(*db_);
    const testsupport::SeededUser admin =
        testsupport::SeedUser(*db_, tenant_.organization_id, "admin");
    token_ = testsupport::Login(server_->Client(), admin.email, admin.password);
    kilogram_ = AddUnit(tenant_.organization_id, "Kilogram", "kg");
  }

  // The path is appended as it stands, so it can be "/" with an id, a query starting with "?", or
  // nothing for the collection itself.
  HttpAnswer Call(const std::string& method, const std::string& path = {},
                  const std::string& body = {}) const {
    return Send(method, "/api/v1/ingredients" + path, body, Bearer(token_));
  }

  // An ingredient made through the API; its answer's data.
  ordered_json Create(ordered_json body) const {
    // Fills in the kilogram unit because a create without a unit_id is refused. The body is a
    // copy, so the caller's object stays as it was.
    if (!body.contains("unit_id")) body["unit_id"] = kilogram_.id.ToString();
    const HttpAnswer answer = Call("POST", "", body.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    // After a failure this is an empty object, and a caller that turns its missing id into a
    // string then gets a JSON exception, which ends the test.
    return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
  }

  // A unit straight into the database.
  entities::Unit AddUnit(const util::Uuid& organization_id, const std::string& name,
                         const std::string& abbreviation) const {
    return testsupport::SeedUnit(db_, organization_id, name, abbreviation);
  }

  // The unit as the answers show it.
  static ordered_json UnitJson(const entities::Unit& unit) {
    // The order of the members matters, since ordered_json compares objects member by member in
    // sequence. The abbreviation is dereferenced, so the unit must have one.
    return {{"id", unit.id.ToString()},
            {"organization_id", unit.organization_id.ToString()},
            {"outlet_id", nullptr},
            {"name", unit.name},
            {"abbreviation", *unit.abbreviation},
            {"is_active", unit.is_active},
            {"created_at", util::FormatRfc3339(unit.created_at)},
            {"updated_at", util::FormatRfc3339(unit.updated_at)}};
  }

  // The stored row as "name|unit_id|cost|stock|is_semi_finished|is_active|metadata".
  std::string StoredRow(const std::string& id) const {
    // In SQL, joining a null with || makes the whole text null, which is why metadata, which may
    // be null, gets a placeholder. Casting to text shows the decimals as stored: a cost sent as
    // 12.5 reads "12.50".
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT name || '|' || unit_id::text || '|' || cost::text || '|' || stock::text || '|' || "
        "is_semi_finished::text || '|' || is_active::text || '|' || "
        "COALESCE(metadata::text, '<null>') AS row FROM ingredients WHERE id = $1",
        {db::P(id)});
    // A failed query gives the same text as an absent row.
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  std::int64_t StoredCount(const util::Uuid& organization_id) const {
    // A failed query becomes -1, which matches no expected count, so the comparison in the test
    // reports it.
    const util::Result<std::int64_t> count =
        db::QueryCount(*db_, "SELECT COUNT(*) AS count FROM ingredients WHERE organization_id = $1",
                       {db::P(organization_id)});
    return count.ok() ? *count : -1;
  }

  // Keeps the order of the list, so that it can be checked for sorting as well as for content.
  static std::vector<std::string> Names(const ordered_json& ingredients) {
    std::vector<std::string> names;
    for (const ordered_json& ingredient : ingredients) names.push_back(ingredient["name"]);
    return names;
  }

  static ordered_json Failure(const std::string& code, const std::string& cause) {
    return testsupport::ErrorEnvelope(code, "request", cause);
  }

  SeededTenant tenant_;
  std::string token_;
  // The unit Create falls back on. It belongs to tenant_, so the admin may use it.
  entities::Unit kilogram_;
};

TEST_F(IngredientsTest, EveryEndpointAnswersWithTheJoinedUnit) {
  // The id of a different organization, sent in the body below. The ingredient must still land in
  // the caller's organization, so this value has to be ignored.
  const std::string elsewhere = testsupport::SeedTenant(*db_).organization_id.ToString();
  HttpAnswer answer = Call("POST", "",
                           ordered_json{{"organization_id", elsewhere},
                                        {"outlet_id", tenant_.outlet_id.ToString()},
                                        {"name", "Wheat Flour"},
                                        {"unit_id", kilogram_.id.ToString()},
                                        {"cost", 12.5},
                                        {"stock", 3.25},
                                        {"is_semi_finished", true},
                                        {"is_active", true},
                                        {"metadata", {{"supplier", "Mill"}}}}
                               .dump());
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["success"], true);
  EXPECT_EQ(answer.Json()["errors"], nullptr);
  const ordered_json created = answer.Json()["data"];
  std::vector<std::string> keys;
  // Parsing into ordered_json keeps the members in the order they were sent, so the check below
  // fixes the order of the fields as well as their names.
  for (const auto& [key, value] : created.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAreArray({"id", "organization_id", "outlet_id", "name", "unit_id",
                                      "cost", "stock", "is_semi_finished", "is_active", "metadata",
                                      "created_at", "updated_at", "unit"}));
  EXPECT_EQ(created["organization_id"], tenant_.organization_id.ToString());
  EXPECT_EQ(created["outlet_id"], tenant_.outlet_id.ToString());
  EXPECT_EQ(created["name"], "Wheat Flour");
  EXPECT_EQ(created["unit_id"], kilogram_.id.ToString());
  EXPECT_EQ(created["cost"], 12.5);
  EXPECT_EQ(created["stock"], 3.25);
  EXPECT_EQ(created["is_semi_finished"], true);
  EXPECT_EQ(created["is_active"], true);
  EXPECT_EQ(created["metadata"], (ordered_json{{"supplier", "Mill"}}));
  EXPECT_EQ(created["unit"], UnitJson(kilogram_));
  const std::string id = created["id"];
  // The money and stock columns hold two decimals, and the metadata reads as PostgreSQL prints it,
  // with a space after the colon.
  EXPECT_EQ(StoredRow(id), "Wheat Flour|" + kilogram_.id.ToString() +
                               "|12.50|3.25|true|true|{\"supplier\": \"Mill\"}");

  answer = Call("GET", "/" + id);
  ASSERT_EQ(answer.status, 200) << answer.body;
  // Equal to the answer of the create as a whole, timestamps and joined unit included.
  EXPECT_EQ(answer.Json()["data"], created);

  answer = Call("GET");
  ASSERT_EQ(answer.status, 200) << answer.body;
  // Without a query the list falls back to page 1 with a limit of 10.
  EXPECT_EQ(answer.Json()["data"],
            (ordered_json{
                {"data", ordered_json::array({created})},
                {"pagination", {{"page", 1}, {"limit", 10}, {"total", 1}, {"total_pages", 1}}}}));

  answer = Call("DELETE", "/" + id);
  ASSERT_EQ(answer.status, 200) << answer.body;
  // Compared as raw text, which also fixes the order and the spacing of the envelope.
  EXPECT_EQ(
      answer.body,
      R"({"success":true,"data":{"message":"Ingredient deleted successfully"},"errors":null})");
  EXPECT_EQ(StoredRow(id), "<missing>");
  answer = Call("GET", "/" + id);
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.Json(), Failure("404", "Ingredient not found"));
  // Reading a deleted id answers 404, but updating or deleting it answers code 900 with the text
  // of a query that found no row.
  EXPECT_EQ(Call("PUT", "/" + id, "{}").Json(), Failure("900", "sql: no rows in result set"));
  EXPECT_EQ(Call("DELETE", "/" + id).Json(), Failure("900", "sql: no rows in result set"));
}

TEST_F(IngredientsTest, UpdateReplacesEveryField) {
  // Sets a value in the fields the update leaves out, so that each reset can be told from a field
  // that was empty all along.
  const std::string id = Create({{"outlet_id", tenant_.outlet_id.ToString()},
                                 {"name", "Sugar"},
                                 {"cost", 2},
                                 {"stock", 40},
                                 {"is_active", true},
                                 {"metadata", {{"grade", "fine"}}}})["id"];
  const entities::Unit gram = AddUnit(tenant_.organization_id, "Gram", "g");

  // Left out: outlet, stock, both flags and metadata.
  HttpAnswer answer =
      Call("PUT", "/" + id,
           ordered_json{{"name", "Brown sugar"}, {"unit_id", gram.id.ToString()}, {"cost", 2.75}}
               .dump());
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json updated = answer.Json()["data"];
  // What the request leaves out is not kept: the outlet and metadata become null, the stock 0 and
  // the flag false.
  EXPECT_EQ(updated["outlet_id"], nullptr);
  EXPECT_EQ(updated["name"], "Brown sugar");
  EXPECT_EQ(updated["cost"], 2.75);
  EXPECT_EQ(updated["stock"], 0);
  EXPECT_EQ(updated["is_active"], false);
  EXPECT_EQ(updated["metadata"], nullptr);
  EXPECT_EQ(updated["unit"], UnitJson(gram));
  EXPECT_EQ(StoredRow(id), "Brown sugar|" + gram.id.ToString() + "|2.75|0.00|false|false|<null>");

  // The unit is checked only when it changes: a unit deleted meanwhile stays
  // named, and the answer then has no unit.
  ASSERT_TRUE(repository::UnitRepositoryImpl()
                  .Delete(*db_, util::OrganizationScope(tenant_.organization_id), gram.id)
                  .ok());
  answer = Call("PUT", "/" + id,
                ordered_json{{"name", "Brown sugar"}, {"unit_id", gram.id.ToString()}}.dump());
  ASSERT_EQ(answer.status, 200) << answer.body;
  // The member is missing altogether, not null, while unit_id still names the deleted unit. The
  // list below follows the same rule.
  EXPECT_FALSE(answer.Json()["data"].contains("unit"));
  EXPECT_EQ(answer.Json()["data"]["unit_id"], gram.id.ToString());
  EXPECT_FALSE(Call("GET").Json()["data"]["data"][0].contains("unit"));
}

// Cost is money and stock a quantity in hundredths: both keep the decimals
// the client wrote, rounded half away from zero, not the nearest binary double.
TEST_F(IngredientsTest, CostAndStockKeepTheDecimalsTheClientWrote) {
  // The inputs are text so that the request carries exactly these digits.
  struct Case {
    const char* cost;
    const char* stock;
    double answered_cost;
    double answered_stock;
    const char* stored;  // cost|stock
  };
  // 1.005 has no exact binary form and its nearest double lies just below it, so rounding the
  // double would give 1.00 instead of 1.01. In the same way -2.675 would become -2.67. 0.125 is
  // exact in binary and shows the tie rule: away from zero gives 0.13, where rounding to even
  // would give 0.12. The last row holds the largest values tried.
  const std::vector<Case> cases = {
      {"1.005", "0.125", 1.01, 0.13, "1.01|0.13"},
      {"19.99", "0.1", 19.99, 0.1, "19.99|0.10"},
      {"-2.675", "-0.005", -2.68, -0.01, "-2.68|-0.01"},
      {"99999999.99", "99999999.99", 99999999.99, 99999999.99, "99999999.99|99999999.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cost) + " " + c.stock);
    // Put together as text, because building it from JSON numbers would turn the decimals into
    // doubles before they were sent.
    const std::string body = R"({"name": "Flour", "unit_id": ")" + kilogram_.id.ToString() +
                             R"(", "cost": )" + c.cost + R"(, "stock": )" + c.stock + "}";
    // The second pass creates the ingredient first and then puts the same body over it, so the
    // checks below see the answer of the update.
    for (const bool update : {false, true}) {
      SCOPED_TRACE(update ? "update" : "create");
      HttpAnswer answer = Call("POST", "", body);
      ASSERT_EQ(answer.status, 200) << answer.body;
      const std::string id = answer.Json()["data"]["id"];
      if (update) {
        answer = Call("PUT", "/" + id, body);
        ASSERT_EQ(answer.status, 200) << answer.body;
      }
      // Exact comparison of doubles works here, as both sides are the nearest double to the same
      // two-decimal number.
      EXPECT_EQ(answer.Json()["data"]["cost"], c.answered_cost);
      EXPECT_EQ(answer.Json()["data"]["stock"], c.answered_stock);
      EXPECT_EQ(StoredRow(id),
                "Flour|" + kilogram_.id.ToString() + "|" + c.stored + "|false|false|<null>");
    }
  }
}

TEST_F(IngredientsTest, AUnitOutsideTheOrganizationIsRefused) {
  const entities::Unit foreign =
      AddUnit(testsupport::SeedTenant(*db_).organization_id, "Foreign", "f");
  const std::string expected = Failure("900", "sql: no rows in result set").dump();

  // A unit of another organization, an id that does not exist, and an empty entry that stands for
  // leaving unit_id out. The three must answer alike, so a caller cannot learn that the foreign
  // unit exists.
  for (const std::string& unit_id :
       {foreign.id.ToString(), util::Uuid::NewV4().ToString(), std::string()}) {
    SCOPED_TRACE(unit_id);
    ordered_json body = {{"name", "Salt"}};
    if (!unit_id.empty()) body["unit_id"] = unit_id;
    const HttpAnswer answer = Call("POST", "", body.dump());
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, expected);
  }
  EXPECT_EQ(StoredCount(tenant_.organization_id), 0);

  const std::string id = Create({{"name", "Salt"}, {"stock", 1}})["id"];
  const std::string stored = StoredRow(id);
  for (const std::string& unit_id : {foreign.id.ToString(), util::Uuid::NewV4().ToString()}) {
    SCOPED_TRACE(unit_id);
    const HttpAnswer answer =
        Call("PUT", "/" + id, ordered_json{{"name", "Sea salt"}, {"unit_id", unit_id}}.dump());
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, expected);
  }
  // The refused updates also carried a new name. Had one been applied in part, the row would now
  // read "Sea salt".
  EXPECT_EQ(StoredRow(id), stored);
}

TEST_F(IngredientsTest, AnOutletOutsideTheOrganizationIsLikeAnUnknownOne) {
  const std::string id =
      Create({{"name", "Salt"}, {"outlet_id", tenant_.outlet_id.ToString()}})["id"];
  const std::string stored = StoredRow(id);
  const std::string foreign = testsupport::SeedTenant(*db_).outlet_id.ToString();
  const std::string unknown = util::Uuid::NewV4().ToString();
  // Only the outlet differs between requests, so a difference in the answers can come from nothing
  // else.
  const auto body = [&](const std::string& outlet) {
    return ordered_json{
        {"name", "Sea salt"}, {"unit_id", kilogram_.id.ToString()}, {"outlet_id", outlet}}
        .dump();
  };
  // The empty path creates and the other one updates the ingredient made above; the method follows
  // from the path.
  for (const std::string& path : {std::string(), "/" + id}) {
    const std::string method = path.empty() ? "POST" : "PUT";
    SCOPED_TRACE(method);
    const HttpAnswer answer = Call(method, path, body(foreign));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), Failure("900", "outlet not found"));
    // Byte for byte the answer for an id that exists nowhere.
    EXPECT_EQ(answer.body, Call(method, path, body(unknown)).body);
  }
  EXPECT_EQ(StoredRow(id), stored);
  // The one made at the start; none of the refused creates left a row.
  EXPECT_EQ(StoredCount(tenant_.organization_id), 1);
}

TEST_F(IngredientsTest, IngredientsOfAnotherOrganizationAreLikeUnknownIds) {
  // Made by an admin of the other organization, with its own unit.
  const SeededTenant other = testsupport::SeedTenant(*db_);
  const testsupport::SeededUser other_admin =
      testsupport::SeedUser(*db_, other.organization_id, "admin");
  const std::string other_token =
      testsupport::Login(server_->Client(), other_admin.email, other_admin.password);
  const entities::Unit other_unit = AddUnit(other.organization_id, "Litre", "l");
  // Sent directly, since Call would use the token of the fixture's own admin.
  const HttpAnswer made = Send(
      "POST", "/api/v1/ingredients",
      ordered_json{{"name", "Milk"}, {"unit_id", other_unit.id.ToString()}, {"stock", 5}}.dump(),
      Bearer(other_token));
  ASSERT_EQ(made.status, 200) << made.body;
  const std::string id = made.Json()["data"]["id"];
  const std::string stored = StoredRow(id);
  const std::string unknown = util::Uuid::NewV4().ToString();

  HttpAnswer answer = Call("GET", "/" + id);
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.Json(), Failure("404", "Ingredient not found"));
  EXPECT_EQ(answer.body, Call("GET", "/" + unknown).body);
  // The unit is one the caller may use, so the refusal can only be about the ingredient.
  const std::string body =
      ordered_json{{"name", "Taken over"}, {"unit_id", kilogram_.id.ToString()}}.dump();
  for (const char* method : {"PUT", "DELETE"}) {
    SCOPED_TRACE(method);
    answer = Call(method, "/" + id, body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), Failure("900", "sql: no rows in result set"));
    EXPECT_EQ(answer.body, Call(method, "/" + unknown, body).body);
  }
  // Neither the new name nor the delete reached the other organization's row.
  EXPECT_EQ(StoredRow(id), stored);
  EXPECT_EQ(Call("GET").Json()["data"]["pagination"]["total"], 0);
}

TEST_F(IngredientsTest, ListSearchesNamesNewestFirst) {
  const std::string outlet = tenant_.outlet_id.ToString();
  // The order counts: the names are created one after another, and the pages below list them from
  // the last to the first.
  const std::vector<std::string> names = {"Wheat Flour", "Rice flour", "Butter", "Salt 5%",
                                          "Salted_butter"};
  for (const std::string& name : names) {
    // Only Butter has an outlet, which makes it the single match for the outlet filter further
    // down.
    Create({{"name", name}, {"outlet_id", name == "Butter" ? ordered_json(outlet) : nullptr}});
  }

  // Newest first, and a limit of 0 lists 10 rows.
  for (const char letter : std::string("abcdefg"))
    Create({{"name", std::string("Filler ") + letter}});
  // The 5 names and 7 fillers make 12 rows, which fill one page of 10 and part of a second.
  const ordered_json page = Call("GET", "?limit=0").Json()["data"];
  EXPECT_EQ(page["pagination"],
            (ordered_json{{"page", 1}, {"limit", 10}, {"total", 12}, {"total_pages", 2}}));
  ASSERT_EQ(page["data"].size(), 10u);
  EXPECT_EQ(page["data"][0]["name"], "Filler g");
  // The fillers g to a take places 0 to 6, then come "Salted_butter", "Salt 5%" and, last on the
  // page, "Butter".
  EXPECT_EQ(page["data"][9]["name"], "Butter");
  EXPECT_EQ(Names(Call("GET", "?page=2").Json()["data"]["data"]),
            (std::vector<std::string>{"Rice flour", "Wheat Flour"}));

  // Serves two tables: for accepted queries names holds the ingredients found, for refused ones
  // its first entry is the expected cause.
  struct Case {
    std::string query;
    std::vector<std::string> names;
  };
  // Letter case does not matter, and the wildcards of SQL patterns work inside the search. "t_r"
  // finds the "ter" in "Butter", and %25 is an encoded "%", so "t%25f" arrives as "t%f" and needs
  // a "t" with an "f" somewhere after it, which only "Wheat Flour" has. The apostrophe in "it's"
  // is ordinary text: the query succeeds and finds nothing.
  const std::vector<Case> cases = {
      {"search=flour", {"Wheat Flour", "Rice flour"}},
      {"search=FLOUR", {"Wheat Flour", "Rice flour"}},
      {"search=kilogram", {}},  // the unit is not searched
      {"search=butter", {"Butter", "Salted_butter"}},
      {"search=t_r", {"Butter", "Salted_butter"}},  // "_" is any one character
      {"search=5%25", {"Salt 5%"}},
      {"search=t%25f", {"Wheat Flour"}},  // "%" is any run of characters
      {"search=it's", {}},
      {"outlet_id=" + outlet, {"Butter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", "?" + c.query);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    EXPECT_THAT(Names(data["data"]), UnorderedElementsAreArray(c.names));
    // The total counts the matches of the filter, not all 12 ingredients.
    EXPECT_EQ(data["pagination"]["total"], c.names.size());
  }

  // An empty page is refused like a malformed one, and "1e2" is not read as 100. This differs from
  // limit=0, which is accepted above.
  const Case refused[] = {{"page=x", {"Invalid page parameter"}},
                          {"page=", {"Invalid page parameter"}},
                          {"limit=1e2", {"Invalid limit parameter"}},
                          {"outlet_id=123", {"Invalid outlet ID"}}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", "?" + c.query);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Json(), Failure("310", c.names[0]));
  }
}

TEST_F(IngredientsTest, RefusedRequestsNameTheirCause) {
  struct Case {
    std::string method;
    std::string path;
    std::string body;
    ordered_json answer;
  };
  const std::string id = util::Uuid::NewV4().ToString();
  // The malformed ids are refused for each method that takes one. A wrong type in a create names
  // the field and the type found, whereas an update gives one general text. The update aims at an
  // id that does not exist and still gets the complaint about its body, so the body is checked
  // before the ingredient is looked up.
  const Case cases[] = {
      {"GET", "/x", "", Failure("310", "Invalid ingredient ID")},
      {"PUT", "/x", "{}", Failure("310", "Invalid ingredient ID")},
      {"DELETE", "/x", "", Failure("310", "Invalid ingredient ID")},
      {"POST", "", R"({"cost": "1.5"})",
       Failure("303",
               "json: cannot unmarshal string into field CreateIngredientRequest.cost of "
               "type number")},
      {"POST", "", R"({"metadata": [1]})",
       Failure("303",
               "json: cannot unmarshal array into field CreateIngredientRequest.metadata "
               "of type object")},
      {"PUT", "/" + id, R"({"stock": true})", Failure("303", "Invalid request body")},
      {"POST", "", ordered_json{{"metadata", testsupport::OversizedObject()}}.dump(),
       Failure("310", "metadata must be at most 16384 bytes of JSON")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    const HttpAnswer answer = Call(c.method, c.path, c.body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Json(), c.answer);
  }
  EXPECT_EQ(StoredCount(tenant_.organization_id), 0);

  // Belongs to the same organization as the admin, so the refusal comes from the role alone.
  const testsupport::SeededUser cashier =
      testsupport::SeedUser(*db_, tenant_.organization_id, "cashier");
  const std::string cashier_token =
      testsupport::Login(server_->Client(), cashier.email, cashier.password);
  const HttpAnswer answer = Send("GET", "/api/v1/ingredients", {}, Bearer(cashier_token));
  EXPECT_EQ(answer.status, 403);
  EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
}

}  // namespace
