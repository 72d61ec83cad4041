// The payment-method endpoints (/payment-methods) against the real server and
// PostgreSQL: the whole life of a method, names unique per organization (also
// under concurrent creates), the field rules and checks of every request, the
// active list, list filters and paging, organization scope and the guards.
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
#include "tests/support/long_texts.h"
#include "tests/support/stock_fixture.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;
using testsupport::RequestError;
using testsupport::Success;

using Caller = testsupport::CatalogueCaller;

// Drives the payment-method routes over HTTP as a signed-in caller and then reads the database
// with plain SQL, so the answer and the stored row are checked apart from each other. The
// fixture's helpers build paths, request bodies and expected error envelopes; a test usually
// creates methods through Created, sends the request under test with Call and compares the whole
// JSON answer. Calls that name no caller go out as admin_, and a second SignIn supplies a caller
// from another organization. Refusals are followed by a StoredRow or MethodsOf check to show that
// nothing was written.
constexpr const char* kNotFound = "payment method not found: record not found";

class PaymentMethodsTest : public testsupport::StockTest {
 protected:
  // Paths leave out the /api/v1 prefix. Call takes them like this, while Send needs the prefix
  // written out, as the permissions test does.
  static std::string Method(const std::string& id) { return "/payment-methods/" + id; }
  static std::string MethodOf(const ordered_json& method) {
    return Method(method["id"].get<std::string>());
  }
  static std::string ActiveOf(const std::string& organization_id) {
    return "/payment-methods/organization/" + organization_id + "/active";
  }

  // A create body naming the caller's organization, with fields added or replaced.
  static ordered_json Body(const Caller& caller, const std::string& name, const std::string& type,
                           const ordered_json& fields = ordered_json::object()) {
    // Starts from a body that passes the field rules, so a test that changes one field knows which
    // rule the answer is about.
    ordered_json body = {{"organization_id", caller.tenant.organization_id.ToString()},
                         {"name", name},
                         {"type", type}};
    // The update overwrites whole top-level values and adds new keys; it does not merge nested
    // objects. A null stays in the body as an explicit null instead of removing the key. The
    // default argument is an empty object because update throws on a value that is not an object.
    body.update(fields);
    return body;
  }
  // Creates through the API; the answer must be 200.
  static ordered_json Created(const Caller& caller, const ordered_json& body) {
    // The caller's sign-in and the organization named in the body are separate inputs, so a test
    // can send a body that names someone else's organization.
    const HttpAnswer answer = Call(caller, "POST", "/payment-methods", body.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    // A failed EXPECT does not end the test, so the caller still gets a record with an id.
    // MethodOf can then build a path from it instead of reading a key that is not there.
    return answer.status == 200 ? answer.Json()["data"] : ordered_json{{"id", kZeroID}};
  }
  // Shorthand for the common case where admin_ both sends the request and is named in its body.
  ordered_json Created(const std::string& name, const std::string& type,
                       const ordered_json& fields = ordered_json::object()) const {
    return Created(admin_, Body(admin_, name, type, fields));
  }

  // The stored row as "organization_id|name|type|processor|configuration|is_active".
  std::string StoredRow(const std::string& id) const {
    // concat_ws skips nulls, so a null processor is turned into a visible '<null>' to keep its
    // position in the text. The cast on is_active yields "true" or "false", where concat_ws alone
    // would print "t" or "f".
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT concat_ws('|', organization_id, name, type, coalesce(processor, '<null>'), "
        "configuration, is_active::text) AS row FROM payment_methods WHERE id = $1",
        {db::P(id)});
    // A failed query and an absent row both give "<missing>". That text holds no '|' and so cannot
    // equal the text of a stored row.
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }
  // Counts in the table itself, active and inactive methods alike, without going through the list
  // route and its filters.
  std::int64_t MethodsOf(const Caller& caller) const {
    const util::Result<std::int64_t> count = db::QueryCount(
        *db_, "SELECT COUNT(*) AS count FROM payment_methods WHERE organization_id = $1",
        {db::P(caller.tenant.organization_id)});
    // The streamed message is evaluated only when the check fails, so error() is not called on a
    // good result.
    EXPECT_TRUE(count.ok()) << count.error().message;
    // No count can be -1, so a failed query also fails the comparison in the calling test.
    return count.ok() ? *count : -1;
  }

  // The envelope for requests that got past the request checks. These tests expect it with status
  // 500, even for an unknown id or a taken name, while refused requests answer 400.
  static ordered_json ServiceError(const std::string& code, const std::string& cause) {
    return testsupport::ErrorEnvelope(code, "payment_method", cause);
  }
  static std::string NameTaken(const std::string& name) {
    return "payment method with name '" + name + "' already exists for this organization";
  }

  // A request the server refuses, and its whole answer.
  struct Refusal {
    std::string method;
    std::string path;
    std::string body;
    ordered_json answer;
  };
  // Sends each request as admin_ and compares the complete envelope, so an extra or missing error
  // entry fails too. The checks do not stop the loop: one wrong answer leaves the remaining cases
  // running, and the trace tells which request it was.
  void ExpectRefused(const std::vector<Refusal>& refusals) const {
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(r.method + " " + r.path + " " + r.body);
      const HttpAnswer answer = Call(r.method, r.path, r.body);
      EXPECT_EQ(answer.status, 400);
      EXPECT_EQ(answer.Json(), r.answer);
    }
  }
};

// The field checker's text: one line per broken rule, in field order.
std::string Broken(const std::string& record,
                   const std::vector<std::pair<std::string, std::string>>& rules) {
  std::string message;
  for (const auto& [field, tag] : rules) {
    // The line break goes between rules only, so a single rule gives one line without a trailing
    // break. For example, {"type", "oneof"} and {"page", "min"} give two lines joined by one "\n".
    if (!message.empty()) message += "\n";
    message += "Key: '" + record + "." + field + "' Error:Field validation for '" + field +
               "' failed on the '" + tag + "' tag";
  }
  return message;
}

// Code 304 stands for broken field rules. Elsewhere in these tests 303 answers a body that cannot
// be read or an update that empties the name or type, and 310 answers a malformed path id or an
// unusable search text.
ordered_json Rules(const std::string& record,
                   const std::vector<std::pair<std::string, std::string>>& rules) {
  return RequestError("304", Broken(record, rules));
}

// ordered_json keeps keys in the order they arrived, so comparing this list checks the order of
// the fields in the answer as well as which ones are present.
std::vector<std::string> Keys(const ordered_json& record) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  return keys;
}

// Follows one method through its life while a second one, "Cash", stays untouched as a control.
// The steps build on each other: every update is judged against the values the earlier ones left
// behind.
TEST_F(PaymentMethodsTest, CreateGetUpdateAndDelete) {
  const std::string organization = admin_.tenant.organization_id.ToString();
  // The body's organization is replaced by the caller's.
  const ordered_json created =
      Created(admin_, Body(admin_, "Visa", "card",
                           {{"organization_id", util::Uuid::NewV4().ToString()},
                            {"processor", "Stripe"},
                            {"configuration", {{"mode", "live"}, {"terminal", "T-1"}}}}));
  EXPECT_EQ(Keys(created),
            (std::vector<std::string>{"id", "organization_id", "name", "type", "processor",
                                      "configuration", "is_active", "created_at", "updated_at"}));
  EXPECT_EQ(created["organization_id"], organization);
  EXPECT_EQ(created["name"], "Visa");
  EXPECT_EQ(created["type"], "card");
  EXPECT_EQ(created["processor"], "Stripe");
  EXPECT_EQ(created["configuration"], (ordered_json{{"mode", "live"}, {"terminal", "T-1"}}));
  EXPECT_EQ(created["is_active"], true);
  EXPECT_TRUE(util::ParseTimestamp(created["created_at"].get<std::string>()).has_value());
  // A new record has equal timestamps; the later check that updated_at moved forward starts from
  // this.
  EXPECT_EQ(created["updated_at"], created["created_at"]);
  // The configuration is compared in the text form the database prints, with a space after each
  // colon and comma, not in the compact form that was sent.
  EXPECT_EQ(StoredRow(created["id"]),
            organization + R"(|Visa|card|Stripe|{"mode": "live", "terminal": "T-1"}|true)");
  EXPECT_EQ(Call("GET", MethodOf(created)).Json(), Success(created));

  // Without processor and configuration the keys are left out.
  const ordered_json bare = Created("Cash", "cash");
  EXPECT_EQ(Keys(bare), (std::vector<std::string>{"id", "organization_id", "name", "type",
                                                  "is_active", "created_at", "updated_at"}));
  // The row holds an empty object while the answer has no configuration key, so an empty
  // configuration is what the answer leaves out. The processor, by contrast, is stored as null.
  EXPECT_EQ(StoredRow(bare["id"]), organization + "|Cash|cash|<null>|{}|true");

  // Absent fields keep their values; configuration is replaced whole.
  HttpAnswer answer = Call("PUT", MethodOf(created), R"({"name": "Visa Debit"})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ordered_json updated = answer.Json()["data"];
  EXPECT_EQ(updated["id"], created["id"]);
  EXPECT_EQ(updated["name"], "Visa Debit");
  EXPECT_EQ(updated["processor"], "Stripe");
  EXPECT_EQ(updated["configuration"], created["configuration"]);
  EXPECT_EQ(updated["created_at"], created["created_at"]);
  // Strictly later, not just different. An unreadable new time fails as well, because an empty
  // optional orders below any value, and the old time equals created_at, which has been shown to
  // parse.
  EXPECT_GT(util::ParseTimestamp(updated["updated_at"].get<std::string>()),
            util::ParseTimestamp(created["updated_at"].get<std::string>()));
  // The name is not sent here, so "Visa Debit" from the previous update has to survive. The new
  // configuration shares no key with the old one, so a merge would leave "mode" and "terminal"
  // behind and fail the check.
  answer = Call("PUT", MethodOf(created),
                R"({"type": "edc", "processor": "Adyen", "configuration": {"pin": true},
                    "is_active": false})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  updated = answer.Json()["data"];
  EXPECT_EQ(updated["name"], "Visa Debit");
  EXPECT_EQ(updated["type"], "edc");
  EXPECT_EQ(updated["processor"], "Adyen");
  EXPECT_EQ(updated["configuration"], (ordered_json{{"pin", true}}));
  EXPECT_EQ(updated["is_active"], false);
  EXPECT_EQ(StoredRow(created["id"]),
            organization + R"(|Visa Debit|edc|Adyen|{"pin": true}|false)");
  // An empty object is a real value: it clears {"pin": true}, where leaving the key out would have
  // kept it. The answer then drops the configuration key, as it does for a method created without
  // one.
  answer = Call("PUT", MethodOf(created), R"({"configuration": {}, "is_active": true})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  updated = answer.Json()["data"];
  EXPECT_FALSE(updated.contains("configuration"));
  EXPECT_EQ(updated["is_active"], true);
  EXPECT_EQ(Call("GET", MethodOf(created)).Json(), Success(updated));

  // A payment naming the method does not hold the delete back and keeps its id.
  const util::Result<db::Rows> order = db_->Exec(
      "INSERT INTO orders (organization_id, outlet_id, user_id, order_number, order_type, "
      "subtotal, tax_amount, total_amount) VALUES ($1, $2, $3, 'PM-1', 'dine_in', 5, 0, 5) "
      "RETURNING id::text",
      {db::P(admin_.tenant.organization_id), db::P(admin_.tenant.outlet_id),
       db::P(util::Uuid::NewV4())});
  // The payment below needs this order's id, so the test stops here if the insert failed. The user
  // id is random and belongs to no user created here.
  ASSERT_TRUE(order.ok()) << order.error().message;
  const util::Result<db::Rows> payment = db_->Exec(
      "INSERT INTO payments (order_id, payment_method_id, amount) VALUES ($1, $2, 5) "
      "RETURNING id::text",
      {db::P((*order)[0].Text("id")), db::P(created["id"].get<std::string>())});
  ASSERT_TRUE(payment.ok()) << payment.error().message;

  answer = Call("DELETE", MethodOf(created));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.Json(), Success({{"message", "Payment method deleted successfully"}}));
  EXPECT_EQ(StoredRow(created["id"]), "<missing>");
  const util::Result<db::Rows> kept =
      db_->Exec("SELECT payment_method_id::text AS id FROM payments WHERE id = $1",
                {db::P((*payment)[0].Text("id"))});
  // The payment row must still exist, which rules out a cascading delete, before its method id is
  // compared; an id set to null would fail the next line.
  ASSERT_TRUE(kept.ok() && kept->size() == 1u);
  EXPECT_EQ((*kept)[0].Text("id"), created["id"]);

  // Gone: each route answers its own code with the not-found cause.
  const struct {
    std::string method;
    std::string body;
    std::string code;
  } gone[] = {
      {"GET", "", "PAYMENT_METHOD_NOT_FOUND"},
      {"PUT", R"({"name": "Back"})", "PAYMENT_METHOD_UPDATE_ERROR"},
      {"DELETE", "", "PAYMENT_METHOD_DELETE_ERROR"},
  };
  // The update carries a valid body so that it passes the request checks and reaches the lookup;
  // otherwise it would answer 400 and say nothing about the missing method.
  for (const auto& g : gone) {
    SCOPED_TRACE(g.method);
    answer = Call(g.method, MethodOf(created), g.body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), ServiceError(g.code, kNotFound));
  }
  // The control method shows that the updates and the delete touched only the row they named.
  EXPECT_EQ(StoredRow(bare["id"]), organization + "|Cash|cash|<null>|{}|true");
}

TEST_F(PaymentMethodsTest, NamesAreUniquePerOrganizationAndLetterCaseCounts) {
  const ordered_json cash = Created("Cash", "cash");
  // The type differs from the first method's, so the clash can come from the name alone.
  HttpAnswer answer = Call("POST", "/payment-methods", Body(admin_, "Cash", "card").dump());
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("PAYMENT_METHOD_CREATE_ERROR", NameTaken("Cash")));
  EXPECT_EQ(MethodsOf(admin_), 1);

  // Another spelling, or another organization, is another name.
  const ordered_json lower = Created("cash", "cash");
  // SignIn gives a caller with an organization of its own, which is why this caller can use "Cash"
  // as well.
  const Caller other = SignIn("admin");
  Created(other, Body(other, "Cash", "cash"));

  // Keeping the own name is no clash; taking another method's is.
  answer = Call("PUT", MethodOf(cash), R"({"name": "Cash", "processor": "Till"})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"]["processor"], "Till");
  const std::string before = StoredRow(lower["id"]);
  // The type change is valid by itself but travels with a taken name. The unchanged row afterwards
  // shows that the update is refused as a whole and the type is not kept.
  answer = Call("PUT", MethodOf(lower), R"({"name": "Cash", "type": "qr"})");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("PAYMENT_METHOD_UPDATE_ERROR", NameTaken("Cash")));
  EXPECT_EQ(StoredRow(lower["id"]), before);
}

TEST_F(PaymentMethodsTest, SimultaneousCreatesOfOneNameStoreOne) {
  constexpr int kRequests = 8;
  // Whether requests really collide depends on timing, so the race is run three times, each with a
  // fresh name so that rounds do not clash with each other.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string name = "Wallet " + testsupport::UniqueSuffix();
    const std::string body = Body(admin_, name, "digital_wallet").dump();
    // All eight requests carry the same body. If the server only looked for the name and then
    // inserted, several could find it free; here one must win and the other seven must get the
    // same answer as an ordinary duplicate, not a raw database error.
    const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(
        kRequests, [&](int) { return Call("POST", "/payment-methods", body); });
    int created = 0;
    for (const HttpAnswer& answer : answers) {
      if (answer.status == 200) {
        ++created;
        EXPECT_EQ(answer.Json()["data"]["name"], name);
      } else {
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.Json(), ServiceError("PAYMENT_METHOD_CREATE_ERROR", NameTaken(name)));
      }
    }
    EXPECT_EQ(created, 1);
  }
  // One stored method for each of the three rounds, which confirms in the table what the answers
  // claimed.
  EXPECT_EQ(MethodsOf(admin_), 3);
}

TEST_F(PaymentMethodsTest, RefusedCreatesStoreNothing) {
  // One character over the limit of 100; the end of this test shows that exactly 100 is accepted.
  const std::string long_text(101, 'a');
  const auto body = [&](const ordered_json& fields) {
    return Body(admin_, "Card", "card", fields).dump();
  };
  // A null or all-zero organization id counts as absent, although the server would replace the
  // value anyway. An empty type breaks "required" and is not also reported as "oneof", and types
  // are matched by letter case, so "Cash" is refused. With several broken fields the answer lists
  // them in field order.
  ExpectRefused({
      {"POST", "/payment-methods", "{}",
       Rules("CreatePaymentMethodRequest",
             {{"organization_id", "required"}, {"name", "required"}, {"type", "required"}})},
      {"POST", "/payment-methods", body({{"organization_id", nullptr}}),
       Rules("CreatePaymentMethodRequest", {{"organization_id", "required"}})},
      {"POST", "/payment-methods", body({{"organization_id", kZeroID}}),
       Rules("CreatePaymentMethodRequest", {{"organization_id", "required"}})},
      {"POST", "/payment-methods", body({{"name", ""}}),
       Rules("CreatePaymentMethodRequest", {{"name", "required"}})},
      {"POST", "/payment-methods", body({{"name", long_text}}),
       Rules("CreatePaymentMethodRequest", {{"name", "max"}})},
      {"POST", "/payment-methods", body({{"type", ""}}),
       Rules("CreatePaymentMethodRequest", {{"type", "required"}})},
      {"POST", "/payment-methods", body({{"type", "cheque"}}),
       Rules("CreatePaymentMethodRequest", {{"type", "oneof"}})},
      {"POST", "/payment-methods", body({{"type", "Cash"}}),
       Rules("CreatePaymentMethodRequest", {{"type", "oneof"}})},
      {"POST", "/payment-methods", body({{"processor", long_text}}),
       Rules("CreatePaymentMethodRequest", {{"processor", "max"}})},
      {"POST", "/payment-methods",
       body({{"name", long_text}, {"type", "cheque"}, {"processor", long_text}}),
       Rules("CreatePaymentMethodRequest",
             {{"name", "max"}, {"type", "oneof"}, {"processor", "max"}})},
      {"POST", "/payment-methods", body({{"configuration", testsupport::OversizedObject()}}),
       Rules("CreatePaymentMethodRequest", {{"configuration", "max"}})},
  });
  // Bodies the decoder cannot read: code 303 with the decoder's own text.
  for (const std::string unreadable :
       {"", "{", "[1]", R"({"name": 5})", R"({"organization_id": "not-a-uuid"})",
        R"({"configuration": [1]})", R"({"is_active": "yes"})"}) {
    // Some of these bodies also lack required fields, yet they answer 303 and not 304: decoding
    // fails before the field rules are looked at.
    SCOPED_TRACE(unreadable);
    const HttpAnswer answer = Call("POST", "/payment-methods", unreadable);
    EXPECT_EQ(answer.status, 400);
    const ordered_json refused = answer.Json();
    // The entry is read by index next, so the test has to stop if there is none.
    ASSERT_EQ(refused["errors"].size(), 1u);
    EXPECT_EQ(refused["errors"][0]["code"], "303");
    EXPECT_EQ(refused["errors"][0]["entity"], "request");
    // Creates pass on the decoder's message, while updates answer the fixed text "Invalid request
    // body". Only the difference is checked, not the exact wording.
    EXPECT_NE(refused["errors"][0]["cause"], "Invalid request body");
  }
  // Has to run before the valid create below, which adds a row.
  EXPECT_EQ(MethodsOf(admin_), 0);
  EXPECT_TRUE(Logged("PaymentMethodHandler::CreatePaymentMethod -> request binding failed"));
  // The broken rules above were answered without this log line, unlike in the list route, which
  // does log its failed validation.
  EXPECT_FALSE(Logged("PaymentMethodHandler::CreatePaymentMethod -> request validation failed"));

  // Lengths count characters, not bytes.
  const std::string hundred_characters = [] {
    std::string text;
    // Each é takes two bytes in UTF-8, so the name is 100 characters but 200 bytes long and would
    // be refused if bytes were counted.
    for (int i = 0; i < 100; ++i) text += "\xC3\xA9";  // é
    return text;
  }();
  const ordered_json longest =
      Created(hundred_characters, "qr", {{"processor", std::string(100, 'p')}});
  EXPECT_EQ(longest["name"], hundred_characters);
}

TEST_F(PaymentMethodsTest, RefusedUpdatesChangeNothing) {
  const ordered_json method = Created("Card", "card", {{"processor", "Stripe"}});
  const std::string path = MethodOf(method);
  // Taken before the refusals, so that one comparison at the end covers all of them.
  const std::string before = StoredRow(method["id"]);
  const std::string long_name = R"({"name": ")" + std::string(101, 'a') + R"("})";
  // On update an empty name or type passes the field rules and is caught by a later check with its
  // own 303 text, the name first when both are empty. That is why an empty name sent with the type
  // "cheque" reports only the type: the rule failure answers before the name check is reached.
  ExpectRefused({
      {"PUT", "/payment-methods/not-a-uuid", R"({"name": "X"})",
       RequestError("310", "Invalid payment method ID")},
      {"PUT", path, "{", RequestError("303", "Invalid request body")},
      {"PUT", path, R"({"name": 5})", RequestError("303", "Invalid request body")},
      {"PUT", path, R"({"name": ""})", RequestError("303", "payment method name is required")},
      {"PUT", path, R"({"type": ""})", RequestError("303", "payment method type is required")},
      {"PUT", path, R"({"name": "", "type": ""})",
       RequestError("303", "payment method name is required")},
      {"PUT", path, R"({"type": "cheque"})",
       Rules("UpdatePaymentMethodRequest", {{"type", "oneof"}})},
      {"PUT", path, long_name, Rules("UpdatePaymentMethodRequest", {{"name", "max"}})},
      {"PUT", path, R"({"processor": ")" + std::string(101, 'p') + R"("})",
       Rules("UpdatePaymentMethodRequest", {{"processor", "max"}})},
      {"PUT", path, ordered_json{{"configuration", testsupport::OversizedObject()}}.dump(),
       Rules("UpdatePaymentMethodRequest", {{"configuration", "max"}})},
      // The rules answer before the checks that follow them.
      {"PUT", path, R"({"name": "", "type": "cheque"})",
       Rules("UpdatePaymentMethodRequest", {{"type", "oneof"}})},
  });
  EXPECT_EQ(StoredRow(method["id"]), before);
  EXPECT_TRUE(Logged("PaymentMethodHandler::UpdatePaymentMethod -> Invalid payment method ID"));
  EXPECT_TRUE(Logged("PaymentMethodHandler::UpdatePaymentMethod -> request binding failed"));
}

TEST_F(PaymentMethodsTest, PathIdsAndListQueriesAreChecked) {
  // In the search cases %FF decodes to a byte that is not valid UTF-8 and %00 to a zero byte,
  // which PostgreSQL text cannot hold; both are turned away with 400 before they can become a
  // database error. Numbers outside the bounds are refused here, whereas page=abc falls back to
  // the default in the list test.
  ExpectRefused({
      {"GET", "/payment-methods/not-a-uuid", "", RequestError("310", "Invalid payment method ID")},
      {"DELETE", "/payment-methods/not-a-uuid", "",
       RequestError("310", "Invalid payment method ID")},
      {"GET", ActiveOf("not-a-uuid"), "", RequestError("310", "Invalid organization ID")},
      {"GET", "/payment-methods?limit=0", "",
       Rules("ListPaymentMethodsRequest", {{"limit", "min"}})},
      {"GET", "/payment-methods?limit=101", "",
       Rules("ListPaymentMethodsRequest", {{"limit", "max"}})},
      {"GET", "/payment-methods?page=0", "", Rules("ListPaymentMethodsRequest", {{"page", "min"}})},
      {"GET", "/payment-methods?page=-2", "",
       Rules("ListPaymentMethodsRequest", {{"page", "min"}})},
      {"GET", "/payment-methods?type=cheque", "",
       Rules("ListPaymentMethodsRequest", {{"type", "oneof"}})},
      {"GET", "/payment-methods?type=cheque&page=0&limit=0", "",
       Rules("ListPaymentMethodsRequest", {{"type", "oneof"}, {"page", "min"}, {"limit", "min"}})},
      // A search the database cannot take as text.
      {"GET", "/payment-methods?search=%FF", "", RequestError("310", "invalid search")},
      {"GET", "/payment-methods?search=a%00b", "", RequestError("310", "invalid search")},
  });
  EXPECT_TRUE(Logged("PaymentMethodHandler::GetPaymentMethod -> Invalid payment method ID"));
  EXPECT_TRUE(Logged("PaymentMethodHandler::DeletePaymentMethod -> Invalid payment method ID"));
  EXPECT_TRUE(Logged(
      "PaymentMethodHandler::GetActivePaymentMethodsByOrganization -> Invalid organization ID"));
  EXPECT_TRUE(Logged("PaymentMethodHandler::ListPaymentMethods -> request validation failed"));
}

TEST_F(PaymentMethodsTest, TheActiveListHoldsTheCallersActiveMethods) {
  const std::string own = admin_.tenant.organization_id.ToString();
  // No methods gives an empty array, not null and not an error.
  EXPECT_EQ(Call("GET", ActiveOf(own)).Json(), Success(ordered_json::array()));

  // Sent without is_active, so its place in the list below depends on the default being active;
  // "Card" sets the flag explicitly.
  const ordered_json cash = Created("Cash", "cash");
  const ordered_json card = Created("Card", "card", {{"is_active", true}});
  const ordered_json off = Created("Off", "qr", {{"is_active", false}});
  EXPECT_EQ(off["is_active"], false);
  EXPECT_EQ(StoredRow(off["id"]), own + "|Off|qr|<null>|{}|false");

  // Whatever organization the path names, the list is the caller's.
  const Caller other = SignIn("admin");
  Created(other, Body(other, "Theirs", "cash"));
  // Three ids are tried: the caller's own, another real organization's and one that belongs to
  // nobody. All must give the same list, with "Theirs" and the inactive "Off" absent.
  for (const std::string& named :
       {own, other.tenant.organization_id.ToString(), util::Uuid::NewV4().ToString()}) {
    SCOPED_TRACE(named);
    const HttpAnswer answer = Call("GET", ActiveOf(named));
    ASSERT_EQ(answer.status, 200) << answer.body;
    std::vector<ordered_json> listed = answer.Json()["data"];
    // Sorted by name so that the check does not depend on the order of this list; "Card" comes
    // before "Cash".
    std::sort(listed.begin(), listed.end(),
              [](const ordered_json& a, const ordered_json& b) { return a["name"] < b["name"]; });
    EXPECT_EQ(ordered_json(listed), (ordered_json{card, cash}));
  }

  // Deactivated, a method leaves the list.
  for (const ordered_json& method : {cash, card}) {
    // The second pass of the loop leaves no active method, so the list must be empty although all
    // three rows are still stored.
    ASSERT_EQ(Call("PUT", MethodOf(method), R"({"is_active": false})").status, 200);
  }
  EXPECT_EQ(Call("GET", ActiveOf(own)).Json(), Success(ordered_json::array()));
}

TEST_F(PaymentMethodsTest, ListFiltersNarrowTheCallersMethodsAndPagesKeepTheOrder) {
  // The defaults are page 1 and limit 10, and an empty result counts zero pages, not one.
  EXPECT_EQ(Call("GET", "/payment-methods").Json(),
            Success({{"payment_methods", ordered_json::array()},
                     {"total_count", 0},
                     {"page", 1},
                     {"limit", 10},
                     {"total_pages", 0}}));
  const ordered_json visa = Created("Visa Card", "card", {{"processor", "Stripe"}});
  Created("Cash", "cash");
  // Matches "visa" only through its processor and is inactive, so it tells apart a search by name,
  // a search by processor and the is_active filter.
  Created("Wallet", "digital_wallet", {{"processor", "visa direct"}, {"is_active", false}});
  Created("QR Code", "qr", {{"processor", "Bank"}});
  Created("EDC", "edc", {{"is_active", false}});
  const Caller other = SignIn("admin");
  Created(other, Body(other, "Visa Elsewhere", "card"));

  // Creation order, which every expected list below follows.
  const std::vector<std::string> all = {"Visa Card", "Cash", "Wallet", "QR Code", "EDC"};
  // Searches ignore letter case and look at name and processor: "visa" finds "Visa Card" by name
  // and "Wallet" by "visa direct". An empty type, an is_active value that is no boolean and a page
  // or limit that is no number are ignored, not refused. Naming another organization changes
  // nothing, so "Visa Elsewhere" never appears.
  const struct {
    std::string query;
    std::vector<std::string> names;
  } cases[] = {
      {"", all},
      {"search=visa", {"Visa Card", "Wallet"}},
      {"search=VISA", {"Visa Card", "Wallet"}},
      {"search=ca", {"Visa Card", "Cash"}},
      {"search=nothing", {}},
      {"type=card", {"Visa Card"}},
      {"type=", all},
      {"is_active=false", {"Wallet", "EDC"}},
      {"is_active=0", {"Wallet", "EDC"}},
      {"is_active=True", {"Visa Card", "Cash", "QR Code"}},
      {"is_active=maybe", all},
      {"type=qr&is_active=t", {"QR Code"}},
      {"search=visa&is_active=1", {"Visa Card"}},
      {"organization_id=" + other.tenant.organization_id.ToString(), all},
      {"page=abc&limit=abc", all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", "/payment-methods?" + c.query);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    EXPECT_EQ(testsupport::Names(data["payment_methods"]), c.names);
    // The total counts the filtered methods. It equals the number of names listed because at most
    // five match and the default page holds ten.
    EXPECT_EQ(data["total_count"], c.names.size());
    EXPECT_EQ(data["page"], 1);
    EXPECT_EQ(data["limit"], 10);
  }
  // The records are the ones a read by id answers.
  EXPECT_EQ(Call("GET", "/payment-methods?type=card").Json()["data"]["payment_methods"],
            ordered_json::array({visa}));

  // Pages of two, in the order the methods were created.
  const struct {
    int page;
    std::vector<std::string> names;
  } pages[] = {{1, {"Visa Card", "Cash"}}, {2, {"Wallet", "QR Code"}}, {3, {"EDC"}}, {4, {}}};
  // Five methods at two to a page round up to three pages, the last holding one. Page 4 lies past
  // the end and still answers 200, with no records but the same totals.
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    const HttpAnswer answer =
        Call("GET", "/payment-methods?limit=2&page=" + std::to_string(p.page));
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    EXPECT_EQ(testsupport::Names(data["payment_methods"]), p.names);
    EXPECT_EQ(data["total_count"], 5);
    EXPECT_EQ(data["page"], p.page);
    EXPECT_EQ(data["limit"], 2);
    EXPECT_EQ(data["total_pages"], 3);
  }
}

TEST_F(PaymentMethodsTest, AnotherOrganizationsIdsAnswerLikeUnknownOnes) {
  const Caller other = SignIn("admin");
  const ordered_json foreign = Created(other, Body(other, "Theirs", "card"));
  // Kept to show at the end that the attempts from outside left the row as it was.
  const std::string foreign_stored = StoredRow(foreign["id"]);
  const std::string unknown = Method(util::Uuid::NewV4().ToString());

  const struct {
    std::string method;
    std::string body;
    std::string code;
  } cases[] = {
      {"GET", "", "PAYMENT_METHOD_NOT_FOUND"},
      {"PUT", R"({"name": "Taken over", "is_active": false})", "PAYMENT_METHOD_UPDATE_ERROR"},
      {"DELETE", "", "PAYMENT_METHOD_DELETE_ERROR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const HttpAnswer answer = Call(c.method, MethodOf(foreign), c.body);
    // The same request for an id that no method has gives the answer to compare with.
    const HttpAnswer missing = Call(c.method, unknown, c.body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.status, missing.status);
    // The bodies must match byte for byte; any difference would tell a caller that the id exists
    // in another organization.
    EXPECT_EQ(answer.body, missing.body);
    EXPECT_EQ(answer.Json(), ServiceError(c.code, kNotFound));
  }
  // Neither list shows it, whatever organization the request names.
  const ordered_json empty_list = Success({{"payment_methods", ordered_json::array()},
                                           {"total_count", 0},
                                           {"page", 1},
                                           {"limit", 10},
                                           {"total_pages", 0}});
  // The organization in the query is ignored, so the caller sees their own list, which is empty
  // because admin_ has created nothing yet.
  EXPECT_EQ(
      Call("GET", "/payment-methods?organization_id=" + other.tenant.organization_id.ToString())
          .Json(),
      empty_list);
  EXPECT_EQ(Call("GET", ActiveOf(other.tenant.organization_id.ToString())).Json(),
            Success(ordered_json::array()));
  // Its name is free in the caller's organization.
  Created(admin_, Body(other, "Theirs", "cash"));

  // Neither the update, the delete nor the create whose body named this organization has changed
  // the row, and its owner can still read it.
  EXPECT_EQ(StoredRow(foreign["id"]), foreign_stored);
  EXPECT_EQ(Call(other, "GET", MethodOf(foreign)).Json(), Success(foreign));
}

TEST_F(PaymentMethodsTest, OnlyAdminsAndManagersReachPaymentMethods) {
  const ordered_json method = Created("Cash", "cash");
  // The manager belongs to another organization, so "Cash" is free there and the create shows that
  // this role may write.
  const Caller manager = SignIn("manager");
  Created(manager, Body(manager, "Cash", "cash"));

  const Caller cashier = SignIn("cashier");
  // A valid body, so that a refusal comes from the role and not from the field rules. The same
  // body goes out with every verb.
  const std::string body = Body(cashier, "Cashier's", "cash").dump();
  const std::pair<std::string, std::string> routes[] = {
      {"POST", "/payment-methods"}, {"GET", "/payment-methods"},
      {"GET", MethodOf(method)},    {"PUT", MethodOf(method)},
      {"DELETE", MethodOf(method)}, {"GET", ActiveOf(cashier.tenant.organization_id.ToString())},
  };
  for (const auto& [verb, path] : routes) {
    SCOPED_TRACE(verb + " " + path);
    // admin_'s method lies outside the cashier's organization, so 403 instead of the 500 for an
    // unknown id shows that the role is checked before the lookup.
    const HttpAnswer answer = Call(cashier, verb, path, body);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
    // Sent without a caller: a request that is not signed in gets 401, distinct from the 403 for a
    // signed-in user with the wrong role.
    EXPECT_EQ(Send(verb, "/api/v1" + path, body).status, 401);
  }
  EXPECT_EQ(MethodsOf(cashier), 0);
  // The refused updates and deletes, with and without a sign-in, must have left the method exactly
  // as it was created.
  EXPECT_EQ(Call("GET", MethodOf(method)).Json(), Success(method));
}

}  // namespace
