// The outlet, product and variant answers are written without a tree; each
// must be the text the tree built from the same record dumps, byte for byte,
// envelope included. The trees below are the reference the answers had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/contract/organization_contract.h"
#include "internal/contract/outlet_contract.h"
#include "internal/contract/product_contract.h"
#include "internal/contract/product_variant_contract.h"
#include "internal/contract/response.h"

namespace {

using contract::Json;

// The keys stand in the order of the answer, since the texts are compared byte for byte. The phone
// number is a fixed null: the answer has the key for every outlet but no value to put there.
Json OutletTree(const contract::OutletResponse& outlet) {
  return Json{{"id", outlet.id},
              {"organization_id", outlet.organization_id},
              {"name", outlet.name},
              {"address", outlet.address},
              {"phone_number", nullptr},
              {"business_type", outlet.business_type},
              {"currency", outlet.currency},
              {"tax_rate", outlet.tax_rate},
              {"is_active", outlet.is_active},
              {"created_at", outlet.created_at},
              {"updated_at", outlet.updated_at}};
}

Json OutletsTree(const contract::ListOutletsResponse& list) {
  // Made an array up front so that an empty list dumps as [] and not as null, the value of a
  // default Json.
  Json items = Json::array();
  for (const contract::OutletResponse& outlet : list.outlets) items.push_back(OutletTree(outlet));
  return Json{{"outlets", std::move(items)},
              {"total_count", list.total_count},
              {"page", list.page},
              {"limit", list.limit},
              {"total_pages", list.total_pages}};
}

Json VariantTree(const contract::ProductVariantResponse& variant) {
  return Json{{"id", variant.id},
              {"product_id", variant.product_id},
              {"name", variant.name},
              {"price_modifier", variant.price_modifier},
              {"cost", variant.cost},
              {"metadata", variant.metadata},
              {"created_at", variant.created_at},
              {"updated_at", variant.updated_at}};
}

// A bare array without paging fields; it serves both as an answer of its own and as the "variants"
// member of a product.
Json VariantsTree(const std::vector<contract::ProductVariantResponse>& variants) {
  Json items = Json::array();
  for (const contract::ProductVariantResponse& variant : variants) {
    items.push_back(VariantTree(variant));
  }
  return items;
}

Json ProductTree(const contract::ProductResponse& product) {
  // TextOrNull keeps a missing text apart from an empty one: a product without a sku gives null,
  // one whose sku is "" gives "".
  Json tree{{"id", product.id},
            {"organization_id", product.organization_id},
            {"category_id", product.category_id},
            {"sku", contract::TextOrNull(product.sku)},
            {"name", product.name},
            {"description", contract::TextOrNull(product.description)},
            {"price", product.price},
            {"cost", product.cost},
            {"business_type", product.business_type},
            {"image_url", contract::TextOrNull(product.image_url)},
            {"printer_type", product.printer_type},
            {"metadata", product.metadata},
            {"is_active", product.is_active},
            {"created_at", product.created_at},
            {"updated_at", product.updated_at}};
  // A product without variants has no "variants" key at all, while the variants answer of the same
  // product is an empty array. When present, the key comes last, after updated_at.
  if (!product.variants.empty()) tree["variants"] = VariantsTree(product.variants);
  return tree;
}

Json ProductsTree(const contract::ListProductsResponse& list) {
  Json items = Json::array();
  for (const contract::ProductResponse& product : list.products) {
    items.push_back(ProductTree(product));
  }
  return Json{{"products", std::move(items)},
              {"total_count", list.total_count},
              {"page", list.page},
              {"limit", list.limit},
              {"total_pages", list.total_pages}};
}

// The answer the handler wrote from the tree: the envelope around it, dumped.
std::string TreeAnswer(Json data) {
  // Compact, with non-ASCII text left as it is. The replace handler puts U+FFFD in place of
  // invalid UTF-8; the default handler would throw on the broken texts these tests use.
  return contract::Response::Success(std::move(data))
      .ToJson()
      .dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Nested objects and arrays, escapes, non-ASCII and invalid UTF-8 text, and
// numbers of both kinds, in the key order the client stored.
const Json kMetadata = Json::parse(
    R"({"z": {"spice": ["mild", "hot"], "kcal": 420, "ratio": 0.1},
        "name_local": "Nasi Goreng Spesial \u00e9\u20ac\ud83c\udf55",
        "quote": "a \"b\" \\ c\n", "empty": {}, "none": null, "flags": [true, false]})");

// The cost is 0.1 + 0.2, which as a double is 0.30000000000000004, so a writer that rounds its
// numbers would differ from the tree.
contract::ProductVariantResponse Variant(const std::string& name, double price_modifier,
                                         Json metadata) {
  return {.id = "1b4e28ba-2fa1-11d2-883f-0016d3cca427",
          .product_id = "6f1c2d3e-4a5b-4c6d-8e7f-901234567890",
          .name = name,
          .price_modifier = price_modifier,
          .cost = 0.1 + 0.2,
          .metadata = std::move(metadata),
          .created_at = "2027-01-02T09:15:00Z",
          .updated_at = "2027-01-02T09:15:00.123456Z"};
}

// The sparse product: its optional texts are missing, its metadata is an empty object, it has no
// variants, and its amounts are whole numbers.
contract::ProductResponse Product() {
  return {.id = "6f1c2d3e-4a5b-4c6d-8e7f-901234567890",
          .organization_id = "0e7b5c1a-9d3f-4a2b-8c6d-1e2f3a4b5c6d",
          .category_id = "a0b1c2d3-e4f5-4a6b-8c7d-9e0f1a2b3c4d",
          .sku = std::nullopt,
          .name = "Es Teh",
          .description = std::nullopt,
          .price = 12500,
          .cost = 0,
          .business_type = "restaurant",
          .image_url = std::nullopt,
          .printer_type = "kitchen",
          .metadata = Json::object(),
          .is_active = true,
          .created_at = "2027-01-02T09:15:00Z",
          .updated_at = "2027-01-02T09:15:00Z",
          .variants = {}};
}

// The opposite of Product(): each optional field is set, and the texts and numbers are chosen to
// be hard to write.
contract::ProductResponse FullProduct() {
  contract::ProductResponse product = Product();
  // The bytes are a euro sign, valid UTF-8 that must come out unescaped.
  product.sku = "SKU-\xe2\x82\xac-1";
  product.name = "Caf\xc3\xa9 \"Latte\" \\ 50% <b>";
  // Ends in the first two bytes of a three-byte character, as a text cut by length would, so the
  // writer must replace them just as the dump does.
  product.description = "line one\nline two\ttabbed, cut \xe2\x82";
  product.price = 99999999.99;
  // Has no finite decimal form, so the text shows how many digits the writer gives.
  product.cost = 1.0 / 3;
  product.business_type = "";
  product.image_url = "https://img.example/p/1.png?size=large&v=2";
  product.printer_type = "bar";
  product.metadata = kMetadata;
  product.is_active = false;
  product.variants = {Variant("Small", -1.5, Json::object()),
                      Variant("Large \xf0\x9f\x8d\x95", 2.25, kMetadata)};
  return product;
}

TEST(CatalogueAnswers, AProductIsWrittenAsItsTreeWas) {
  contract::ProductResponse one_variant = Product();
  // 1e21 is large enough to be written with an exponent, a form the other prices do not reach.
  one_variant.variants = {Variant("Only", 1e21, Json{{"size", "L"}})};
  // The copy keeps the rest of FullProduct(), so the empty texts stand beside full metadata;
  // clearing the variants must drop their key here too.
  contract::ProductResponse empty_texts = FullProduct();
  empty_texts.sku = "";
  empty_texts.description = "";
  empty_texts.image_url = "";
  empty_texts.variants.clear();
  struct Case {
    std::string name;
    contract::ProductResponse product;
  };
  const std::vector<Case> cases = {
      {"every optional field null, no variants", Product()},
      {"every optional field set, two variants", FullProduct()},
      {"one variant", one_variant},
      {"empty texts, not null", empty_texts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(contract::SuccessText(c.product), TreeAnswer(ProductTree(c.product)));
  }
}

TEST(CatalogueAnswers, ListsAreWrittenAsTheirTreesWere) {
  // The full product comes before the sparse one, so the separator between items and the change
  // from a product with variants to one without are covered. The 12 products at 2 a page make 6
  // pages.
  const contract::ListProductsResponse page{.products = {FullProduct(), Product()},
                                            .total_count = 12,
                                            .page = 2,
                                            .limit = 2,
                                            .total_pages = 6};
  EXPECT_EQ(contract::SuccessText(page), TreeAnswer(ProductsTree(page)));
  // A page beyond the last: the list is empty while the total is still 3.
  const contract::ListProductsResponse past_the_end{
      .products = {}, .total_count = 3, .page = 9, .limit = 10, .total_pages = 1};
  EXPECT_EQ(contract::SuccessText(past_the_end), TreeAnswer(ProductsTree(past_the_end)));

  // Two variants, then none: the empty round checks that the answer is [] and skips the
  // single-variant comparison below.
  for (const std::vector<contract::ProductVariantResponse>& variants :
       {FullProduct().variants, std::vector<contract::ProductVariantResponse>{}}) {
    SCOPED_TRACE(variants.size());
    // The wrapper type only selects the writer; its answer must be the bare array, without an
    // object around it.
    EXPECT_EQ(contract::SuccessText(contract::ProductVariantsResponse{variants}),
              TreeAnswer(VariantsTree(variants)));
    for (const contract::ProductVariantResponse& variant : variants) {
      EXPECT_EQ(contract::SuccessText(variant), TreeAnswer(VariantTree(variant)));
    }
  }
}

contract::OutletResponse Outlet() {
  return {.id = "5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d",
          .organization_id = "0e7b5c1a-9d3f-4a2b-8c6d-1e2f3a4b5c6d",
          .name = "Warung Sudirman",
          .address = "Jl. Sudirman 1",
          .business_type = "restaurant",
          .currency = "IDR",
          .tax_rate = 0.11,
          .is_active = true,
          .created_at = "2027-01-02T09:15:00Z",
          .updated_at = "2027-01-02T10:00:00Z"};
}

TEST(CatalogueAnswers, OutletsAreWrittenAsTheirTreesWere) {
  contract::OutletResponse bare = Outlet();
  // Holds a valid two-byte letter, quotes to escape, and 0xff, a byte that cannot occur in UTF-8
  // and has to be replaced.
  bare.name = "K\xc3\xb6ln \"Mitte\" \xff";
  bare.address = "";
  bare.business_type = "";
  bare.tax_rate = 0;
  bare.is_active = false;
  // A rate whose double is not the short decimal one would expect, in contrast to the 0.11 of
  // Outlet().
  contract::OutletResponse odd_rate = Outlet();
  odd_rate.tax_rate = 0.1 * 3;  // 0.30000000000000004
  for (const contract::OutletResponse& outlet : {Outlet(), bare, odd_rate}) {
    SCOPED_TRACE(outlet.name);
    EXPECT_EQ(contract::SuccessText(outlet), TreeAnswer(OutletTree(outlet)));
  }
  const contract::ListOutletsResponse page{
      .outlets = {Outlet(), bare}, .total_count = 2, .page = 1, .limit = 10, .total_pages = 1};
  EXPECT_EQ(contract::SuccessText(page), TreeAnswer(OutletsTree(page)));
  // No outlets at all, so total_pages is 0, where the product page past the end still had 1.
  const contract::ListOutletsResponse none{
      .outlets = {}, .total_count = 0, .page = 1, .limit = 10, .total_pages = 0};
  EXPECT_EQ(contract::SuccessText(none), TreeAnswer(OutletsTree(none)));
}

// The sign-up answer embeds the outlet, which names no business type there.
TEST(CatalogueAnswers, TheSignUpAnswerEmbedsTheOutletAsItsTreeDid) {
  contract::CreateOrganizationResponse created;
  // The name is split in two because a hex escape takes in every hex digit after it: written as
  // one text, \x9c would swallow the "be" of "ber".
  created.organization = {.id = "0e7b5c1a-9d3f-4a2b-8c6d-1e2f3a4b5c6d",
                          .name =
                              "Toko \xc3\x9c"
                              "ber",
                          .email = std::nullopt,
                          .phone_number = "+62 21 555",
                          .plan_type = "basic",
                          .created_at = "2027-01-02T09:15:00Z",
                          .updated_at = "2027-01-02T09:15:00Z"};
  // The fields not set here keep their defaults. That does not weaken the comparison, as both
  // texts come from the same record.
  created.admin_user.id = "9d8c7b6a-5f4e-4d3c-8b2a-1f0e9d8c7b6a";
  created.admin_user.name = "Admin";
  created.admin_user.permissions = Json{{"orders", {"read", "write"}}};
  created.default_outlet = Outlet();
  // Cleared before the tree is built, so both sides see the change; the key stays in the answer
  // with an empty text.
  created.default_outlet.business_type.clear();
  // The organization and the user come from their own ToJson, so what is checked against a
  // separate reference is the outlet, the three keys and their order.
  const Json tree{{"organization", created.organization.ToJson()},
                  {"admin_user", created.admin_user.ToJson()},
                  {"default_outlet", OutletTree(created.default_outlet)}};
  EXPECT_EQ(contract::SuccessText(created), TreeAnswer(tree));
}

}  // namespace
