// The customer endpoints of an admin, inside the caller's organization,
// against the real server and PostgreSQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/util/time_util.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"

namespace {

using nlohmann::ordered_json;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;
using testsupport::Bearer;
using testsupport::HttpAnswer;
using testsupport::Names;
using testsupport::RequestError;
using testsupport::SeededTenant;

// Sends real HTTP requests to the customer endpoints and compares the answers with whole JSON
// envelopes, then looks into the customers table and the server's log for what an answer cannot
// show. Each test starts with its own tenant and an admin token, so exact counts and lists hold
// even though the database is shared. Requests go through Call or CallAs, while StoredRow and
// StoredDefaults read the database directly, past the API. Foreign customers are inserted by SQL,
// since the API writes only to the caller's organization.
ordered_json ServiceError(const std::string& cause) {
  return testsupport::ErrorEnvelope("900", "customer_service", cause);
}

// The declarative checker's line for one broken field rule.
std::string RuleLine(const std::string& record, const std::string& field, const std::string& tag) {
  // With the record CreateCustomerRequest, the field name and the tag required this gives "Key:
  // 'CreateCustomerRequest.name' Error:Field validation for 'name' failed on the 'required' tag".
  // Several broken rules are expected as such lines joined by a newline.
  return "Key: '" + record + "." + field + "' Error:Field validation for '" + field +
         "' failed on the '" + tag + "' tag";
}

// Holds the tenant and its admin token for one test. The helpers are const and keep no state of
// their own, which lets the racing tests call them from several requests at once.
class CustomersTest : public testsupport::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the database and server are used.
    if (IsSkipped() || HasFatalFailure()) return;
    tenant_ = testsupport::SeedTenant(*db_);
    token_ = TokenOf(tenant_.organization_id, "admin");
  }

  // Seeds a new user on every call and signs in through the real login, so the token carries the
  // role and organization as the server issues them.
  std::string TokenOf(const util::Uuid& organization_id, const std::string& role) const {
    const testsupport::SeededUser user = testsupport::SeedUser(*db_, organization_id, role);
    return testsupport::Login(server_->Client(), user.email, user.password);
  }

  HttpAnswer Call(const std::string& method, const std::string& path = {},
                  const std::string& body = {}) const {
    return CallAs(token_, method, path, body);
  }
  static HttpAnswer CallAs(const std::string& token, const std::string& method,
                           const std::string& path, const std::string& body = {}) {
    // The path is appended as it stands: empty for the collection, "/<id>" for one customer,
    // "?limit=2" for a query.
    return Send(method, "/api/v1/customers" + path, body, Bearer(token));
  }
  // Appended, not "/" + id: g++ 12 warns falsely (-Wrestrict) on that form.
  static std::string At(const std::string& id) { return std::string("/").append(id); }

  // A customer made through the API; its answer's data.
  ordered_json Create(const ordered_json& body) const {
    // A refusal is recorded as a failure but does not stop the test. The caller then gets an empty
    // object, and CreatedID an empty string.
    const HttpAnswer answer = Call("POST", "", body.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
  }
  std::string CreatedID(const ordered_json& body) const { return Create(body).value("id", ""); }

  HttpAnswer SetDefault(const std::string& id) const {
    return Call("POST", "/set-default", ordered_json{{"customer_id", id}}.dump());
  }

  // A customer of another organization, straight into the database, made its default.
  std::string ForeignCustomer() const {
    // Each call seeds another tenant. The row is a default one, so a lookup of the default that
    // forgot the organization would find it.
    const std::string id = util::Uuid::NewV4().ToString();
    const util::Status stored =
        db::ExecOnly(*db_,
                     "INSERT INTO customers (id, organization_id, name, email, is_default) "
                     "VALUES ($1, $2, 'Foreign', 'foreign@example.com', true)",
                     {db::P(id), db::P(testsupport::SeedTenant(*db_).organization_id)});
    EXPECT_TRUE(stored.ok()) << stored.error().message;
    return id;
  }

  // The stored row as "name|email|phone|address|is_default|is_active", or "<missing>".
  std::string StoredRow(const std::string& id) const {
    // In SQL, joining text with NULL gives NULL, so one missing contact detail would blank the
    // whole row without COALESCE. The marker also keeps NULL apart from an empty string:
    // "Bob|<null>|||false|true" has no e-mail but an empty phone and address.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT name || '|' || COALESCE(email, '<null>') || '|' || COALESCE(phone, '<null>') || "
        "'|' || COALESCE(address, '<null>') || '|' || is_default::text || '|' || "
        "is_active::text AS row FROM customers WHERE id = $1",
        {db::P(id)});
    // A failed query reads as "<missing>" too, so that value alone does not tell a deleted row
    // from a database error.
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  // The names of the organization's default customers, as stored.
  std::vector<std::string> StoredDefaults(const util::Uuid& organization_id) const {
    // Returns every match and not just the first, so that a second default left behind by a switch
    // is visible to the tests.
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT name FROM customers WHERE organization_id = $1 AND is_default",
                  {db::P(organization_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    std::vector<std::string> names;
    if (rows.ok()) {
      for (std::size_t i = 0; i < rows->size(); ++i) names.push_back((*rows)[i].Text("name"));
    }
    return names;
  }

  SeededTenant tenant_;
  std::string token_;
};

TEST_F(CustomersTest, EveryEndpointAnswersInItsShape) {
  // The organization_id in the body is a random one; the answer must carry the caller's
  // organization, which comes from the token.
  HttpAnswer answer = Call("POST", "",
                           ordered_json{{"organization_id", util::Uuid::NewV4().ToString()},
                                        {"name", "Ann Lee"},
                                        {"email", "Ann@Example.com"},
                                        {"phone", "5550100"},
                                        {"address", "1 Main St"}}
                               .dump());
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json created = answer.Json()["data"];
  // The expected envelope is built from the answer's own data, so this checks only the wrapping;
  // the fields are checked below.
  EXPECT_EQ(answer.Json(), testsupport::Success(created));
  std::vector<std::string> keys;
  // ordered_json keeps the order of the document, so the comparison covers the order of the keys
  // as well as their presence.
  for (const auto& [key, value] : created.items()) keys.push_back(key);
  EXPECT_THAT(
      keys, ElementsAreArray({"id", "organization_id", "name", "email", "phone", "address",
                              "is_default", "is_active", "metadata", "created_at", "updated_at"}));
  EXPECT_EQ(created["organization_id"], tenant_.organization_id.ToString());
  EXPECT_EQ(created["email"], "ann@example.com");
  EXPECT_EQ(created["is_default"], false);
  EXPECT_EQ(created["is_active"], true);
  EXPECT_EQ(created["metadata"], ordered_json::object());
  EXPECT_EQ(created["created_at"], created["updated_at"]);
  const std::string id = created["id"];
  EXPECT_EQ(StoredRow(id), "Ann Lee|ann@example.com|5550100|1 Main St|false|true");
  // The timestamps are taken from the answer, so the log must show the same text for them as the
  // client received.
  EXPECT_TRUE(Logged("CustomerHandler::CreateCustomer -> Successfully created customer = {ID:" +
                     id + " OrganizationID:" + tenant_.organization_id.ToString() +
                     " Name:Ann Lee Email:ann@example.com Phone:5550100 Address:1 Main St "
                     "IsDefault:false IsActive:true Metadata:{} CreatedAt:" +
                     created["created_at"].get<std::string>() +
                     " UpdatedAt:" + created["updated_at"].get<std::string>() + "}"));

  // Contact details that are absent are left out.
  const ordered_json bare = Create({{"name", "Bob"}});
  keys.clear();
  for (const auto& [key, value] : bare.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAreArray({"id", "organization_id", "name", "is_default", "is_active",
                                      "metadata", "created_at", "updated_at"}));

  EXPECT_EQ(Call("GET", At(id)).Json(), testsupport::Success(created));

  answer = Call("PUT", At(id), R"({"name": "Ann Smith", "is_active": false})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json updated = answer.Json()["data"];
  EXPECT_EQ(updated["name"], "Ann Smith");
  EXPECT_EQ(updated["email"], "ann@example.com");
  EXPECT_EQ(updated["is_active"], false);
  EXPECT_EQ(updated["created_at"], created["created_at"]);
  // Parsed before comparing, because the order wanted is that of the times and not of their texts.
  EXPECT_GT(util::ParseTimestamp(updated["updated_at"].get<std::string>()),
            util::ParseTimestamp(created["updated_at"].get<std::string>()));

  answer = Call("GET");
  ASSERT_EQ(answer.status, 200) << answer.body;
  // Read again on its own, so the list is held against what the single-customer endpoint says. It
  // comes first in the expected list because it was created last.
  const ordered_json bare_now = Call("GET", At(bare["id"])).Json()["data"];
  EXPECT_EQ(answer.Json(), testsupport::Success({{"data", {bare_now, updated}},
                                                 {"total_count", 2},
                                                 {"page", 1},
                                                 {"limit", 10},
                                                 {"total_pages", 1}}));

  answer = SetDefault(id);
  ASSERT_EQ(answer.status, 200) << answer.body;
  ordered_json made_default = answer.Json()["data"];
  EXPECT_EQ(made_default["id"], id);
  EXPECT_EQ(made_default["is_default"], true);
  // Fetching the default must give the very object that the switch answered with, updated_at
  // included.
  EXPECT_EQ(Call("GET", "/default").Json(), testsupport::Success(made_default));

  // The default moves to the other customer first, because deleting the default one is refused.
  ASSERT_EQ(SetDefault(bare["id"]).status, 200);
  answer = Call("DELETE", At(id));
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.body,
            R"({"success":true,"data":{"message":"Customer deleted successfully"},"errors":null})");
  EXPECT_EQ(StoredRow(id), "<missing>");
  answer = Call("GET", At(id));
  // An unknown customer is reported as a service error with status 500, not as 404.
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("customer not found: record not found"));
  EXPECT_TRUE(Logged("CustomerHandler::GetCustomer -> Failed to get customer from service"));
}

TEST_F(CustomersTest, RefusedRequestsAnswerTheirCodeAndChangeNothing) {
  const std::string id =
      CreatedID({{"name", "Cara"}, {"email", "cara@example.com"}, {"phone", "5550101"}});
  // Taken before the refused requests and compared after them, to show that none of the updates
  // got through.
  const std::string stored = StoredRow(id);
  const std::string update = At(id);
  struct Case {
    std::string method;
    std::string path;
    std::string body;
    long status;
    ordered_json answer;
  };
  const std::string long_name(256, 'n');
  // Well-formed, so it passes the e-mail rule and reaches the length check: 244 bytes plus the 12
  // of "@example.com" is one over 255.
  const std::string long_email = std::string(244, 'e') + "@example.com";  // 256 bytes
  // Bodies that do not bind, malformed ids in the path and an unusable search text answer 400;
  // broken rules answer 500. The limits are tried one step outside: 21 characters of phone, 501 of
  // address, 101 for limit and for the search text. The all-zero UUID counts as a missing
  // customer_id, while "nope" already fails to bind. "%00" decodes to a NUL byte, which PostgreSQL
  // text cannot hold.
  const Case cases[] = {
      // The field rules first, on the values as sent.
      {"POST", "", R"({"name": ""})", 500,
       RequestError("VALIDATION_ERROR", RuleLine("CreateCustomerRequest", "name", "required"))},
      {"POST", "", "{}", 500,
       RequestError("VALIDATION_ERROR", RuleLine("CreateCustomerRequest", "name", "required"))},
      {"POST", "", R"({"name": "", "email": "nope"})", 500,
       RequestError("VALIDATION_ERROR", RuleLine("CreateCustomerRequest", "name", "required") +
                                            "\n" +
                                            RuleLine("CreateCustomerRequest", "email", "email"))},
      {"POST", "", R"({"name": "Dan", "email": " dan@example.com"})", 500,
       RequestError("VALIDATION_ERROR", RuleLine("CreateCustomerRequest", "email", "email"))},
      {"POST", "", R"({"name": "Dan", "email": ""})", 500,
       RequestError("VALIDATION_ERROR", RuleLine("CreateCustomerRequest", "email", "email"))},
      // Then each text, trimmed.
      {"POST", "", R"({"name": "   "})", 500,
       RequestError("INVALID_NAME", "name cannot be empty or whitespace only")},
      {"POST", "", ordered_json{{"name", long_name}}.dump(), 500,
       RequestError("INVALID_NAME", "name cannot exceed 255 characters")},
      {"POST", "", ordered_json{{"name", "Dan"}, {"email", long_email}}.dump(), 500,
       RequestError("INVALID_EMAIL", "email cannot exceed 255 characters")},
      {"POST", "", R"({"name": "Dan", "phone": "123456789012345678901"})", 500,
       RequestError("INVALID_PHONE", "phone cannot exceed 20 characters")},
      {"POST", "", R"({"name": "Dan", "phone": " \t "})", 500,
       RequestError("INVALID_PHONE", "phone cannot be empty or whitespace only")},
      {"POST", "", ordered_json{{"name", "Dan"}, {"address", std::string(501, 'a')}}.dump(), 500,
       RequestError("INVALID_ADDRESS", "address cannot exceed 500 characters")},
      {"POST", "", R"({"name": "Dan", "address": "  "})", 500,
       RequestError("INVALID_ADDRESS", "address cannot be empty or whitespace only")},
      {"POST", "", R"({"name": 5})", 400,
       RequestError("303",
                    "json: cannot unmarshal number into field CreateCustomerRequest.name of type "
                    "string")},
      {"POST", "", "[]", 400,
       RequestError("303", "json: cannot unmarshal array into CreateCustomerRequest")},
      {"PUT", update, "{}", 500,
       RequestError("MISSING_FIELDS", "at least one field must be provided for update")},
      {"PUT", update, R"({"email": "cara@"})", 500,
       RequestError("VALIDATION_ERROR", RuleLine("UpdateCustomerRequest", "email", "email"))},
      {"PUT", update, R"({"name": " "})", 500,
       RequestError("INVALID_NAME", "name cannot be empty or whitespace only")},
      {"PUT", update, R"({"phone": "   "})", 500,
       RequestError("INVALID_PHONE", "phone cannot be empty or whitespace only")},
      {"PUT", update, R"({"is_active": "no"})", 400,
       RequestError("303",
                    "json: cannot unmarshal string into field UpdateCustomerRequest.is_active of "
                    "type bool")},
      {"GET", "/42", "", 400, RequestError("310", "Invalid customer ID")},
      {"PUT", "/not-a-uuid", R"({"name": "x"})", 400, RequestError("310", "Invalid customer ID")},
      {"DELETE", "/123", "", 400, RequestError("310", "Invalid customer ID")},
      {"POST", "/set-default", "{}", 500,
       RequestError("VALIDATION_ERROR",
                    RuleLine("SetDefaultCustomerRequest", "customer_id", "required"))},
      {"POST", "/set-default", R"({"customer_id": "00000000-0000-0000-0000-000000000000"})", 500,
       RequestError("VALIDATION_ERROR",
                    RuleLine("SetDefaultCustomerRequest", "customer_id", "required"))},
      {"POST", "/set-default", R"({"customer_id": "nope"})", 400,
       RequestError("303", "json: invalid UUID in field SetDefaultCustomerRequest.customer_id")},
      {"GET", "?sort_by=Name", "", 500,
       RequestError("VALIDATION_ERROR", RuleLine("ListCustomersRequest", "sort_by", "oneof"))},
      {"GET", "?sort_order=up", "", 500,
       RequestError("VALIDATION_ERROR", RuleLine("ListCustomersRequest", "sort_order", "oneof"))},
      {"GET", "?page=0&limit=101", "", 500,
       RequestError("VALIDATION_ERROR", RuleLine("ListCustomersRequest", "page", "min") + "\n" +
                                            RuleLine("ListCustomersRequest", "limit", "max"))},
      {"GET", "?limit=0", "", 500,
       RequestError("VALIDATION_ERROR", RuleLine("ListCustomersRequest", "limit", "min"))},
      {"GET", "?search=" + std::string(101, 's'), "", 500,
       RequestError("INVALID_SEARCH", "search term cannot exceed 100 characters")},
      {"GET", "?search=a%00b", "", 400, RequestError("310", "invalid search")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    const HttpAnswer answer = Call(c.method, c.path, c.body);
    EXPECT_EQ(answer.status, c.status);
    // The whole envelope is compared, so a request that breaks two rules must report both, in the
    // order of the fields.
    EXPECT_EQ(answer.Json(), c.answer);
  }
  EXPECT_EQ(StoredRow(id), stored);
  // Only the customer made at the start is listed, so no refused POST left a row.
  EXPECT_EQ(Call("GET").Json()["data"]["total_count"], 1);
  EXPECT_TRUE(Logged("CustomerHandler::CreateCustomer -> request validation failed"));
  EXPECT_TRUE(Logged("CustomerHandler::CreateCustomer -> request binding failed"));
  EXPECT_TRUE(Logged("CustomerHandler::ListCustomers -> request validation failed"));
  EXPECT_TRUE(Logged("CustomerHandler::SetDefaultCustomer -> request binding failed"));
  EXPECT_TRUE(Logged("CustomerHandler::DeleteCustomer -> Invalid customer ID"));
}

TEST_F(CustomersTest, TextsAreStoredTrimmedAndTheEmailInLowerCase) {
  // 257 bytes as sent, so it is accepted only if the limit of 255 is applied after trimming.
  const std::string spaced_name = " " + std::string(255, 'n') + "\t";  // 255 bytes once trimmed
  struct Case {
    ordered_json create;
    ordered_json update;  // null for none
    std::string stored;
  };
  // The e-mail has mixed case but no spaces around it, because the e-mail rule looks at the value
  // as sent and would refuse them. The other texts are trimmed at both ends and keep their inner
  // space: " 555 0100 " becomes "555 0100".
  const Case cases[] = {
      {{{"name", "  Ann  "},
        {"email", "Ann.Lee@Example.COM"},
        {"phone", " 555 0100 "},
        {"address", "\n1 Main St  "}},
       nullptr,
       "Ann|ann.lee@example.com|555 0100|1 Main St|false|true"},
      {{{"name", spaced_name}},
       nullptr,
       std::string(255, 'n') + "|<null>|<null>|<null>|false|true"},
      // Present but empty contact details are stored empty.
      {{{"name", "Bob"}, {"phone", ""}, {"address", ""}}, nullptr, "Bob|<null>|||false|true"},
      // An update sets only what it names; an empty name is stored empty.
      {{{"name", "Cy"}, {"phone", "5550102"}}, {{"name", ""}}, "|<null>|5550102|<null>|false|true"},
      {{{"name", "Di"}}, {{"is_active", false}}, "Di|<null>|<null>|<null>|false|false"},
      // A customer without an e-mail gets one.
      {{{"name", "Ed"}},
       {{"email", "ED@Example.com"}, {"address", " 2 Side St "}},
       "Ed|ed@example.com|<null>|2 Side St|false|true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.create.dump());
    const ordered_json created = Create(c.create);
    // Holds the latest answer, from the creation or from the update if there is one, and the GET
    // below must repeat it exactly.
    ordered_json answered = created;
    if (!c.update.is_null()) {
      const HttpAnswer answer = Call("PUT", At(created["id"]), c.update.dump());
      ASSERT_EQ(answer.status, 200) << answer.body;
      answered = answer.Json()["data"];
    }
    EXPECT_EQ(StoredRow(created["id"]), c.stored);
    EXPECT_EQ(Call("GET", At(created["id"])).Json()["data"], answered);
  }
}

TEST_F(CustomersTest, AnEmailNamesOneCustomerPerOrganization) {
  const std::string ann = CreatedID({{"name", "Ann"}, {"email", "Ann@Shop.com"}});
  const std::string bob = CreatedID({{"name", "Bob"}});
  const ordered_json taken = ServiceError("email already exists for this organization");

  HttpAnswer answer = Call("POST", "", R"({"name": "Ann 2", "email": "ann@shop.com"})");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), taken);
  // The clash is found on the lower-cased address, and on an update as well as on a creation.
  answer = Call("PUT", At(bob), R"({"email": "ANN@shop.com"})");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), taken);
  EXPECT_EQ(StoredRow(bob), "Bob|<null>|<null>|<null>|false|true");
  EXPECT_TRUE(Logged("CustomerHandler::UpdateCustomer -> Failed to update customer from service"));
  // Keeping one's own address is no clash.
  EXPECT_EQ(Call("PUT", At(ann), R"({"email": "ann@shop.com", "name": "Ann B"})").status, 200);

  // Another business may sell to the same person.
  const SeededTenant other = testsupport::SeedTenant(*db_);
  const std::string other_token = TokenOf(other.organization_id, "admin");
  // The same address is free here because uniqueness holds within an organization, not across the
  // table.
  answer = CallAs(other_token, "POST", "", R"({"name": "Ann", "email": "ann@shop.com"})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"]["organization_id"], other.organization_id.ToString());

  // Requests racing for one new address: one wins, the others hear the same refusal.
  constexpr int kWriters = 8;
  int won = 0;
  // Several requests can find the address free before any of them has stored it, so a check ahead
  // of the insert cannot decide this alone. The losers must still get the ordinary refusal and not
  // a raw database error. The names differ, so only the address can clash.
  for (const HttpAnswer& raced : testsupport::SendAtOnce(kWriters, [&](int i) {
         return Call(
             "POST", "",
             ordered_json{{"name", "Racer " + std::to_string(i)}, {"email", "race@shop.com"}}
                 .dump());
       })) {
    if (raced.status == 200) {
      ++won;
    } else {
      EXPECT_EQ(raced.status, 500);
      EXPECT_EQ(raced.Json(), taken);
    }
  }
  EXPECT_EQ(won, 1);
  // Counts what was stored, in case a request wrote a row and then answered with a refusal.
  EXPECT_EQ(Call("GET", "?search=race@shop").Json()["data"]["total_count"], 1);
}

TEST_F(CustomersTest, TheDefaultCustomerMovesAndCannotBeDeleted) {
  // A new organization has no default, and asking for it is an error rather than an empty answer.
  HttpAnswer answer = Call("GET", "/default");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("default customer not found: record not found"));
  EXPECT_TRUE(
      Logged("CustomerHandler::GetDefaultCustomer -> Failed to get default customer from service"));

  const std::string ann = CreatedID({{"name", "Ann"}});
  const std::string bob = CreatedID({{"name", "Bob"}});
  ASSERT_EQ(SetDefault(ann).status, 200);
  EXPECT_THAT(StoredDefaults(tenant_.organization_id), ElementsAreArray({"Ann"}));
  answer = SetDefault(bob);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"]["name"], "Bob");
  // Ann is gone from the list, so the switch clears the old flag as well as setting the new one.
  EXPECT_THAT(StoredDefaults(tenant_.organization_id), ElementsAreArray({"Bob"}));
  // Setting the default again leaves it the default.
  ASSERT_EQ(SetDefault(bob).status, 200);
  EXPECT_THAT(StoredDefaults(tenant_.organization_id), ElementsAreArray({"Bob"}));
  EXPECT_EQ(Call("GET", "/default").Json()["data"]["id"], bob);

  // An update never touches the flag.
  ASSERT_EQ(Call("PUT", At(bob), R"({"name": "Bob B", "is_active": false})").status, 200);
  // Bob is now inactive and still the default: the two flags are independent.
  EXPECT_EQ(StoredRow(bob), "Bob B|<null>|<null>|<null>|true|false");

  answer = Call("DELETE", At(bob));
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("cannot delete default customer"));
  EXPECT_NE(StoredRow(bob), "<missing>");
  // Once the default has moved to Ann, the deletion that was just refused goes through.
  ASSERT_EQ(SetDefault(ann).status, 200);
  EXPECT_EQ(Call("DELETE", At(bob)).status, 200);

  // Bob no longer exists, so this switch fails. Ann must stay the default, which means a failed
  // switch may not leave the old flag cleared.
  answer = SetDefault(bob);
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("customer not found: record not found"));
  EXPECT_THAT(StoredDefaults(tenant_.organization_id), ElementsAreArray({"Ann"}));
  EXPECT_TRUE(
      Logged("CustomerHandler::SetDefaultCustomer -> Failed to set default customer from service"));
}

// Switches of one organization's default at the same moment all succeed and
// leave exactly one default, whether or not there was one before.
TEST_F(CustomersTest, SimultaneousDefaultSwitchesLeaveOneDefault) {
  constexpr int kSwitches = 8;
  std::vector<std::string> ids;
  std::vector<std::string> names;
  // None of them is made the default here, so the first round starts without one.
  for (int i = 0; i < kSwitches; ++i) {
    names.push_back("Till " + std::to_string(i));
    ids.push_back(CreatedID({{"name", names.back()}}));
  }
  // The later rounds start from the default that the round before left, which covers replacing one
  // as well as setting the first.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (const HttpAnswer& answer :
         testsupport::SendAtOnce(kSwitches, [&](int i) { return SetDefault(ids[i]); })) {
      EXPECT_EQ(answer.status, 200) << answer.body;
      // Each answer shows its own switch as done, even if another request moves the default right
      // afterwards.
      EXPECT_EQ(answer.Json()["data"]["is_default"], true);
    }
    const std::vector<std::string> defaults = StoredDefaults(tenant_.organization_id);
    ASSERT_EQ(defaults.size(), 1U);
    // The winner depends on timing, so any of the names will do, as long as the endpoint then
    // reports the same one as the table.
    EXPECT_THAT(names, ::testing::Contains(defaults.front()));
    EXPECT_EQ(Call("GET", "/default").Json()["data"]["name"], defaults.front());
  }
}

TEST_F(CustomersTest, ListFiltersSortsAndPages) {
  // Created oldest first.
  const std::string ann = CreatedID({{"name", "Ann"}, {"email", "zed@mail.com"}});
  // The e-mails sort in another order than the names, amy before zed, so sorting by the wrong
  // column shows. The phones 5551 and 4555 both contain 555.
  const std::string cy = CreatedID({{"name", "Cy"}, {"email", "amy@mail.com"}, {"phone", "5551"}});
  const std::string bob = CreatedID({{"name", "Bob"}, {"phone", "4555"}});
  ASSERT_EQ(Call("PUT", At(cy), R"({"is_active": false})").status, 200);
  // Comes after the update of Cy on purpose: the switch renews Bob's updated_at, which puts him
  // ahead of Cy when sorting by it.
  ASSERT_EQ(SetDefault(bob).status, 200);
  ForeignCustomer();  // never listed

  struct Case {
    std::string query;
    std::vector<std::string> names;  // in the answer's order
  };
  // A search matches a part of the name, e-mail or phone: "amy@" finds Cy by e-mail and "555"
  // finds two by phone. Naming only sort_by sorts upwards, although the list without parameters
  // runs newest first. An organization_id in the query changes nothing.
  const Case cases[] = {
      {"", {"Bob", "Cy", "Ann"}},  // newest first
      {"?search=555", {"Bob", "Cy"}},
      {"?search=%20AN%20", {"Ann"}},  // trimmed, any letter case
      {"?search=amy@", {"Cy"}},
      {"?search=%25", {"Bob", "Cy", "Ann"}},  // "%" keeps its pattern meaning
      {"?is_active=false", {"Cy"}},
      {"?is_active=T", {"Bob", "Ann"}},
      {"?is_active=yes", {"Bob", "Cy", "Ann"}},  // not a flag: ignored
      {"?is_default=1", {"Bob"}},
      {"?is_default=False&is_active=true", {"Ann"}},
      {"?sort_by=name", {"Ann", "Bob", "Cy"}},
      {"?sort_by=name&sort_order=desc", {"Cy", "Bob", "Ann"}},
      {"?sort_by=email&sort_order=asc", {"Cy", "Ann", "Bob"}},  // no e-mail last
      {"?sort_by=created_at", {"Ann", "Cy", "Bob"}},
      {"?sort_by=updated_at&sort_order=desc", {"Bob", "Cy", "Ann"}},
      {"?organization_id=" + util::Uuid::NewV4().ToString(), {"Bob", "Cy", "Ann"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", c.query);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    EXPECT_THAT(Names(data["data"]), ElementsAreArray(c.names));
    // All matches fit on the default page of 10, so the total equals the number of names.
    EXPECT_EQ(data["total_count"], c.names.size());
  }

  struct Paging {
    std::string query;
    int page;
    int limit;
    std::vector<std::string> names;
    int total_pages;
  };
  // Three customers at two a page make two pages, the last with one name. Page 3 would start after
  // four rows, so it is empty but still reports the real totals. Text that is no integer falls
  // back to the defaults, unlike page=0 or limit=0, which are refused. 100 is the largest limit
  // accepted.
  const Paging pages[] = {
      {"?limit=2", 1, 2, {"Bob", "Cy"}, 2},
      {"?limit=2&page=2", 2, 2, {"Ann"}, 2},
      {"?limit=2&page=3", 3, 2, {}, 2},                       // beyond the last page
      {"?page=x&limit=ten", 1, 10, {"Bob", "Cy", "Ann"}, 1},  // not integers: the defaults
      {"?limit=100", 1, 100, {"Bob", "Cy", "Ann"}, 1},
  };
  for (const Paging& c : pages) {
    SCOPED_TRACE(c.query);
    const ordered_json data = Call("GET", c.query).Json()["data"];
    EXPECT_THAT(Names(data["data"]), ElementsAreArray(c.names));
    // The total counts the matches before paging, so it stays 3 even on the empty page.
    EXPECT_EQ(data["total_count"], 3);
    EXPECT_EQ(data["page"], c.page);
    EXPECT_EQ(data["limit"], c.limit);
    EXPECT_EQ(data["total_pages"], c.total_pages);
  }

  // An empty list reports no pages.
  const ordered_json none = Call("GET", "?search=nobody").Json()["data"];
  // The list must be an empty array, not null, and page and limit still show the defaults.
  EXPECT_EQ(none, (ordered_json{{"data", ordered_json::array()},
                                {"total_count", 0},
                                {"page", 1},
                                {"limit", 10},
                                {"total_pages", 0}}));
}

TEST_F(CustomersTest, AnotherOrganizationsCustomerIsLikeAnUnknownOne) {
  const std::string foreign = ForeignCustomer();
  const std::string stored = StoredRow(foreign);
  // Names no row at all; its answers are the yardstick for those about the foreign customer.
  const std::string unknown = util::Uuid::NewV4().ToString();
  struct Case {
    std::string method;
    std::string path;  // the id goes after it
    std::string body;  // "{id}" stands for the id
  };
  // The update is valid in itself, so nothing but the customer's organization can be the reason
  // for refusing it.
  const Case cases[] = {
      {"GET", "/", ""},
      {"PUT", "/", R"({"name": "Taken over", "email": "mine@example.com", "is_active": false})"},
      {"DELETE", "/", ""},
      {"POST", "/set-default", R"({"customer_id": "{id}"})"},
  };
  const auto call = [&](const Case& c, const std::string& id) {
    std::string body = c.body;
    // Only the set-default body holds the mark, which is four characters long; the other requests
    // carry the id in the path.
    if (const std::size_t at = body.find("{id}"); at != std::string::npos) {
      body.replace(at, 4, id);
    }
    const std::string path = c.path == "/" ? At(id) : c.path;
    return Call(c.method, path, body);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    const HttpAnswer answer = call(c, foreign);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), ServiceError("customer not found: record not found"));
    // Compared as raw text, so the caller cannot tell from the answer whether an id exists in
    // another organization.
    EXPECT_EQ(answer.body, call(c, unknown).body);
  }
  // The update, the deletion and the switch were all tried on this row, and it must still have its
  // name, its e-mail and its default flag.
  EXPECT_EQ(StoredRow(foreign), stored);
  EXPECT_TRUE(Logged("CustomerHandler::DeleteCustomer -> Failed to delete customer from service"));
  // The other organization's default is not the caller's, nor its customers.
  EXPECT_EQ(Call("GET", "/default").Json(),
            ServiceError("default customer not found: record not found"));
  EXPECT_EQ(Call("GET").Json()["data"]["total_count"], 0);
  // The refused switch must not have given the caller's organization a default either.
  EXPECT_TRUE(StoredDefaults(tenant_.organization_id).empty());
}

TEST_F(CustomersTest, OnlyAdminsAndManagersGetIn) {
  const std::string cashier = TokenOf(tenant_.organization_id, "cashier");
  // Belongs to no customer, so an answer about a missing one would mean that the lookup ran before
  // the role check.
  const std::string id = util::Uuid::NewV4().ToString();
  const std::vector<std::pair<std::string, std::string>> routes = {
      {"POST", ""},       {"GET", ""},         {"GET", At(id)},          {"PUT", At(id)},
      {"DELETE", At(id)}, {"GET", "/default"}, {"POST", "/set-default"},
  };
  for (const auto& [method, path] : routes) {
    SCOPED_TRACE(method + " " + path);
    // One body serves every route. For set-default it lacks customer_id, so a 403 there also shows
    // that the role is checked before the body.
    HttpAnswer answer = CallAs(cashier, method, path, R"({"name": "x"})");
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
    // The same request without a token gets 401: who is calling is settled before what they may
    // do.
    answer = Send(method, "/api/v1/customers" + path, R"({"name": "x"})");
    EXPECT_EQ(answer.status, 401);
  }
  const std::string manager = TokenOf(tenant_.organization_id, "manager");
  EXPECT_EQ(CallAs(manager, "POST", "", R"({"name": "By manager"})").status, 200);
  // Exactly one customer, so the cashier's POST and the one without a token stored nothing.
  EXPECT_EQ(CallAs(manager, "GET", "").Json()["data"]["total_count"], 1);
}

}  // namespace
