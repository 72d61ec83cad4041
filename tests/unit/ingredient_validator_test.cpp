// The request checks of the ingredient endpoints: only the amounts' columns.
#include "internal/validator/ingredient_validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/check_cases.h"

namespace {

using contract::CreateIngredientRequest;
using contract::UpdateIngredientRequest;

// Runs the create and update checks of the ingredient validator over one shared table of cases.
// AmountCases builds the table for either request type, and each test hands it to ExpectChecks
// with a default request and a lambda that calls the matching validator method. The validator is
// const and shared by both tests.
const validator::IngredientValidatorImpl kValidator;

template <typename Request>
std::vector<testsupport::CheckCase<Request>> AmountCases() {
  using R = Request;
  // Each row gives a label, a change to the request, and the expected message and code, both empty
  // when the request passes. The bounds are exclusive: 100000000 is refused while -99999999.99
  // passes. The last row breaks both limits to show that cost is reported first.
  return {
      {"defaults", [](R&) {}, "", ""},
      {"negative amounts pass", [](R& r) { r.cost = r.stock = -99999999.99; }, "", ""},
      {"cost 100000000", [](R& r) { r.cost = 1e8; }, "cost must be less than 100000000", "310"},
      {"stock 100000000", [](R& r) { r.stock = 1e8; }, "stock must be less than 100000000", "310"},
      {"stock -1e300", [](R& r) { r.stock = -1e300; }, "stock must be greater than -100000000",
       "310"},
      {"cost before stock", [](R& r) { r.cost = r.stock = 1e8; },
       "cost must be less than 100000000", "310"},
  };
}

TEST(IngredientValidator, CreateChecks) {
  testsupport::ExpectChecks(CreateIngredientRequest{}, AmountCases<CreateIngredientRequest>(),
                            [](const CreateIngredientRequest& r) {
                              return kValidator.ValidateCreateIngredientRequest(r);
                            });
}

TEST(IngredientValidator, UpdateChecks) {
  // The update request must give the same messages and codes as the create request, so a limit
  // changed for one of them alone fails here.
  testsupport::ExpectChecks(UpdateIngredientRequest{}, AmountCases<UpdateIngredientRequest>(),
                            [](const UpdateIngredientRequest& r) {
                              return kValidator.ValidateUpdateIngredientRequest(r);
                            });
}

}  // namespace
