#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/api_test.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/http_client.h"

namespace testsupport {

// Base of the stock suites: an admin signed in with a category, its outlet,
// and the products, outlets and adjustments the stock routes work on.
class StockTest : public ApiTest {
 protected:
  static constexpr const char* kZeroID = "00000000-0000-0000-0000-000000000000";

  void SetUp() override;

  // A signed-in user of a fresh organization with one category.
  CatalogueCaller SignIn(const std::string& role) const;

  // A request below /api/v1 with the caller's token; the second uses the admin's.
  static HttpAnswer Call(const CatalogueCaller& caller, const std::string& method,
                         const std::string& path, const std::string& body = {});
  HttpAnswer Call(const std::string& method, const std::string& path,
                  const std::string& body = {}) const;

  // A product of the caller's category plus fields; answers the product, or
  // the body sent with the zero id when the answer is not 200.
  static nlohmann::ordered_json NewProduct(
      const CatalogueCaller& caller,
      nlohmann::ordered_json fields = nlohmann::ordered_json::object());
  // One more outlet of the caller's organization, straight into the database.
  std::string NewOutlet(const CatalogueCaller& caller) const;

  static std::string AdjustBody(const std::string& product_id, const std::string& outlet_id,
                                std::int64_t delta, const std::string& reason);
  // Adjusts through the API; answers the stock row, the answer must be 200.
  static nlohmann::ordered_json Adjusted(const CatalogueCaller& caller,
                                         const std::string& product_id,
                                         const std::string& outlet_id, std::int64_t delta,
                                         const std::string& reason);

  CatalogueCaller admin_;
  std::string outlet_;  // the admin's outlet
};

}  // namespace testsupport
