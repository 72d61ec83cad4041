// The request checks of the organization endpoints.
#include "internal/validator/organization_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/check_cases.h"
#include "tests/support/long_texts.h"

namespace {

using contract::CreateOrganizationRequest;
using contract::ListOrganizationsRequest;
using contract::UpdateOrganizationRequest;

const validator::OrganizationValidatorImpl kValidator;

// A case gives a name, a change to the base request, the expected message and the expected code.
// Both texts are empty where the request must pass.
template <typename Request>
using Case = testsupport::CheckCase<Request>;

// The base for the sign-up cases. Every required field holds a value that passes, so a case that
// changes one field can fail only through that field. The organization's email and phone stay
// unset, as they are optional.
CreateOrganizationRequest ValidSignUp() {
  CreateOrganizationRequest request;
  request.organization_name = "Kopi Kita";
  request.plan_type = "basic";
  request.admin_name = "Ayu";
  request.admin_email = "ayu@example.com";
  // Six characters, the shortest password accepted: the case with five is refused.
  request.admin_password = "secret";
  request.outlet_name = "Main";
  request.outlet_currency = "IDR";
  return request;
}

// The code tells the two kinds of failure apart: 303 for a required value that is missing or
// blank, 310 for a value that is there but breaks a rule. A blank is judged before the format, so
// six spaces as a password give "is required", although they are long enough.
TEST(OrganizationValidator, SignUpChecks) {
  // The two sides of the limit for names. The cases capture these strings by reference, so they
  // have to live until ExpectChecks has run.
  const std::string k255(255, 'n');
  const std::string k256(256, 'n');
  using R = CreateOrganizationRequest;
  const std::vector<Case<R>> cases = {
      {"valid", [](R&) {}, "", ""},
      {"name blank", [](R& r) { r.organization_name = " \t "; }, "organization_name is required",
       "303"},
      {"name 255 bytes", [&](R& r) { r.organization_name = k255; }, "", ""},
      {"name 256 bytes", [&](R& r) { r.organization_name = k256; },
       "organization_name must be between 1 and 255 characters", "310"},
      // 128 two-byte letters: 256 bytes.
      {"name counted in bytes",
       [](R& r) {
         // The base request already holds a name. Without clearing it the text would be 9 bytes
         // longer and would no longer sit exactly one byte past the limit.
         r.organization_name.clear();
         for (int i = 0; i < 128; ++i) r.organization_name += "\xc3\xa9";
       },
       "organization_name must be between 1 and 255 characters", "310"},
      {"org email bad", [](R& r) { r.organization_email = "no-at-sign"; },
       "organization_email format is invalid", "310"},
      {"org email blank passes", [](R& r) { r.organization_email = "  "; }, "", ""},
      {"org email valid", [](R& r) { r.organization_email = "hi@kopi.id"; }, "", ""},
      {"org phone bad", [](R& r) { r.organization_phone_number = "+0812"; },
       "organization_phone_number format is invalid", "310"},
      {"org phone empty passes", [](R& r) { r.organization_phone_number = ""; }, "", ""},
      {"plan blank", [](R& r) { r.plan_type = "\t "; }, "plan_type is required", "303"},
      {"plan unknown", [](R& r) { r.plan_type = "gold"; }, "invalid plan_type", "310"},
      {"plan case matters", [](R& r) { r.plan_type = "Basic"; }, "invalid plan_type", "310"},
      {"plan premium", [](R& r) { r.plan_type = "premium"; }, "", ""},
      {"plan enterprise", [](R& r) { r.plan_type = "enterprise"; }, "", ""},
      {"admin name blank", [](R& r) { r.admin_name = ""; }, "admin_name is required", "303"},
      {"admin name long", [&](R& r) { r.admin_name = k256; },
       "admin_name must be between 1 and 255 characters", "310"},
      {"admin email blank", [](R& r) { r.admin_email = "\n "; }, "admin_email is required", "303"},
      {"admin email bad", [](R& r) { r.admin_email = "a@b.c"; }, "admin_email format is invalid",
       "310"},
      {"password blank", [](R& r) { r.admin_password = "      "; }, "admin_password is required",
       "303"},
      {"password 5", [](R& r) { r.admin_password = "12345"; },
       "admin_password must be at least 6 characters", "310"},
      {"outlet name blank", [](R& r) { r.outlet_name = ""; }, "outlet_name is required", "303"},
      {"outlet name long", [&](R& r) { r.outlet_name = k256; },
       "outlet_name must be between 1 and 255 characters", "310"},
      {"currency blank", [](R& r) { r.outlet_currency = ""; }, "outlet_currency is required",
       "303"},
      {"currency 4", [](R& r) { r.outlet_currency = "IDRX"; },
       "outlet_currency must be exactly 3 characters", "310"},
      {"currency 2", [](R& r) { r.outlet_currency = "ID"; },
       "outlet_currency must be exactly 3 characters", "310"},
      // The columns of the texts without rules of their own, checked last.
      {"org email 255", [](R& r) { r.organization_email = testsupport::EmailOfLength(255); }, "",
       ""},
      {"org email 256", [](R& r) { r.organization_email = testsupport::EmailOfLength(256); },
       "organization_email cannot exceed 255 characters", "310"},
      {"org phone blank 21", [](R& r) { r.organization_phone_number = std::string(21, ' '); },
       "organization_phone_number cannot exceed 20 characters", "310"},
      {"org phone blank 20", [](R& r) { r.organization_phone_number = std::string(20, ' '); }, "",
       ""},
      {"admin email 256", [](R& r) { r.admin_email = testsupport::EmailOfLength(256); },
       "admin_email cannot exceed 255 characters", "310"},
      {"timezone 50", [](R& r) { r.outlet_timezone = std::string(50, 'z'); }, "", ""},
      {"timezone 51", [](R& r) { r.outlet_timezone = std::string(51, 'z'); },
       "outlet_timezone cannot exceed 50 characters", "310"},
      {"timezone counted in characters",
       [](R& r) { r.outlet_timezone = testsupport::TwoByteText(50); }, "", ""},
      {"columns after the rules",
       [](R& r) {
         // Two fields fail at once. The email is well formed but one character too long, and its
         // own rules come before those of the currency. The currency is still the one reported, so
         // the length of the email is looked at only after the rules of all fields.
         r.admin_email = testsupport::EmailOfLength(256);
         r.outlet_currency = "ID";
       },
       "outlet_currency must be exactly 3 characters", "310"},
  };
  // The base must pass by itself, which the case "valid" confirms by changing nothing.
  testsupport::ExpectChecks(ValidSignUp(), cases, [](const R& r) {
    return kValidator.ValidateCreateOrganizationRequest(r);
  });
}

// Starting from an empty request, each fix reveals the next check in order.
TEST(OrganizationValidator, SignUpChecksApplyInOrder) {
  CreateOrganizationRequest request;
  // These two fields are optional and would pass when unset, so they start with bad values.
  // Otherwise their steps below would have no failure to show.
  request.organization_email = "bad";
  request.organization_phone_number = "bad";
  // Each step pairs the message expected now with the change that removes its cause. The lambdas
  // hold request by reference, so every fix builds on the ones before it, and the order of the
  // list is the order of the checks being tested.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"organization_name is required", [&] { request.organization_name = "Kopi"; }},
      {"organization_email format is invalid", [&] { request.organization_email.reset(); }},
      {"organization_phone_number format is invalid",
       [&] { request.organization_phone_number.reset(); }},
      {"plan_type is required", [&] { request.plan_type = "basic"; }},
      {"admin_name is required", [&] { request.admin_name = "Ayu"; }},
      {"admin_email is required", [&] { request.admin_email = "ayu@example.com"; }},
      {"admin_password is required", [&] { request.admin_password = "secret"; }},
      {"outlet_name is required", [&] { request.outlet_name = "Main"; }},
      {"outlet_currency is required", [&] { request.outlet_currency = "IDR"; }},
  };
  // The first pass, for example, expects the missing name although the email and the phone are bad
  // as well; setting the name then brings up the email, and resetting that brings up the phone.
  for (const auto& [message, fix] : steps) {
    const validator::Check check = kValidator.ValidateCreateOrganizationRequest(request);
    // This stops the test when nothing is refused, since the next line reads the message of a
    // failure.
    ASSERT_FALSE(check.ok()) << "expected " << message;
    EXPECT_EQ(check->message, message);
    // The fix comes after the comparison. Applied earlier, it would remove the failure this step
    // is meant to see.
    fix();
  }
  // After the last fix nothing is left to refuse, so the list holds every check that an otherwise
  // empty request runs into.
  EXPECT_TRUE(kValidator.ValidateCreateOrganizationRequest(request).ok());
}

// Here an unset field means no change, while a given but blank name, email or plan is refused with
// 310 and "cannot be empty", not with the 303 that sign-up uses. The phone is the exception: an
// empty one is accepted, and it also counts as the one field an update must have.
TEST(OrganizationValidator, UpdateChecks) {
  using R = UpdateOrganizationRequest;
  const std::vector<Case<R>> cases = {
      {"nothing given", [](R&) {}, "at least one field must be provided for update", "303"},
      {"name only", [](R& r) { r.name = "New"; }, "", ""},
      {"name blank", [](R& r) { r.name = "  "; }, "name cannot be empty", "310"},
      {"name long", [](R& r) { r.name = std::string(256, 'x'); },
       "name must be between 1 and 255 characters", "310"},
      {"email blank", [](R& r) { r.email = ""; }, "email cannot be empty", "310"},
      {"email bad", [](R& r) { r.email = "x@y"; }, "email format is invalid", "310"},
      {"phone bad", [](R& r) { r.phone_number = "12ab"; }, "phone_number format is invalid", "310"},
      {"phone empty clears", [](R& r) { r.phone_number = ""; }, "", ""},
      {"plan blank", [](R& r) { r.plan_type = ""; }, "plan_type cannot be empty", "310"},
      {"plan unknown", [](R& r) { r.plan_type = "free"; }, "invalid plan_type", "310"},
      {"email 256", [](R& r) { r.email = testsupport::EmailOfLength(256); },
       "email cannot exceed 255 characters", "310"},
      {"phone blank 21", [](R& r) { r.phone_number = std::string(21, ' '); },
       "phone_number cannot exceed 20 characters", "310"},
      {"first failure wins",
       [](R& r) {
         // Both fields are bad, but only the first in the order of the checks is reported; the
         // messages are not collected.
         r.name = "";
         r.email = "bad";
       },
       "name cannot be empty", "310"},
  };
  // The empty base is refused by itself, as the first case shows, so every passing case has to set
  // at least one field.
  testsupport::ExpectChecks(
      R{}, cases, [](const R& r) { return kValidator.ValidateUpdateOrganizationRequest(r); });
}

// The default request passes, so page, limit and plan can be tested one at a time. The limits are
// inclusive: 100 is accepted, 0 and 101 are refused.
TEST(OrganizationValidator, ListChecks) {
  using R = ListOrganizationsRequest;
  // The search text is built with an explicit length because a plain literal would end at its NUL
  // and give an empty string.
  const std::vector<Case<R>> cases = {
      {"defaults", [](R&) {}, "", ""},
      {"page 0", [](R& r) { r.page = 0; }, "page must be at least 1", "310"},
      {"limit 0", [](R& r) { r.limit = 0; }, "limit must be between 1 and 100", "310"},
      {"limit 101", [](R& r) { r.limit = 101; }, "limit must be between 1 and 100", "310"},
      {"limit 100", [](R& r) { r.limit = 100; }, "", ""},
      {"plan unknown", [](R& r) { r.plan_type = "gold"; }, "invalid plan_type", "310"},
      {"plan known", [](R& r) { r.plan_type = "premium"; }, "", ""},
      {"search with a NUL", [](R& r) { r.search = std::string("\0", 1); }, "invalid search", "310"},
  };
  testsupport::ExpectChecks(
      R{}, cases, [](const R& r) { return kValidator.ValidateListOrganizationsRequest(r); });
}

}  // namespace
