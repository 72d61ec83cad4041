// The request checks of the outlet endpoints.
#include "internal/validator/outlet_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/check_cases.h"

namespace {

using contract::ListOutletsRequest;
using contract::UpdateOutletRequest;

// One const instance serves both tests, so the checks have to be callable on a const validator.
const validator::OutletValidatorImpl kValidator;

// Repeats a piece of several bytes, which the count-and-char constructor of std::string cannot do.
// Repeat("\xc3\xa9", 255) gives 510 bytes that are 255 characters. A count of 0 or less gives an
// empty string.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

template <typename Request>
using Case = testsupport::CheckCase<Request>;

TEST(OutletValidator, ListChecks) {
  using R = ListOutletsRequest;
  // A case holds a label, an edit to the request, and the expected message and code; both are
  // empty where the request must pass. Limits are tried on either side, such as 100 and 101. The
  // lone byte \xe9 opens a three-byte UTF-8 sequence that never continues, so that search is
  // refused, while \xc3\xa9 is a complete character.
  const std::vector<Case<R>> cases = {
      {"defaults", [](R&) {}, "", ""},
      {"page 0", [](R& r) { r.page = 0; }, "page must be greater than 0", "310"},
      {"limit 0", [](R& r) { r.limit = 0; }, "limit must be greater than 0", "310"},
      {"limit 101", [](R& r) { r.limit = 101; }, "limit cannot exceed 100", "310"},
      {"limit 100", [](R& r) { r.limit = 100; }, "", ""},
      {"business type shop", [](R& r) { r.business_type = "shop"; }, "invalid business type",
       "310"},
      {"business type cafe", [](R& r) { r.business_type = "cafe"; }, "", ""},
      {"business type retail", [](R& r) { r.business_type = "retail"; }, "", ""},
      {"business type case matters", [](R& r) { r.business_type = "Bar"; }, "invalid business type",
       "310"},
      {"search not UTF-8", [](R& r) { r.search = "caf\xe9"; }, "invalid search", "310"},
      {"search UTF-8", [](R& r) { r.search = "caf\xc3\xa9"; }, "", ""},
  };
  testsupport::ExpectChecks(R{}, cases,
                            [](const R& r) { return kValidator.ValidateListOutletsRequest(r); });
}

TEST(OutletValidator, UpdateChecks) {
  using R = UpdateOutletRequest;
  // A field without a value is not checked, so an empty update passes, but a field given as an
  // empty string is refused. A phone number is a plus sign followed by 7 to 15 digits with nothing
  // between them. The tax rate is a fraction, and both 0 and 1 belong to the range.
  const std::vector<Case<R>> cases = {
      {"nothing given", [](R&) {}, "", ""},
      {"name empty", [](R& r) { r.name = ""; }, "name must be between 1 and 255 characters", "310"},
      {"name 256", [](R& r) { r.name = std::string(256, 'n'); },
       "name must be between 1 and 255 characters", "310"},
      // Characters, not bytes: 255 two-byte letters fit the column.
      {"name 255 two-byte letters", [](R& r) { r.name = Repeat("\xc3\xa9", 255); }, "", ""},
      {"address empty", [](R& r) { r.address = ""; },
       "address must be between 1 and 500 characters", "310"},
      {"address 501", [](R& r) { r.address = std::string(501, 'a'); },
       "address must be between 1 and 500 characters", "310"},
      {"address 500", [](R& r) { r.address = std::string(500, 'a'); }, "", ""},
      {"phone without plus", [](R& r) { r.phone_number = "62812345678"; },
       "invalid phone number format", "310"},
      {"phone 6 digits", [](R& r) { r.phone_number = "+123456"; }, "invalid phone number format",
       "310"},
      {"phone 7 digits", [](R& r) { r.phone_number = "+1234567"; }, "", ""},
      {"phone 15 digits", [](R& r) { r.phone_number = "+123456789012345"; }, "", ""},
      {"phone 16 digits", [](R& r) { r.phone_number = "+1234567890123456"; },
       "invalid phone number format", "310"},
      {"phone with space", [](R& r) { r.phone_number = "+62 8123456"; },
       "invalid phone number format", "310"},
      {"phone empty", [](R& r) { r.phone_number = ""; }, "invalid phone number format", "310"},
      {"tax negative", [](R& r) { r.tax_rate = -0.01; }, "tax rate must be between 0 and 1", "310"},
      {"tax 1.5", [](R& r) { r.tax_rate = 1.5; }, "tax rate must be between 0 and 1", "310"},
      {"tax 0", [](R& r) { r.tax_rate = 0; }, "", ""},
      {"tax 1", [](R& r) { r.tax_rate = 1; }, "", ""},
      {"first failure wins",
       [](R& r) {
         // Both fields are wrong here, and the message must be the one for the address: its check
         // comes before that of the tax rate, and one failure is reported.
         r.address = "";
         r.tax_rate = 2;
       },
       "address must be between 1 and 500 characters", "310"},
  };
  testsupport::ExpectChecks(R{}, cases,
                            [](const R& r) { return kValidator.ValidateUpdateOutletRequest(r); });
}

}  // namespace
