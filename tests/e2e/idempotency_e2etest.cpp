// Requests sent with an Idempotency-Key happen once: a retry answers the
// first answer byte for byte without doing the work again (one order, one
// number drawn, one payment, stock changed once), also when the retries
// arrive together;
// the key is per organization, refused with another request, free again
// after a failed try or after 24 hours, and checked for its length.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/order_fixture.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using testsupport::CatalogueCaller;
using testsupport::HttpAnswer;

// Sends requests under an Idempotency-Key over HTTP and then checks both sides: the answers that
// repeated requests get, and the rows they leave in PostgreSQL. The Once helpers post one request
// under a given key, while Count, Stock and MovementsOf read the tables directly, so that work
// done twice shows even when the answers look alike. A test holds on to its key, since sending the
// same key again is what makes a request a retry. The tests go from plain and simultaneous retries
// to reused, failed, expired and overlong keys.
class IdempotencyTest : public testsupport::OrderTest {
 protected:
  // Takes the path without its "/api/v1" prefix, so "/orders" goes to "/api/v1/orders". The caller
  // is a parameter so that another organization can send the very same key.
  static HttpAnswer Once(const CatalogueCaller& caller, const std::string& key,
                         const std::string& path, const std::string& body) {
    return Send("POST", "/api/v1" + path, body,
                testsupport::Bearer(caller.token, {"Idempotency-Key: " + key}));
  }
  HttpAnswer Once(const std::string& key, const std::string& path, const std::string& body) const {
    return Once(admin_, key, path, body);
  }
  // Retries call this again instead of keeping the text, so equal arguments have to give an equal
  // request. Another quantity makes a different request, which a used key must refuse.
  std::string OrderOf(const std::string& product, std::int64_t quantity = 1) const {
    return OrderBody(outlet_, ordered_json::array({Line(product, quantity)})).dump();
  }
  // Answers -1 after a failed query, a value no expected count equals. The error is read only when
  // the check fails, because gtest evaluates the streamed message only then.
  std::int64_t Count(const std::string& sql, const db::Params& params) const {
    util::Result<std::int64_t> count = db::QueryCount(*db_, sql, params);
    EXPECT_TRUE(count.ok()) << count.error().message;
    return count.ok() ? *count : -1;
  }
  // Looks up by product alone, without the outlet, so it needs the product to be stocked in
  // exactly one outlet. No row, or a second one, fails the test and answers -1.
  std::int64_t Stock(const std::string& product) const {
    util::Result<db::Rows> rows =
        db_->Exec("SELECT quantity FROM inventory WHERE product_id = $1", {db::P(product)});
    EXPECT_TRUE(rows.ok() && rows->size() == 1);
    return rows.ok() && rows->size() == 1 ? (*rows)[0].Int("quantity") : -1;
  }
  std::int64_t MovementsOf(const std::string& product) const {
    return Count("SELECT COUNT(*) AS count FROM inventory_movements WHERE item_id = $1",
                 {db::P(product)});
  }
  // Each call makes a new key. A retry must reuse the stored value, as calling this again would
  // send an unrelated request.
  static std::string Key() { return "key-" + testsupport::UniqueSuffix(); }
  static ordered_json KeyError(const std::string& code, const std::string& cause) {
    return testsupport::ErrorEnvelope(code, "idempotency_key", cause);
  }
};

TEST_F(IdempotencyTest, ARetriedOrderIsCreatedOnceAndAnsweredAlike) {
  const std::string product = NewProduct(admin_)["id"];
  const std::string key = Key();
  const HttpAnswer first = Once(key, "/orders", OrderOf(product));
  ASSERT_EQ(first.status, 200) << first.body;
  const HttpAnswer retry = Once(key, "/orders", OrderOf(product));
  EXPECT_EQ(retry.status, 200);
  // Compared as text, not as parsed JSON, so member order and spacing have to match too. A second
  // order behind the answer would also show up as a different id.
  EXPECT_EQ(retry.body, first.body);
  EXPECT_EQ(retry.Header("content-type"), first.Header("content-type"));
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 1);
  // One number drawn: the next order takes the second.
  const std::string first_number = first.Json()["data"]["order_number"];
  // Had the retry drawn a number as well, this order would end in 000003.
  const std::string next_number = NewOrder(admin_, product)["order_number"];
  EXPECT_EQ(next_number.substr(next_number.size() - 6), "000002") << first_number;

  // Adding items and adjusting stock, retried, happen once as well.
  const std::string id = first.Json()["data"]["id"];
  const std::string add =
      ordered_json{{"order_items", ordered_json::array({Line(product, 2)})}}.dump();
  // Sent under a key of its own, so this add counts separately from the two below although the
  // body is the same.
  const HttpAnswer added = Once(Key(), AddItemsTo(id), add);
  ASSERT_EQ(added.status, 200) << added.body;
  const std::string add_key = Key();
  const HttpAnswer added_once = Once(add_key, AddItemsTo(id), add);
  EXPECT_EQ(Once(add_key, AddItemsTo(id), add).body, added_once.body);
  // One line from the order, one from the first add and one from the second. A fourth would mean
  // that the retry of the second add did the work again.
  EXPECT_EQ(ItemsOf(id), 3);

  const std::string adjust_key = Key();
  const std::string adjust = AdjustBody(product, outlet_, 7, "delivery");
  const HttpAnswer adjusted = Once(adjust_key, "/inventory/adjust", adjust);
  ASSERT_EQ(adjusted.status, 200) << adjusted.body;
  EXPECT_EQ(Once(adjust_key, "/inventory/adjust", adjust).body, adjusted.body);
  // The product had no stock before, so a delta of 7 applied twice would leave 14 and two
  // movements.
  EXPECT_EQ(Stock(product), 7);
  EXPECT_EQ(MovementsOf(product), 1);
}

TEST_F(IdempotencyTest, RetriesSentTogetherDoTheWorkOnce) {
  constexpr int kRetries = 8;
  const std::string product = NewProduct(admin_)["id"];
  const std::string key = Key();
  // The request index is ignored on purpose: the eight requests must be identical to count as
  // retries of each other.
  const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(kRetries, [&](int) {
    return Once(key, "/inventory/adjust", AdjustBody(product, outlet_, 3, "count"));
  });
  std::set<std::string> bodies;
  for (const HttpAnswer& answer : answers) {
    // The ones that waited for the first answer its result; none does the work again.
    if (answer.status == 409) continue;
    ASSERT_EQ(answer.status, 200) << answer.body;
    bodies.insert(answer.body);
  }
  // The set merges equal bodies. Two entries would mean two different results, and none would mean
  // that every request got a 409.
  EXPECT_EQ(bodies.size(), 1u);
  EXPECT_EQ(Stock(product), 3);
  EXPECT_EQ(MovementsOf(product), 1);

  const std::string order_key = Key();
  const std::vector<HttpAnswer> orders = testsupport::SendAtOnce(
      kRetries, [&](int) { return Once(order_key, "/orders", OrderOf(product)); });
  std::set<std::string> order_bodies;
  for (const HttpAnswer& answer : orders) {
    // Bodies of other failures are kept here too, so an error next to a success makes the set
    // larger than one.
    if (answer.status != 409) order_bodies.insert(answer.body);
  }
  EXPECT_EQ(order_bodies.size(), 1u);
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 1);
}

// A till resending a payment and its refund charges and refunds once: stock
// goes out once and back once.
TEST_F(IdempotencyTest, APaymentAndItsRefundSentAgainHappenOnce) {
  constexpr int kRetries = 6;
  const std::string product = NewProduct(admin_, {{"price", 10}})["id"];
  // Stocked before the payment, which takes the order's 3 units out of these 10.
  Adjusted(admin_, product, outlet_, 10, "stock");
  const ordered_json order = NewOrder(admin_, product, 3);
  const std::string id = order["id"];
  const std::string method = NewPaymentMethod(admin_);
  // The amount is the total the order answered with, and the text is built once so that each send
  // carries the same request.
  const std::string pay = PaymentBody(id, method, order["total_amount"].get<double>()).dump();
  const std::string pay_key = Key();
  const std::vector<HttpAnswer> payments =
      testsupport::SendAtOnce(kRetries, [&](int) { return Once(pay_key, "/payments", pay); });
  std::set<std::string> bodies;
  for (const HttpAnswer& answer : payments) {
    if (answer.status == 409) continue;
    ASSERT_EQ(answer.status, 200) << answer.body;
    bodies.insert(answer.body);
  }
  // Fatal, because the lines below dereference the first element, which an empty set does not
  // have.
  ASSERT_EQ(bodies.size(), 1u);
  // Sent after the simultaneous ones have finished, so it must get the stored answer and not a
  // 409.
  EXPECT_EQ(Once(pay_key, "/payments", pay).body, *bodies.begin());
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM payments WHERE order_id = $1", {db::P(id)}), 1);
  // 10 less the 3 units of the order; a second charge would take out another 3.
  EXPECT_EQ(Stock(product), 7);

  const std::string payment = ordered_json::parse(*bodies.begin())["data"]["id"];
  const std::string refund = R"({"refund_amount": 10, "reason": "cold"})";
  const std::string refund_key = Key();
  const HttpAnswer refunded = Once(refund_key, "/payments/" + payment + "/refund", refund);
  ASSERT_EQ(refunded.status, 200) << refunded.body;
  EXPECT_EQ(Once(refund_key, "/payments/" + payment + "/refund", refund).body, refunded.body);
  const std::int64_t after_refund = Stock(product);
  // Only asks that some stock came back above the 7 left by the payment. How much a refund of 10
  // returns is not fixed here.
  EXPECT_GT(after_refund, 7);
  EXPECT_EQ(Once(refund_key, "/payments/" + payment + "/refund", refund).status, 200);
  EXPECT_EQ(Stock(product), after_refund) << "put back once";
}

TEST_F(IdempotencyTest, AKeyBelongsToOneRequestOfOneOrganization) {
  const std::string product = NewProduct(admin_)["id"];
  const std::string key = Key();
  ASSERT_EQ(Once(key, "/orders", OrderOf(product)).status, 200);
  // Same key, another body, or the same body to another route.
  const ordered_json reused = KeyError(
      "idempotency_key_reused", "this Idempotency-Key was already used for a different request");
  // The first pair changes only the body and the second only the route, so each of the two is
  // shown to be part of what a key is bound to.
  for (const auto& [path, body] : {std::pair{std::string("/orders"), OrderOf(product, 2)},
                                   std::pair{std::string("/inventory/adjust"), OrderOf(product)}}) {
    const HttpAnswer refused = Once(key, path, body);
    EXPECT_EQ(refused.status, 422) << path;
    EXPECT_EQ(refused.Json(), reused) << path;
  }
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 1);

  // Another organization's request with the same key is its own.
  const CatalogueCaller other = SignIn("admin");
  const std::string other_product = NewProduct(other)["id"];
  // The outlet and the product are the other organization's own. The key is the only thing shared
  // with the first request.
  const HttpAnswer theirs = Once(
      other, key, "/orders",
      OrderBody(other.tenant.outlet_id.ToString(), ordered_json::array({Line(other_product, 1)}))
          .dump());
  EXPECT_EQ(theirs.status, 200) << theirs.body;
  EXPECT_EQ(OrdersOf(other.tenant.organization_id), 1);
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 1);
}

TEST_F(IdempotencyTest, AFailedTryLeavesNothingAndTheRetryDoesTheWork) {
  const std::string product = NewProduct(admin_)["id"];
  // A refused request (400) keeps nothing: the key takes the corrected one.
  const std::string key = Key();
  const HttpAnswer refused = Once(key, "/inventory/adjust", "{\"product_id\": 1}");
  ASSERT_EQ(refused.status, 400) << refused.body;
  // A different body under the same key. Had the refusal been kept, this would be refused with 422
  // as a reused key.
  const HttpAnswer adjusted =
      Once(key, "/inventory/adjust", AdjustBody(product, outlet_, 4, "count"));
  EXPECT_EQ(adjusted.status, 200) << adjusted.body;
  EXPECT_EQ(Stock(product), 4);

  // A failure deep in the work rolls back all of it but the number, drawn on
  // its own as without a key (a gap).
  const std::string unknown_customer = OrderBody(outlet_, ordered_json::array({Line(product, 1)}),
                                                 {{"customer_id", util::Uuid::NewV4().ToString()}})
                                           .dump();
  const std::string order_key = Key();
  EXPECT_EQ(Once(order_key, "/orders", unknown_customer).status, 500);
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 0);
  const HttpAnswer created = Once(order_key, "/orders", OrderOf(product));
  ASSERT_EQ(created.status, 200) << created.body;
  const std::string number = created.Json()["data"]["order_number"];
  // The failed try used up 000001, so the first order that exists is the second number.
  EXPECT_EQ(number.substr(number.size() - 6), "000002");

  // The same request, refused while the order is paid, works once it is not.
  const std::string id = created.Json()["data"]["id"];
  const std::string add =
      ordered_json{{"order_items", ordered_json::array({Line(product, 1)})}}.dump();
  const std::string add_key = Key();
  SetOrder(id, "payment_status = 'completed'");
  EXPECT_EQ(Once(add_key, AddItemsTo(id), add).status, 500);
  SetOrder(id, "payment_status = 'pending'");
  // Key and body are unchanged, so a stored failure would come back here as another 500.
  EXPECT_EQ(Once(add_key, AddItemsTo(id), add).status, 200);
  EXPECT_EQ(ItemsOf(id), 2);
}

TEST_F(IdempotencyTest, AKeyOlderThanADayIsFreeAgain) {
  const std::string product = NewProduct(admin_)["id"];
  const std::string key = Key();
  ASSERT_EQ(Once(key, "/orders", OrderOf(product)).status, 200);
  // Ages the key by moving its creation time back 25 hours, one past the limit, instead of
  // waiting. The organization filter keeps the keys of other tests untouched.
  ASSERT_TRUE(db::ExecOnly(*db_,
                           "UPDATE idempotency_keys SET created_at = now() - interval '25 hours' "
                           "WHERE organization_id = $1",
                           {db::P(admin_.tenant.organization_id)})
                  .ok());
  // Expired, the key takes a new request, and then answers that one.
  const HttpAnswer second = Once(key, "/orders", OrderOf(product, 2));
  ASSERT_EQ(second.status, 200) << second.body;
  // The expired entry has been replaced: the key now stands for the order of 2, and a repeat gets
  // that answer.
  EXPECT_EQ(Once(key, "/orders", OrderOf(product, 2)).body, second.body);
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 2);
}

TEST_F(IdempotencyTest, AKeyTakesOneTo255Characters) {
  const std::string product = NewProduct(admin_)["id"];
  const ordered_json invalid =
      KeyError("invalid_idempotency_key", "Idempotency-Key must be 1 to 255 characters");
  // 256 is the first length past the limit. The 255 at the end of the test is the last one
  // accepted.
  for (const std::string& key : {std::string(256, 'k'), std::string(300, 'x')}) {
    const HttpAnswer refused = Once(key, "/orders", OrderOf(product));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.Json(), invalid);
  }
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 0);
  EXPECT_EQ(Once(std::string(255, 'k'), "/orders", OrderOf(product)).status, 200);
}

}  // namespace
