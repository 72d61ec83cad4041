// The shared checking helpers of the validators.
#include "internal/validator/validator_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "internal/util/string_util.h"
#include "tests/support/long_texts.h"

namespace {

// text is a std::string rather than a char pointer so that a row can hold a NUL byte and keep its
// full length.
struct TextCase {
  std::string text;
  bool valid;
};

TEST(IsValidPhone, Table) {
  // The accepted shape is an optional leading plus, a first digit from 1 to 9, and 2 to 15 digits
  // in total. The plus does not count toward the 15, and separators are refused rather than
  // stripped, so callers must pass the number already bare.
  const TextCase cases[] = {
      {"", false},
      {"+", false},
      {"1", false},  // one digit only
      {"12", true},  // the shortest number
      {"+12", true},
      {"+0123456789", false},  // first digit must be 1-9
      {"0812345678", false},
      {"+628123456789", true},
      {"628123456789", true},
      {"+123456789012345", true},    // 15 digits
      {"+1234567890123456", false},  // 16 digits
      {"123456789012345", true},
      {"1234567890123456", false},
      {"++628123", false},
      {"62+8123", false},
      {"+62 812 3456", false},
      {"+62-812-3456", false},
      {"62812a", false},
      {" 628123", false},
      {"628123\n", false},
      {"\xd9\xa1\xd9\xa2\xd9\xa3", false},  // non-ASCII digits
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(validator::isValidPhone(c.text), c.valid) << '"' << c.text << '"';
  }
}

TEST(IsValidEmail, Table) {
  // The part after the last dot needs at least two letters and nothing else, so c0 and com1 fail.
  // Surrounding spaces and a final newline are refused, not trimmed; the newline row matters
  // because in some pattern languages an end anchor also matches just before it.
  const TextCase cases[] = {
      {"user@example.com", true},
      {"first.last+tag@mail.example.co.id", true},
      {"u_1%x-y@sub-domain.example.org", true},
      {"a@b.co", true},  // two letters after the last dot
      {"a@b.c", false},  // one letter
      {"a@b.c0", false},
      {"a@b.com1", false},
      {"", false},
      {"userexample.com", false},  // no @
      {"@example.com", false},
      {"user@", false},
      {"user@example", false},  // no dot
      {"user@@example.com", false},
      {"us er@example.com", false},
      {"user@exa mple.com", false},
      {" user@example.com", false},
      {"user@example.com ", false},
      {"user@example.com\n", false},
      {"us\"er@example.com", false},
      {"\xc3\xbcser@example.com", false},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(validator::isValidEmail(c.text), c.valid) << '"' << c.text << '"';
  }
}

TEST(CheckingHelpers, VeryLongInputIsAnsweredWithoutCrashing) {
  const std::string digits(100000, '7');
  EXPECT_FALSE(validator::isValidPhone(digits));
  EXPECT_FALSE(validator::isValidPhone("+" + digits));

  const std::string local(100000, 'a');
  // A local part of 100000 letters passes, so this helper judges the form of an address and gives
  // no bound on its length.
  EXPECT_TRUE(validator::isValidEmail(local + "@example.com"));
  EXPECT_FALSE(validator::isValidEmail(local + "@example.c"));
  // Many dots and letters: a pattern-matching engine that backtracks would stall here.
  std::string domain;
  for (int i = 0; i < 20000; ++i) domain += "a.";
  // The closing "!" makes the match fail at the very end, the costliest case for backtracking, as
  // each way of splitting the 40000 characters would be tried. The next line shows that the same
  // domain passes with a proper ending.
  EXPECT_FALSE(validator::isValidEmail("user@" + domain + "!"));
  EXPECT_TRUE(validator::isValidEmail("user@" + domain + "com"));
}

TEST(IsDatabaseText, ValidUtf8WithoutNul) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after a NUL. Without it "a\0b" would be read as a C string,
  // shrink to "a" and count as valid.
  const TextCase cases[] = {
      {"", true},
      {"plain ascii %_'", true},
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x95", true},  // 2, 3 and 4 bytes
      {"\xf4\x8f\xbf\xbf", true},                                 // U+10FFFF, the last code point
      {"a\0b"s, false},
      {"\0"s, false},
      {"\xff", false},
      {"\x80", false},  // a continuation byte alone
      {"\xc3", false},  // cut short at the end
      {"\xe2\x82", false},
      {"\xc3(", false},             // no continuation byte
      {"\xc0\xaf", false},          // overlong "/"
      {"\xe0\x80\xaf", false},      // overlong "/" in three bytes
      {"\xed\xa0\x80", false},      // the surrogate U+D800
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xf8\x88\x80\x80\x80", false},
  };
  for (const TextCase& c : cases) {
    // PrintToString escapes the NUL and the broken bytes, which would garble the failure message
    // if written raw.
    EXPECT_EQ(util::IsDatabaseText(c.text), c.valid) << testing::PrintToString(c.text);
  }
}

TEST(CharacterPrefix, KeepsWholeCharactersUpToTheCount) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string prefix;
  };
  // max counts characters, not bytes: with max 2 the third-last table row of bytes for "é€z" keeps
  // 2 + 3 = 5 of its 6 bytes. A text shorter than max comes back whole.
  const Case cases[] = {
      {"abcdef", 3, "abc"},
      {"abc", 3, "abc"},
      {"ab", 3, "ab"},
      {"", 3, ""},
      {"abc", 0, ""},
      // "é" and "€" are two and three bytes: counted as one each, never cut.
      {"\xC3\xA9\xE2\x82\xACz", 2, "\xC3\xA9\xE2\x82\xAC"},
      {"\xC3\xA9\xE2\x82\xACz", 1, "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(util::CharacterPrefix(c.text, c.max), c.prefix) << c.text << " " << c.max;
  }
}

TEST(SearchText, RefusesWhatTheDatabaseCannotTake) {
  using namespace std::string_literals;
  // An absent search passes, and so does "%": the check is about what can be stored as text, not
  // about pattern characters.
  EXPECT_TRUE(validator::SearchText(std::nullopt).ok());
  EXPECT_TRUE(validator::SearchText("caf\xc3\xa9 %").ok());
  for (const std::string& search : {"a\0"s, "\xff"s}) {
    const validator::Check check = validator::SearchText(search);
    // The failure's fields are read through check below, so the test must stop here if there is no
    // failure.
    ASSERT_FALSE(check.ok());
    EXPECT_EQ(check->message, "invalid search");
    EXPECT_EQ(check->code, "310");
  }
}

TEST(TextFits, CountsCharactersAsTheColumnDoes) {
  // Counted in bytes, five two-byte characters would be ten and break the limit of 5; counted as
  // characters they just fit, and one more "a" is too many.
  const std::string five_wide = testsupport::TwoByteText(5);
  const struct {
    std::optional<std::string> text;
    bool fits;
  } cases[] = {
      {std::nullopt, true}, {"", true},        {"abcde", true},
      {"abcdef", false},    {five_wide, true}, {five_wide + "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("absent"));
    const validator::Check check = validator::TextFits("notes", c.text, 5);
    if (c.fits) {
      // The streamed message is evaluated only when the expectation fails, that is, when check
      // does hold a failure to read.
      EXPECT_TRUE(check.ok()) << check->message;
    } else {
      ASSERT_FALSE(check.ok());
      EXPECT_EQ(check->message, "notes cannot exceed 5 characters");
      EXPECT_EQ(check->code, "310");
    }
  }
}

TEST(FitsNumeric10_2, RoundsToCentsThenNeedsBelowOneHundredMillion) {
  // Rounding comes before the comparison: 99999999.994 becomes 99999999.99 and fits, while
  // 99999999.995 becomes 100000000.00 and needs a ninth digit before the point. Ten digits with
  // two after the point leave room for eight. Negative values follow the same rule with their own
  // message.
  const struct {
    std::optional<double> value;
    std::string message;  // empty when it fits
  } cases[] = {
      {std::nullopt, ""},
      {0, ""},
      {99999999.99, ""},
      {99999999.994, ""},                                   // stored as 99999999.99
      {99999999.995, "price must be less than 100000000"},  // stored as 100000000.00
      {1e8, "price must be less than 100000000"},
      {1e300, "price must be less than 100000000"},
      {-99999999.99, ""},
      {-99999999.995, "price must be greater than -100000000"},
      {-1e8, "price must be greater than -100000000"},
      {-1e300, "price must be greater than -100000000"},
  };
  for (const auto& c : cases) {
    // to_string writes six decimals, enough to tell the .994 and .995 rows apart in a failure.
    SCOPED_TRACE(c.value.has_value() ? std::to_string(*c.value) : "absent");
    const validator::Check check = validator::FitsNumeric10_2("price", c.value);
    if (c.message.empty()) {
      EXPECT_TRUE(check.ok()) << check->message;
    } else {
      ASSERT_FALSE(check.ok());
      EXPECT_EQ(check->message, c.message);
      EXPECT_EQ(check->code, "310");
    }
  }
}

TEST(FormatValidationError, OneSentencePerRuleJoinedBySemicolons) {
  // A violation is given as field, rule and parameter. The parameter goes into the sentence as
  // written, so the oneof list keeps its spaces, and rules such as url and e164 end in the general
  // "is invalid".
  const struct {
    validator::FieldViolation violation;
    std::string sentence;
  } cases[] = {
      {{"name", "max", "255"}, "name must be at most 255"},
      {{"password", "min", "8"}, "password must be at least 8"},
      {{"email", "email", ""}, "email must be a valid email"},
      {{"role", "oneof", "admin manager cashier"}, "role must be one of: admin manager cashier"},
      {{"organization_id", "required", ""}, "organization_id is required"},
      {{"website", "url", ""}, "website is invalid"},
      {{"phone", "e164", ""}, "phone is invalid"},
  };
  std::vector<validator::FieldViolation> all;
  std::string joined;
  for (const auto& c : cases) {
    // Each violation is formatted alone first, so a wrong sentence is found here before the joined
    // text is compared.
    const validator::ValidationFailure formatted = validator::formatValidationError(
        validator::FieldRulesFailure("Request", {c.violation}, "304"));
    EXPECT_EQ(formatted.message, c.sentence);
    EXPECT_EQ(formatted.code, "304");
    all.push_back(c.violation);
    // The separator goes in front of each sentence but the first, so the text neither starts nor
    // ends with one.
    if (!joined.empty()) joined += "; ";
    joined += c.sentence;
  }
  const validator::ValidationFailure formatted =
      validator::formatValidationError(validator::FieldRulesFailure("Request", all, "304"));
  // The joined text also fixes the order: sentences must follow the violations as they were passed
  // in.
  EXPECT_EQ(formatted.message, joined);
  // Formatting fills in the message but keeps the violations for callers that need the single
  // fields.
  EXPECT_EQ(formatted.violations.size(), all.size());
}

TEST(FormatValidationError, FailuresWithoutViolationsAreReturnedUnchanged) {
  // The empty third member means there are no violations to build sentences from; the given
  // message must stay rather than be replaced by an empty join.
  const validator::ValidationFailure cases[] = {
      {"json: cannot unmarshal string into Go value", "303", {}},
      {"some validation text", "310", {}},
  };
  for (const validator::ValidationFailure& failure : cases) {
    const validator::ValidationFailure formatted = validator::formatValidationError(failure);
    EXPECT_EQ(formatted.message, failure.message);
    EXPECT_EQ(formatted.code, failure.code);
  }
}

}  // namespace
