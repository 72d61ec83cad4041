// The request checks of the category endpoints.
#include "internal/validator/category_validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/check_cases.h"

namespace {

using contract::CreateCategoryRequest;
using contract::ListCategoriesRequest;
using contract::UpdateCategoryRequest;

// The checks are called on a const object, so one instance serves all tests.
const validator::CategoryValidatorImpl kValidator;

// A case holds a name, a change made to the base request, and the message and code expected from
// the check.
template <typename Request>
using Case = testsupport::CheckCase<Request>;

// 128 two-byte letters: 256 bytes, over the 255-byte limit.
const std::string kTwoByteName = [] {
  std::string name;
  // Each turn appends one letter in UTF-8, two bytes long. Counted in letters, 128 would fit the
  // limit, so a refusal proves that bytes are counted.
  for (int i = 0; i < 128; ++i) name += "\xc3\xa9";
  return name;
}();

TEST(CategoryValidator, CreateChecks) {
  using R = CreateCategoryRequest;
  R base;
  // The base is valid by itself, so each case changes only what it is about.
  base.name = "Drinks";
  // In these cases code 303 goes with something missing and 310 with a value that is given but not
  // accepted. Lengths are tried on both sides of the limit, 255 against 256 and 1000 against 1001.
  // Business types must match exactly, so " bar " with spaces is refused.
  const std::vector<Case<R>> cases = {
      {"name only", [](R&) {}, "", ""},
      {"name empty", [](R& r) { r.name = ""; }, "name is required", "303"},
      {"name blank", [](R& r) { r.name = " \t\n"; }, "name is required", "303"},
      {"name 255 bytes", [](R& r) { r.name = std::string(255, 'n'); }, "", ""},
      {"name 256 bytes", [](R& r) { r.name = std::string(256, 'n'); },
       "name must be between 1 and 255 characters", "310"},
      {"name counts bytes", [](R& r) { r.name = kTwoByteName; },
       "name must be between 1 and 255 characters", "310"},
      {"description 1000", [](R& r) { r.description = std::string(1000, 'd'); }, "", ""},
      {"description 1001", [](R& r) { r.description = std::string(1001, 'd'); },
       "description cannot exceed 1000 characters", "310"},
      {"business type cafe", [](R& r) { r.business_type = "cafe"; }, "", ""},
      {"business type fastfood", [](R& r) { r.business_type = "fastfood"; }, "", ""},
      {"business type pub", [](R& r) { r.business_type = "pub"; }, "invalid business_type", "310"},
      {"business type case matters", [](R& r) { r.business_type = "Retail"; },
       "invalid business_type", "310"},
      {"business type padded", [](R& r) { r.business_type = " bar "; }, "invalid business_type",
       "310"},
      {"business type blank counts as none", [](R& r) { r.business_type = "  "; }, "", ""},
      {"metadata any object",
       [](R& r) {
         r.metadata = contract::Json{{"color", "red"}};
       },
       "", ""},
      {"name before description",
       [](R& r) {
         // Two faults at once show the order of the checks: only the first one is reported, and
         // the name comes before the description.
         r.name = "";
         r.description = std::string(1001, 'd');
       },
       "name is required", "303"},
      {"description before business type",
       [](R& r) {
         // With a good name from the base, the description is reported ahead of the business type.
         r.description = std::string(1001, 'd');
         r.business_type = "pub";
       },
       "description cannot exceed 1000 characters", "310"},
  };
  testsupport::ExpectChecks(base, cases,
                            [](const R& r) { return kValidator.ValidateCreateCategoryRequest(r); });
}

TEST(CategoryValidator, UpdateChecks) {
  using R = UpdateCategoryRequest;
  // The base is an empty request, and a field counts as given even when its value is empty. An
  // empty description is therefore enough for an update, while an empty name is refused with 310,
  // not with the 303 that creation gives for it.
  const std::vector<Case<R>> cases = {
      {"nothing given", [](R&) {}, "at least one field must be provided for update", "303"},
      {"empty metadata only", [](R& r) { r.metadata = contract::Json::object(); }, "", ""},
      {"empty description only", [](R& r) { r.description = ""; }, "", ""},
      {"blank business type only", [](R& r) { r.business_type = ""; }, "", ""},
      {"name", [](R& r) { r.name = "Snacks"; }, "", ""},
      {"name empty", [](R& r) { r.name = ""; }, "name cannot be empty", "310"},
      {"name blank", [](R& r) { r.name = "   "; }, "name cannot be empty", "310"},
      {"name 256 bytes", [](R& r) { r.name = std::string(256, 'n'); },
       "name must be between 1 and 255 characters", "310"},
      {"name counts bytes", [](R& r) { r.name = kTwoByteName; },
       "name must be between 1 and 255 characters", "310"},
      {"description 1001", [](R& r) { r.description = std::string(1001, 'd'); },
       "description cannot exceed 1000 characters", "310"},
      {"business type pub", [](R& r) { r.business_type = "pub"; }, "invalid business_type", "310"},
      {"business type retail", [](R& r) { r.business_type = "retail"; }, "", ""},
      {"name before description",
       [](R& r) {
         // A blank name is present but unusable, so it is reported before the long description, as
         // on creation.
         r.name = " ";
         r.description = std::string(1001, 'd');
       },
       "name cannot be empty", "310"},
      {"description before business type",
       [](R& r) {
         // No name is given here, so its check is passed over and the description is the first
         // fault.
         r.description = std::string(1001, 'd');
         r.business_type = "pub";
       },
       "description cannot exceed 1000 characters", "310"},
  };
  testsupport::ExpectChecks(R{}, cases,
                            [](const R& r) { return kValidator.ValidateUpdateCategoryRequest(r); });
}

TEST(CategoryValidator, ListChecks) {
  using R = ListCategoriesRequest;
  // The untouched request has to be valid, so the defaults for page and limit must lie within the
  // ranges tested here. The search with a NUL is built with an explicit length of 2, since a plain
  // literal would end at the NUL.
  const std::vector<Case<R>> cases = {
      {"defaults", [](R&) {}, "", ""},
      {"page 0", [](R& r) { r.page = 0; }, "page must be at least 1", "310"},
      {"page negative", [](R& r) { r.page = -3; }, "page must be at least 1", "310"},
      {"limit 0", [](R& r) { r.limit = 0; }, "limit must be between 1 and 100", "310"},
      {"limit 101", [](R& r) { r.limit = 101; }, "limit must be between 1 and 100", "310"},
      {"limit 1", [](R& r) { r.limit = 1; }, "", ""},
      {"limit 100", [](R& r) { r.limit = 100; }, "", ""},
      {"business type bar", [](R& r) { r.business_type = "bar"; }, "", ""},
      {"business type shop", [](R& r) { r.business_type = "shop"; }, "invalid business_type",
       "310"},
      {"page before limit",
       [](R& r) {
         // The list checks run in the order page, limit, business type, search; this case and the
         // next three pairs of faults pin it down.
         r.page = 0;
         r.limit = 0;
       },
       "page must be at least 1", "310"},
      {"limit before business type",
       [](R& r) {
         r.limit = 101;
         r.business_type = "shop";
       },
       "limit must be between 1 and 100", "310"},
      {"search with a NUL", [](R& r) { r.search = std::string("a\0", 2); }, "invalid search",
       "310"},
      {"business type before search",
       [](R& r) {
         r.business_type = "shop";
         // The byte 0xff never occurs in UTF-8, which makes this a second fault beside the
         // business type.
         r.search = "\xff";
       },
       "invalid business_type", "310"},
  };
  testsupport::ExpectChecks(R{}, cases,
                            [](const R& r) { return kValidator.ValidateListCategoriesRequest(r); });
}

}  // namespace
