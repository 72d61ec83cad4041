// The request checks of the ingredient endpoints: the amounts' columns and the metadata bound.
#include "internal/validator/ingredient_validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/check_cases.h"
#include "tests/support/long_texts.h"

namespace {

using contract::CreateIngredientRequest;
using contract::UpdateIngredientRequest;

// Both tests share this constant, so the two Validate methods must stay callable on a const
// object.
const validator::IngredientValidatorImpl kValidator;

// One table serves both requests, which holds create and update to the same limits and texts.
// Request must have cost, stock and metadata. A row gives its name, a change to the request, and
// the expected message and code; two empty strings mean that the request passes.
template <typename Request>
std::vector<testsupport::CheckCase<Request>> StoredValueCases() {
  using R = Request;
  // The limits themselves are excluded: -99999999.99 passes, 1e8 does not. When cost and stock are
  // both too large, the cost is the one reported.
  return {
      {"defaults", [](R&) {}, "", ""},
      {"negative amounts pass", [](R& r) { r.cost = r.stock = -99999999.99; }, "", ""},
      {"cost 100000000", [](R& r) { r.cost = 1e8; }, "cost must be less than 100000000", "310"},
      {"stock 100000000", [](R& r) { r.stock = 1e8; }, "stock must be less than 100000000", "310"},
      {"stock -1e300", [](R& r) { r.stock = -1e300; }, "stock must be greater than -100000000",
       "310"},
      {"cost before stock", [](R& r) { r.cost = r.stock = 1e8; },
       "cost must be less than 100000000", "310"},
      {"metadata too large", [](R& r) { r.metadata = testsupport::OversizedObject(); },
       "metadata must be at most 16384 bytes of JSON", "310"},
      {"amounts before the metadata",
       [](R& r) {
         // Metadata is set first on purpose: the stock is still the one reported, so the order
         // comes from the validator and not from the assignments.
         r.metadata = testsupport::OversizedObject();
         r.stock = 1e8;
       },
       "stock must be less than 100000000", "310"},
  };
}

// The table's changes are applied to a default CreateIngredientRequest; the lambda adapts the
// member function to a plain callable.
TEST(IngredientValidator, CreateChecks) {
  testsupport::ExpectChecks(CreateIngredientRequest{}, StoredValueCases<CreateIngredientRequest>(),
                            [](const CreateIngredientRequest& r) {
                              return kValidator.ValidateCreateIngredientRequest(r);
                            });
}

// Runs the same rows through the update method, so a limit changed for create alone makes one of
// the two tests fail.
TEST(IngredientValidator, UpdateChecks) {
  testsupport::ExpectChecks(UpdateIngredientRequest{}, StoredValueCases<UpdateIngredientRequest>(),
                            [](const UpdateIngredientRequest& r) {
                              return kValidator.ValidateUpdateIngredientRequest(r);
                            });
}

}  // namespace
