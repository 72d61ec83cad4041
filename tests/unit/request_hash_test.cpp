// What tells two requests of one Idempotency-Key apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/middleware/idempotency_middleware.h"

namespace {

// Builds requests for a hash over method, path and body, and checks that equal parts give equal
// hashes while a change in one gives another. Headers are left out of the hash.
http::Request RequestOf(std::string method, std::string path, std::string body) {
  http::Request request;
  request.method = std::move(method);
  request.path = std::move(path);
  request.body = std::move(body);
  return request;
}

TEST(RequestHashTest, EveryPartCountsAndPartsDoNotRunTogether) {
  const std::string base = middleware::RequestHash(RequestOf("POST", "/api/v1/orders", "{}"));
  // The length is fixed at 64 characters.
  EXPECT_EQ(base.size(), 64u);
  EXPECT_EQ(middleware::RequestHash(RequestOf("POST", "/api/v1/orders", "{}")), base);
  // Headers other than the path and body do not count (a new token retries alike).
  http::Request with_headers = RequestOf("POST", "/api/v1/orders", "{}");
  with_headers.headers.Add("Authorization", "Bearer another");
  EXPECT_EQ(middleware::RequestHash(with_headers), base);

  // The last two rows move characters across a boundary: joined without separators they would read
  // "POST/api/v1/orders{}", exactly like the base. They fail if the hash merely concatenates its
  // parts.
  const std::vector<http::Request> others = {
      RequestOf("PUT", "/api/v1/orders", "{}"),   RequestOf("POST", "/api/v1/orders/", "{}"),
      RequestOf("POST", "/api/v1/orders", "{ }"), RequestOf("POST", "/api/v1/orders{", "}"),
      RequestOf("POST/api/v1/orders", "", "{}"),
  };
  for (const http::Request& other : others) {
    EXPECT_NE(middleware::RequestHash(other), base) << other.method << " " << other.path;
  }
}

}  // namespace
