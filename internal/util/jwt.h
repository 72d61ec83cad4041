#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "internal/util/result.h"
#include "internal/util/time_util.h"

namespace util::jwt {

using Json = nlohmann::ordered_json;

// A compact JSON Web Token signed with HMAC-SHA256: header {"alg":"HS256","typ":"JWT"}.
Result<std::string> SignHS256(const Json& claims, std::string_view secret);

// Checks a token and returns its claims object. Only the HMAC family (HS256,
// HS384, HS512) is accepted, all with the one secret; "none" and every other
// algorithm fail with "unexpected signing method: <alg>". "exp" must be a
// number in the future and "nbf", when present, not in the future, without
// leeway. An empty secret verifies nothing.
Result<Json> Verify(std::string_view token, std::string_view secret, Timestamp now);

// Verify in two steps, for a caller that keeps verified claims: the signature
// and the presence of "exp", then the times.
struct ValidityWindow {
  double expires_at = 0;             // "exp", in seconds
  std::optional<double> not_before;  // "nbf" when present; never, when not a number
};
struct SignedClaims {
  Json claims;
  ValidityWindow window;
};
Result<SignedClaims> VerifySignature(std::string_view token, std::string_view secret);
Status CheckValidAt(const ValidityWindow& window, Timestamp now);

}  // namespace util::jwt
