// The token codec: what it accepts, what it refuses and why.
#include "internal/util/jwt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/token_forge.h"

namespace {

using ::testing::HasSubstr;
using testsupport::ForgeToken;
using testsupport::TokenClaims;

// Each test makes a token, either with SignHS256 or with ForgeToken and a header from Header, and
// passes it to Verify together with a secret and the instant to judge it at. Forging lets a test
// choose the alg, the claims and the signing secret separately, so a case can be wrong in one
// respect and right in the others. Since Verify takes the time as an argument, the tables can use
// the present while the boundary test uses instants read from the claims themselves.
constexpr std::string_view kSecret = "unit-secret";
const std::string kUser = "7f1c2b9e-3d4a-4c5b-8e6f-0a1b2c3d4e5f";

nlohmann::ordered_json Header(const std::string& alg) { return {{"alg", alg}, {"typ", "JWT"}}; }

TEST(Jwt, SignedTokenVerifiesAndKeepsClaimOrder) {
  const auto claims = TokenClaims(kUser);
  const auto token = util::jwt::SignHS256(claims, kSecret);
  ASSERT_TRUE(token.ok());
  // Verify returns the claims on success and an error on failure, so the result must be checked
  // with ok() before it is dereferenced.
  const auto verified = util::jwt::Verify(*token, kSecret, util::Now());
  ASSERT_TRUE(verified.ok()) << verified.error().message;
  // Comparing the dumped text rather than the values makes key order count: the same claims in
  // another order would fail here.
  EXPECT_EQ(verified->dump(), claims.dump());
  // The header is exactly {"alg":"HS256","typ":"JWT"}.
  EXPECT_EQ(token->substr(0, token->find('.')), "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9");
}

TEST(Jwt, EmptySecretSignsAndVerifiesNothing) {
  EXPECT_FALSE(util::jwt::SignHS256(TokenClaims(kUser), "").ok());
  // The signer has just been expected to refuse, so the token for the Verify half has to come from
  // ForgeToken.
  const std::string token = ForgeToken(Header("HS256"), TokenClaims(kUser), "");
  EXPECT_FALSE(util::jwt::Verify(token, "", util::Now()).ok());
}

struct TokenCase {
  const char* name;
  std::string token;
  // Matched as a part of the error message, not as the whole of it.
  const char* refusal;  // nullptr: accepted
};

TEST(Jwt, AcceptsTheHmacFamilyAndRefusesEverythingElse) {
  const std::string good = ForgeToken(Header("HS256"), TokenClaims(kUser), kSecret);
  // Claims changed after signing: the role raised, the old signature kept.
  auto raised = TokenClaims(kUser);
  raised["role"] = "superadmin";
  // The secret used here does not matter, because the next line throws this signature away.
  std::string tampered = ForgeToken(Header("HS256"), raised, "guess");
  // Both cuts are at the last dot: header and raised claims come from this token, the dot and
  // signature from the good one. The result still has three segments, so it gets past the shape
  // check and must fail on its signature.
  tampered = tampered.substr(0, tampered.rfind('.')) + good.substr(good.rfind('.'));
  auto no_exp = TokenClaims(kUser);
  no_exp.erase("exp");
  auto text_exp = TokenClaims(kUser);
  // A claim of the wrong type has to be refused with the same message as a missing one.
  text_exp["exp"] = "tomorrow";

  const std::vector<TokenCase> cases = {
      {"HS256", good, nullptr},
      {"HS384 with the same secret", ForgeToken(Header("HS384"), TokenClaims(kUser), kSecret),
       nullptr},
      {"HS512 with the same secret", ForgeToken(Header("HS512"), TokenClaims(kUser), kSecret),
       nullptr},
      {"alg none", ForgeToken(Header("none"), TokenClaims(kUser), kSecret),
       "unexpected signing method: none"},
      {"RS256", ForgeToken(Header("RS256"), TokenClaims(kUser), kSecret),
       "unexpected signing method: RS256"},
      {"no alg", ForgeToken({{"typ", "JWT"}}, TokenClaims(kUser), kSecret),
       "unexpected signing method: "},
      {"another secret", ForgeToken(Header("HS256"), TokenClaims(kUser), "other"),
       "signature is invalid"},
      {"changed claims", tampered, "signature is invalid"},
      {"signature cut off", good.substr(0, good.rfind('.') + 1), "signature is invalid"},
      {"expired a second ago", ForgeToken(Header("HS256"), TokenClaims(kUser, -60, -1), kSecret),
       "token is expired"},
      {"expires this second", ForgeToken(Header("HS256"), TokenClaims(kUser, -60, 0), kSecret),
       "token is expired"},
      // Two seconds, so the second cannot turn while the case runs; the exact
      // boundary is checked with fixed instants below.
      {"nbf ahead", ForgeToken(Header("HS256"), TokenClaims(kUser, 2, 3600), kSecret),
       "token is not valid yet"},
      {"no exp", ForgeToken(Header("HS256"), no_exp, kSecret), "exp is required"},
      {"exp as text", ForgeToken(Header("HS256"), text_exp, kSecret), "exp is required"},
      {"two segments", good.substr(0, good.rfind('.')), "malformed"},
      {"four segments", good + ".x", "malformed"},
      {"header not base64url", "!!." + good.substr(good.find('.') + 1), "malformed"},
      {"empty", "", "malformed"},
  };
  for (const TokenCase& c : cases) {
    const auto verified = util::jwt::Verify(c.token, kSecret, util::Now());
    if (c.refusal == nullptr) {
      EXPECT_TRUE(verified.ok()) << c.name << ": " << verified.error().message;
    } else {
      // The assertion ends the whole test, because error() is read next and an accepted token has
      // none to compare.
      ASSERT_FALSE(verified.ok()) << c.name;
      EXPECT_THAT(verified.error().message, HasSubstr(c.refusal)) << c.name;
    }
  }
}

TEST(Jwt, TimeChecksUseTheGivenInstantWithoutLeeway) {
  const auto claims = TokenClaims(kUser, 0, 10);
  const std::string token = ForgeToken(Header("HS256"), claims, kSecret);
  // Taking the instants from the claims ties them to what the token really holds, however long the
  // test takes to get here.
  const util::Timestamp exp{std::chrono::seconds(claims["exp"].get<long long>())};
  const util::Timestamp nbf{std::chrono::seconds(claims["nbf"].get<long long>())};
  // The accepted span includes nbf and excludes exp: one microsecond before exp passes and exp
  // itself fails, while nbf itself passes and one microsecond before it fails.
  EXPECT_TRUE(util::jwt::Verify(token, kSecret, exp - std::chrono::microseconds(1)).ok());
  EXPECT_FALSE(util::jwt::Verify(token, kSecret, exp).ok());
  EXPECT_TRUE(util::jwt::Verify(token, kSecret, nbf).ok());
  EXPECT_FALSE(util::jwt::Verify(token, kSecret, nbf - std::chrono::microseconds(1)).ok());
}

}  // namespace
