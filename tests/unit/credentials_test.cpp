// Passwords and bearer headers: the two inputs every sign-in and guard starts from.
#include <gtest/gtest.h>

#include "config/crypto.h"
#include "internal/util/bearer_token.h"

namespace {

// Checks password hashing and bearer header parsing through their public functions alone. The
// password tests first make a hash with HashPassword and then go through Matches, which wants
// ComparePassword to finish without an error and to give a plain yes or no, so a mismatch and a
// failed comparison are told apart. The header tests run a table in which a null token stands for
// a refused header.
bool Matches(std::string_view hash, std::string_view password) {
  const util::Result<bool> matched = config::ComparePassword(hash, password);
  EXPECT_TRUE(matched.ok()) << matched.error().message;
  return matched.ok() && *matched;
}

TEST(Password, HashIsBcryptAtCostTenAndVerifies) {
  const auto hash = config::HashPassword("s3cret pass");
  ASSERT_TRUE(hash.ok()) << hash.error().message;
  EXPECT_EQ(hash->substr(0, 7), "$2b$10$");
  // A bcrypt string is the 7-character prefix checked above, 22 characters of salt and 31 of
  // digest: 7 + 22 + 31 = 60.
  EXPECT_EQ(hash->size(), 60u);
  EXPECT_TRUE(Matches(*hash, "s3cret pass"));
  EXPECT_FALSE(Matches(*hash, "s3cret pasS"));
  EXPECT_FALSE(Matches(*hash, ""));
  // A fresh salt every time.
  EXPECT_NE(*config::HashPassword("s3cret pass"), *hash);
}

TEST(Password, MalformedHashesNeverMatch) {
  for (const char* hash : {"", "plain", "$1$abc$def", "$2b$10$short", "*0"}) {
    // Matches also fails the test on an error result, so a malformed hash has to come back as a
    // successful comparison that says false.
    EXPECT_FALSE(Matches(hash, "plain")) << hash;
  }
  // The explicit length 3 keeps the NUL inside the string; built from the bare literal it would
  // stop at "a" and be an ordinary password.
  EXPECT_FALSE(config::HashPassword(std::string("a\0b", 3)).ok());
}

TEST(Password, LongerThanBcryptReadsIsRefusedNotCut) {
  const std::string longest(72, 'p');
  const auto hash = config::HashPassword(longest);
  ASSERT_TRUE(hash.ok());
  EXPECT_TRUE(Matches(*hash, longest));
  // One more byte makes 73, the first length to be refused.
  const auto refused = config::HashPassword(longest + "q");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "bcrypt: password length exceeds 72 bytes");
}

TEST(BearerToken, OnlyExactlyBearerSpaceToken) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Bearer abc.def.ghi", "abc.def.ghi"},
      {"bearer abc", nullptr},
      {"BEARER abc", nullptr},
      {"Bearer  abc", nullptr},
      {"Bearer abc ", nullptr},
      {" Bearer abc", nullptr},
      {"Bearer", nullptr},
      {"Bearer ", nullptr},
      {"Basic abc", nullptr},
      {"Bearer\tabc", nullptr},
      {"", nullptr},
  };
  for (const auto& [header, token] : cases) {
    const auto extracted = util::ExtractBearerToken(header);
    if (token == nullptr) {
      EXPECT_FALSE(extracted.has_value()) << "'" << header << "'";
    } else {
      // The fallback makes a missing token show up as a readable mismatch, where dereferencing an
      // empty optional would be undefined.
      EXPECT_EQ(extracted.value_or("<none>"), token) << header;
    }
  }
}

}  // namespace
