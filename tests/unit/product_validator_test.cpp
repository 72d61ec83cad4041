// The request checks of the product and variant endpoints, in the order they apply.
#include "internal/validator/product_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "internal/validator/product_variant_validator.h"
#include "tests/support/check_cases.h"
#include "tests/support/long_texts.h"

namespace {

using contract::CreateProductRequest;
using contract::CreateProductVariantRequest;
using contract::ListProductsRequest;
using contract::UpdateProductRequest;
using contract::UpdateProductVariantRequest;

// Shared by the tests below as const objects, so just the const check methods can be called on
// them.
const validator::ProductValidatorImpl kProducts;
const validator::ProductVariantValidatorImpl kVariants;

// A row holds a label, a change to make to the starting request, the expected message and the
// expected code. Two empty strings at the end mean that the request must be accepted.
template <typename Request>
using Case = testsupport::CheckCase<Request>;

// The result of Parse is dereferenced without a test, so the text must remain a valid UUID. The
// tests only need it to be non-nil.
const util::Uuid kId = *util::Uuid::Parse("6f1c2d3e-4a5b-4c6d-8e7f-901234567890");

// count variants named "Variant 1", "Variant 2", ...
std::vector<CreateProductVariantRequest> Variants(int count) {
  // The other fields keep their defaults, the product id among them. Variants sent along with a
  // new product are accepted that way, whereas the separate variant request further down must name
  // its product.
  std::vector<CreateProductVariantRequest> variants(count);
  for (int i = 0; i < count; ++i) variants[i].name = "Variant " + std::to_string(i + 1);
  return variants;
}

TEST(ProductValidator, CreateChecks) {
  // The smallest request that passes: a category and a name. The rows then spoil one field to test
  // a rule, or several to test which rule answers first.
  CreateProductRequest valid;
  valid.category_id = kId;
  valid.name = "Latte";
  using R = CreateProductRequest;
  // Code 303 goes with a missing required value and 310 with a value outside its limits. A name of
  // blanks counts as missing. The product name is measured in bytes: 128 two-byte characters make
  // 256 bytes and are refused, although 128 characters would be well under 255.
  const std::vector<Case<R>> cases = {
      {"only category and name", [](R&) {}, "", ""},
      {"category nil", [](R& r) { r.category_id = util::Uuid(); }, "category_id is required",
       "303"},
      {"name blank", [](R& r) { r.name = " \t\n"; }, "name is required", "303"},
      {"category before name",
       [](R& r) {
         // Both required values are missing, and just one message is expected: checking stops at
         // the first rule that fails.
         r.category_id = util::Uuid();
         r.name = "";
       },
       "category_id is required", "303"},
      {"name 255 bytes", [](R& r) { r.name = std::string(255, 'n'); }, "", ""},
      {"name 256 bytes", [](R& r) { r.name = std::string(256, 'n'); },
       "name must be between 1 and 255 characters", "310"},
      {"name counted in bytes", [](R& r) { r.name = testsupport::TwoByteText(128); },
       "name must be between 1 and 255 characters", "310"},
      {"price negative", [](R& r) { r.price = -0.01; }, "price must be non-negative", "310"},
      {"price zero", [](R& r) { r.price = 0; }, "", ""},
      {"cost negative", [](R& r) { r.cost = -1; }, "cost must be non-negative", "310"},
      {"sku 100", [](R& r) { r.sku = std::string(100, 's'); }, "", ""},
      {"sku 101", [](R& r) { r.sku = std::string(101, 's'); }, "sku cannot exceed 100 characters",
       "310"},
      {"sku empty", [](R& r) { r.sku = ""; }, "", ""},
      {"description 1001", [](R& r) { r.description = std::string(1001, 'd'); },
       "description cannot exceed 1000 characters", "310"},
      {"description 1000", [](R& r) { r.description = std::string(1000, 'd'); }, "", ""},
      {"image_url 501", [](R& r) { r.image_url = std::string(501, 'i'); },
       "image_url cannot exceed 500 characters", "310"},
      {"printer_type 51", [](R& r) { r.printer_type = std::string(51, 'p'); },
       "printer_type cannot exceed 50 characters", "310"},
      {"printer_type 50", [](R& r) { r.printer_type = std::string(50, 'p'); }, "", ""},
      {"name before price",
       [](R& r) {
         // Four fields are wrong at once, so the name message appears only if the name rule runs
         // before the rules for price, cost and sku.
         r.name = std::string(256, 'n');
         r.price = -1;
         r.cost = -1;
         r.sku = std::string(101, 's');
       },
       "name must be between 1 and 255 characters", "310"},
      {"price before cost",
       [](R& r) {
         // This row and the next ones each break two neighbouring rules. Linked together they fix
         // the whole order: price, cost, sku, description, image_url, printer_type, number of
         // variants. Moving one rule makes the row that pairs it with its neighbour fail.
         r.price = -1;
         r.cost = -1;
       },
       "price must be non-negative", "310"},
      {"cost before sku",
       [](R& r) {
         r.cost = -1;
         r.sku = std::string(101, 's');
       },
       "cost must be non-negative", "310"},
      {"sku before description",
       [](R& r) {
         // Each text is one character over its own limit, 101 against 100 and 1001 against 1000,
         // so either alone would be refused.
         r.sku = std::string(101, 's');
         r.description = std::string(1001, 'd');
       },
       "sku cannot exceed 100 characters", "310"},
      {"description before image_url",
       [](R& r) {
         r.description = std::string(1001, 'd');
         r.image_url = std::string(501, 'i');
       },
       "description cannot exceed 1000 characters", "310"},
      {"image_url before printer_type",
       [](R& r) {
         // The limits here are 500 and 50 characters; both texts exceed theirs by one, and the
         // earlier rule has to answer.
         r.image_url = std::string(501, 'i');
         r.printer_type = std::string(51, 'p');
       },
       "image_url cannot exceed 500 characters", "310"},
      {"199 variants", [](R& r) { r.variants = Variants(199); }, "", ""},
      {"200 variants", [](R& r) { r.variants = Variants(200); }, "", ""},
      {"201 variants", [](R& r) { r.variants = Variants(201); },
       "a product has at most 200 variants", "310"},
      {"40000 variants", [](R& r) { r.variants = Variants(40'000); },
       "a product has at most 200 variants", "310"},
      {"printer_type before variants",
       [](R& r) {
         // The number of variants is checked after the product's own text limits. 200 is still
         // allowed and 201 is the first count refused.
         r.printer_type = std::string(51, 'p');
         r.variants = Variants(201);
       },
       "printer_type cannot exceed 50 characters", "310"},
      {"price stored as 99999999.99", [](R& r) { r.price = 99999999.994; }, "", ""},
      {"price 100000000", [](R& r) { r.price = 1e8; }, "price must be less than 100000000", "310"},
      {"cost 100000000", [](R& r) { r.cost = 1e8; }, "cost must be less than 100000000", "310"},
      {"negative price before its size", [](R& r) { r.price = -1e8; }, "price must be non-negative",
       "310"},
      {"every other rule before the amounts",
       [](R& r) {
         // A price has two rules that run at different times. 1e8 passes the early sign rule, and
         // its upper bound is tested only after the text limits, so printer_type answers first. A
         // price of -1e8 is already stopped by the sign rule. The bound applies to the stored
         // amount with two decimals: 99999999.994 becomes 99999999.99 and passes.
         r.price = 1e8;
         r.printer_type = std::string(51, 'p');
       },
       "printer_type cannot exceed 50 characters", "310"},
      {"variant count before the amounts",
       [](R& r) {
         // The upper bound on amounts also waits for the variant count, so an oversized list is
         // refused before amounts are compared with the bound.
         r.price = 1e8;
         r.variants = Variants(201);
       },
       "a product has at most 200 variants", "310"},
      {"price before cost",
       [](R& r) {
         // Both values pass the sign rules, so this row tests the order within the later pass over
         // the amounts, unlike the row of the same name above.
         r.price = 1e8;
         r.cost = 1e8;
       },
       "price must be less than 100000000", "310"},
      {"variant modifier 100000000",
       [](R& r) {
         // Only the second variant is wrong, which shows that the check does not stop at the first
         // element. The message names the field but not the position in the list.
         r.variants = Variants(2);
         r.variants[1].price_modifier = 1e8;
       },
       "variants.price_modifier must be less than 100000000", "310"},
      {"variant modifier -100000000",
       [](R& r) {
         // A modifier may be negative, so it has a lower bound where the product price has a sign
         // rule. The bound is exclusive: -100000000 itself is refused.
         r.variants = Variants(1);
         r.variants[0].price_modifier = -1e8;
       },
       "variants.price_modifier must be greater than -100000000", "310"},
      {"variant cost 100000000",
       [](R& r) {
         r.variants = Variants(1);
         r.variants[0].cost = 1e8;
       },
       "variants.cost must be less than 100000000", "310"},
      {"variant amounts within",
       [](R& r) {
         // The largest two-decimal amounts inside the exclusive bounds, one on each side, must
         // both pass.
         r.variants = Variants(1);
         r.variants[0].price_modifier = -99999999.99;
         r.variants[0].cost = 99999999.99;
       },
       "", ""},
      {"business_type 50", [](R& r) { r.business_type = testsupport::TwoByteText(50); }, "", ""},
      {"business_type 51", [](R& r) { r.business_type = std::string(51, 'b'); },
       "business_type cannot exceed 50 characters", "310"},
      {"metadata too large", [](R& r) { r.metadata = testsupport::OversizedObject(); },
       "metadata must be at most 16384 bytes of JSON", "310"},
      {"variant name 255",
       [](R& r) {
         // 255 two-byte characters are 510 bytes and still pass, so a variant name inside a
         // product is counted in characters. The product name above is counted in bytes; the two
         // limits share a number but not a unit.
         r.variants = Variants(1);
         r.variants[0].name = testsupport::TwoByteText(255);
       },
       "", ""},
      {"variant name 256",
       [](R& r) {
         // The faulty name is in the second variant, so a check of just the first one would miss
         // it.
         r.variants = Variants(2);
         r.variants[1].name = std::string(256, 'v');
       },
       "variants.name cannot exceed 255 characters", "310"},
      {"variant metadata too large",
       [](R& r) {
         r.variants = Variants(1);
         r.variants[0].metadata = testsupport::OversizedObject();
       },
       "variants.metadata must be at most 16384 bytes of JSON", "310"},
      {"columns after the rules",
       [](R& r) {
         // The length of business_type is tested in a later group than the price sign, although
         // both break a rule here.
         r.business_type = std::string(51, 'b');
         r.price = -1;
       },
       "price must be non-negative", "310"},
      {"product amounts before the variants'",
       [](R& r) {
         // The product and its variant have the same fault. The message without the "variants."
         // prefix shows that the product's amounts are compared first.
         r.cost = 1e8;
         r.variants = Variants(1);
         r.variants[0].cost = 1e8;
       },
       "cost must be less than 100000000", "310"},
  };
  // The lambda binds the shared validator, so the same helper can run the tables of different
  // request types.
  testsupport::ExpectChecks(valid, cases,
                            [](const R& r) { return kProducts.ValidateCreateProductRequest(r); });
}

TEST(ProductValidator, UpdateChecks) {
  using R = UpdateProductRequest;
  // What counts is whether a field was given, not its value: false, an empty sku and an empty
  // metadata object are each enough for an update. reorder_level alone is not enough and gets the
  // same answer as an empty request. A blank name gives 310 here and not 303, because leaving the
  // name out is allowed.
  const std::vector<Case<R>> cases = {
      {"nothing given", [](R&) {}, "at least one field must be provided for update", "303"},
      {"only reorder_level", [](R& r) { r.reorder_level = 5; },
       "at least one field must be provided for update", "303"},
      {"only business_type", [](R& r) { r.business_type = "cafe"; }, "", ""},
      {"only metadata", [](R& r) { r.metadata = contract::Json::object(); }, "", ""},
      {"only is_active", [](R& r) { r.is_active = false; }, "", ""},
      {"only category", [](R& r) { r.category_id = kId; }, "", ""},
      {"only empty sku", [](R& r) { r.sku = ""; }, "", ""},
      {"name blank", [](R& r) { r.name = "  "; }, "name cannot be empty", "310"},
      {"name 256 bytes", [](R& r) { r.name = testsupport::TwoByteText(128); },
       "name must be between 1 and 255 characters", "310"},
      {"name before price",
       [](R& r) {
         // An empty name is a given name, so it is refused instead of being read as "leave
         // unchanged", and it is refused before the price.
         r.name = "";
         r.price = -1;
       },
       "name cannot be empty", "310"},
      {"price negative", [](R& r) { r.price = -5; }, "price must be non-negative", "310"},
      {"cost negative", [](R& r) { r.cost = -0.5; }, "cost must be non-negative", "310"},
      {"price before cost",
       [](R& r) {
         // Each value is negative, and the order matches that of the create request.
         r.price = -1;
         r.cost = -1;
       },
       "price must be non-negative", "310"},
      {"sku 101", [](R& r) { r.sku = std::string(101, 's'); }, "sku cannot exceed 100 characters",
       "310"},
      {"description 1001", [](R& r) { r.description = std::string(1001, 'd'); },
       "description cannot exceed 1000 characters", "310"},
      {"image_url 501", [](R& r) { r.image_url = std::string(501, 'i'); },
       "image_url cannot exceed 500 characters", "310"},
      {"printer_type 51", [](R& r) { r.printer_type = std::string(51, 'p'); },
       "printer_type cannot exceed 50 characters", "310"},
      {"printer_type empty", [](R& r) { r.printer_type = ""; }, "", ""},
      {"price 100000000", [](R& r) { r.price = 1e8; }, "price must be less than 100000000", "310"},
      {"cost 1e300", [](R& r) { r.cost = 1e300; }, "cost must be less than 100000000", "310"},
      {"texts before the amounts",
       [](R& r) {
         // As on create, a text over its limit is reported before an amount over its bound, even
         // though the cost sign rule comes before the sku.
         r.cost = 1e8;
         r.sku = std::string(101, 's');
       },
       "sku cannot exceed 100 characters", "310"},
      {"business_type not stored, not checked",
       [](R& r) { r.business_type = std::string(51, 'b'); }, "", ""},
      {"metadata too large", [](R& r) { r.metadata = testsupport::OversizedObject(); },
       "metadata must be at most 16384 bytes of JSON", "310"},
      {"amounts before the metadata",
       [](R& r) {
         // The metadata size is the last rule: an amount out of bounds is reported first even when
         // both are wrong.
         r.metadata = testsupport::OversizedObject();
         r.price = 1e8;
       },
       "price must be less than 100000000", "310"},
  };
  // Starts from an empty request, which is itself refused, so a row expected to pass must set at
  // least one field that counts as an update.
  testsupport::ExpectChecks(R{}, cases,
                            [](const R& r) { return kProducts.ValidateUpdateProductRequest(r); });
}

TEST(ProductValidator, ListChecks) {
  using R = ListProductsRequest;
  // A request with its default values passes, so the default page and limit must stay within these
  // rules. Both ends of the limit range count: 100 is accepted, while 0 and 101 are refused.
  const std::vector<Case<R>> cases = {
      {"defaults", [](R&) {}, "", ""},
      {"page 0", [](R& r) { r.page = 0; }, "page must be at least 1", "310"},
      {"limit 0", [](R& r) { r.limit = 0; }, "limit must be between 1 and 100", "310"},
      {"limit 101", [](R& r) { r.limit = 101; }, "limit must be between 1 and 100", "310"},
      {"limit 100", [](R& r) { r.limit = 100; }, "", ""},
      {"page before limit",
       [](R& r) {
         // With both paging values at 0, the page is reported first.
         r.page = 0;
         r.limit = 0;
       },
       "page must be at least 1", "310"},
      {"min negative", [](R& r) { r.min_price = -1; }, "min_price must be non-negative", "310"},
      {"max negative", [](R& r) { r.max_price = -1; }, "max_price must be non-negative", "310"},
      {"min before max",
       [](R& r) {
         // Here the minimum is also greater than the maximum (-1 against -2), but the sign rules
         // run before the two are compared.
         r.min_price = -1;
         r.max_price = -2;
       },
       "min_price must be non-negative", "310"},
      {"min above max",
       [](R& r) {
         // The comparison needs both prices. 10 against 5 is refused, while a minimum of 1000 with
         // no maximum passes.
         r.min_price = 10;
         r.max_price = 5;
       },
       "min_price cannot be greater than max_price", "310"},
      {"min equals max",
       [](R& r) {
         // Equal prices are a valid range that selects a single price, so the comparison has to be
         // strict.
         r.min_price = 5;
         r.max_price = 5;
       },
       "", ""},
      {"min alone", [](R& r) { r.min_price = 1000; }, "", ""},
      {"search with a NUL", [](R& r) { r.search = std::string("a\0", 2); }, "invalid search",
       "310"},
      {"search not UTF-8", [](R& r) { r.search = "\xff"; }, "invalid search", "310"},
      {"prices before search",
       [](R& r) {
         // The byte 0xff cannot occur in UTF-8, so this search is invalid by itself, yet the price
         // answers first. The NUL row above passes the length 2 explicitly, because a string built
         // from the literal alone would end before the NUL.
         r.min_price = -1;
         r.search = "\xff";
       },
       "min_price must be non-negative", "310"},
  };
  testsupport::ExpectChecks(R{}, cases,
                            [](const R& r) { return kProducts.ValidateListProductsRequest(r); });
}

TEST(ProductVariantValidator, CreateChecks) {
  // Sent on its own, a variant must name its product, so the starting request needs an id as well
  // as a name.
  CreateProductVariantRequest valid;
  valid.product_id = kId;
  valid.name = "Large";
  using R = CreateProductVariantRequest;
  // The name is measured in bytes here, so 128 two-byte characters are too long, unlike in a
  // variant list inside a product. A cost of -1e8 is answered with the lower bound and not with
  // the sign message that a product cost would get.
  const std::vector<Case<R>> cases = {
      {"valid", [](R&) {}, "", ""},
      {"negative modifier passes", [](R& r) { r.price_modifier = -1.5; }, "", ""},
      {"product nil", [](R& r) { r.product_id = util::Uuid(); }, "product_id is required", "303"},
      {"name blank", [](R& r) { r.name = "\t"; }, "name is required", "303"},
      {"product before name",
       [](R& r) {
         // Both required values are missing; the product is reported first, as the category is for
         // a product.
         r.product_id = util::Uuid();
         r.name = "";
       },
       "product_id is required", "303"},
      {"name 256 bytes", [](R& r) { r.name = testsupport::TwoByteText(128); },
       "name must be between 1 and 255 characters", "310"},
      {"name 255 bytes", [](R& r) { r.name = std::string(255, 'n'); }, "", ""},
      {"modifier 100000000", [](R& r) { r.price_modifier = 1e8; },
       "price_modifier must be less than 100000000", "310"},
      {"modifier -100000000", [](R& r) { r.price_modifier = -1e8; },
       "price_modifier must be greater than -100000000", "310"},
      {"cost -100000000", [](R& r) { r.cost = -1e8; }, "cost must be greater than -100000000",
       "310"},
      {"name before the amounts",
       [](R& r) {
         // The name has 256 bytes and the cost reaches its bound. Lengths come before amounts here
         // too.
         r.name = std::string(256, 'n');
         r.cost = 1e8;
       },
       "name must be between 1 and 255 characters", "310"},
      {"metadata too large", [](R& r) { r.metadata = testsupport::OversizedObject(); },
       "metadata must be at most 16384 bytes of JSON", "310"},
  };
  testsupport::ExpectChecks(
      valid, cases, [](const R& r) { return kVariants.ValidateCreateProductVariantRequest(r); });
}

TEST(ProductVariantValidator, UpdateChecks) {
  using R = UpdateProductVariantRequest;
  // As for products, a given value counts even when it is zero or an empty object. The product id
  // plays no part: an update without it can pass, and naming no field to change is what gives 303.
  const std::vector<Case<R>> cases = {
      {"nothing given", [](R&) {}, "at least one field must be provided for update", "303"},
      {"only cost", [](R& r) { r.cost = 0; }, "", ""},
      {"only modifier", [](R& r) { r.price_modifier = -2; }, "", ""},
      {"only metadata", [](R& r) { r.metadata = contract::Json::object(); }, "", ""},
      {"name blank", [](R& r) { r.name = " "; }, "name cannot be empty", "310"},
      {"name 256 bytes", [](R& r) { r.name = std::string(256, 'n'); },
       "name must be between 1 and 255 characters", "310"},
      {"name 255 bytes", [](R& r) { r.name = std::string(255, 'n'); }, "", ""},
      {"modifier 100000000", [](R& r) { r.price_modifier = 1e8; },
       "price_modifier must be less than 100000000", "310"},
      {"cost 100000000", [](R& r) { r.cost = 1e8; }, "cost must be less than 100000000", "310"},
      {"modifier before cost",
       [](R& r) {
         // Each amount sits exactly on an excluded bound, the modifier at the lower and the cost
         // at the upper, so the message tells which one was tested first.
         r.price_modifier = -1e8;
         r.cost = 1e8;
       },
       "price_modifier must be greater than -100000000", "310"},
      {"metadata too large", [](R& r) { r.metadata = testsupport::OversizedObject(); },
       "metadata must be at most 16384 bytes of JSON", "310"},
      {"amounts before the metadata",
       [](R& r) {
         // The metadata size again comes last, after the amounts.
         r.metadata = testsupport::OversizedObject();
         r.cost = 1e8;
       },
       "cost must be less than 100000000", "310"},
  };
  // An empty request is the starting point here too, so each row shows the effect of just the
  // fields it sets.
  testsupport::ExpectChecks(
      R{}, cases, [](const R& r) { return kVariants.ValidateUpdateProductVariantRequest(r); });
}

}  // namespace
