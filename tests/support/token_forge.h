#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace testsupport {

// A compact token with any header and claims, for tests of the token checks:
// signed with HMAC of the header's "alg" (HS256, HS384, HS512) and secret;
// any other alg gets an empty signature part.
std::string ForgeToken(const nlohmann::ordered_json& header, const nlohmann::ordered_json& claims,
                       std::string_view secret);

// Claims as the server issues them, valid from now + nbf_offset to now + exp_offset seconds.
nlohmann::ordered_json TokenClaims(const std::string& user_id, long long nbf_offset = 0,
                                   long long exp_offset = 3600);

}  // namespace testsupport
