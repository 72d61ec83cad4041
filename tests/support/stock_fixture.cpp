/*
 * Prepares an admin and its outlet, then gives stock tests short ways to send requests and create
 * rows. Requests from NewProduct and Adjusted go through the static Call, which adds the version
 * prefix and the bearer token. NewOutlet writes to the database directly. The helpers record a
 * failed step with EXPECT and still return a value, so the calling test runs on and reports its
 * own checks too.
 */
#include "tests/support/stock_fixture.h"

#include <gtest/gtest.h>

#include "internal/db/statement.h"
#include "tests/support/api_fixture.h"
#include "tests/support/test_env.h"

namespace testsupport {

using nlohmann::ordered_json;

void StockTest::SetUp() {
  ApiTest::SetUp();
  // A skip or fatal failure in the base only leaves that function, so without this check SignIn
  // would go on to use db_ and server_ in a test already given up.
  if (IsSkipped() || HasFatalFailure()) return;
  admin_ = SignIn("admin");
  outlet_ = admin_.tenant.outlet_id.ToString();
}

CatalogueCaller StockTest::SignIn(const std::string& role) const {
  return SignInWithCategory(*db_, server_->Client(), role);
}

HttpAnswer StockTest::Call(const CatalogueCaller& caller, const std::string& method,
                           const std::string& path, const std::string& body) {
  return Send(method, "/api/v1" + path, body, Bearer(caller.token));
}

HttpAnswer StockTest::Call(const std::string& method, const std::string& path,
                           const std::string& body) const {
  return Call(admin_, method, path, body);
}

ordered_json StockTest::NewProduct(const CatalogueCaller& caller, ordered_json fields) {
  ordered_json body = {{"category_id", caller.category_id.ToString()},
                       {"name", "Product " + UniqueSuffix()},
                       {"price", 10}};
  // Overwrites keys already present, so a caller can replace the name, price or category as well
  // as add fields.
  body.update(fields);
  const HttpAnswer answer = Call(caller, "POST", "/products", body.dump());
  EXPECT_EQ(answer.status, 200) << answer.body;
  if (answer.status == 200) return answer.Json()["data"];
  // The zero id lets callers go on reading "id" after a failed creation.
  body["id"] = kZeroID;
  return body;
}

std::string StockTest::NewOutlet(const CatalogueCaller& caller) const {
  const util::Result<db::Rows> rows =
      db_->Exec("INSERT INTO outlets (organization_id, name) VALUES ($1, $2) RETURNING id::text",
                {db::P(caller.tenant.organization_id), db::P("Outlet " + UniqueSuffix())});
  EXPECT_TRUE(rows.ok()) << rows.error().message;
  // ASSERT macros need a void function, hence the EXPECT above and this fallback.
  return rows.ok() ? (*rows)[0].Text("id") : kZeroID;
}

std::string StockTest::AdjustBody(const std::string& product_id, const std::string& outlet_id,
                                  std::int64_t delta, const std::string& reason) {
  return ordered_json{
      {"product_id", product_id}, {"outlet_id", outlet_id}, {"delta", delta}, {"reason", reason}}
      .dump();
}

ordered_json StockTest::Adjusted(const CatalogueCaller& caller, const std::string& product_id,
                                 const std::string& outlet_id, std::int64_t delta,
                                 const std::string& reason) {
  const HttpAnswer answer =
      Call(caller, "POST", "/inventory/adjust", AdjustBody(product_id, outlet_id, delta, reason));
  EXPECT_EQ(answer.status, 200) << answer.body;
  return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
}

}  // namespace testsupport
