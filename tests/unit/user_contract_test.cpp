// Decoding of the user request bodies: typed fields, no field rules.
#include "internal/contract/user_contract.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lower-case canonical form, because the tests compare it exactly with what ToString() returns.
const char* const kOutlet = "6f1c2d3e-4a5b-4c6d-8e7f-901234567890";

TEST(UserRequestDecode, RefusesWhatATypedDecoderRefuses) {
  // The first five bodies are not one complete JSON object; the others parse but hold a value of
  // the wrong type. An empty string is refused as an id, unlike null, which a later test shows is
  // accepted.
  const std::string bodies[] = {
      "",
      "{",
      "[]",
      "\"text\"",
      "{\"email\": \"a@b.co\"} trailing",
      "{\"email\": 5}",
      "{\"organization_id\": \"not-a-uuid\"}",
      "{\"organization_id\": \"\"}",
      "{\"outlet_id\": 1}",
      "{\"permissions\": []}",
      "{\"permissions\": \"admin\"}",
  };
  for (const std::string& body : bodies) {
    EXPECT_FALSE(contract::CreateUserRequest::FromJson(body).ok()) << body;
  }
  // A quoted "true" is not taken as a boolean, nor a bare number as a password: nothing is
  // converted between JSON types.
  EXPECT_FALSE(contract::UpdateUserRequest::FromJson("{\"is_active\": \"true\"}").ok());
  EXPECT_FALSE(contract::UpdateUserRequest::FromJson("{\"outlet_id\": \"x\"}").ok());
  EXPECT_FALSE(contract::ChangePasswordRequest::FromJson("{\"new_password\": 12345678}").ok());
}

TEST(UserRequestDecode, CreateTakesTypedFieldsAndIgnoresUnknownKeys) {
  // "Email" comes after "email" on purpose: a decoder that ignored the case of keys would
  // overwrite the address with the later value.
  const auto request = contract::CreateUserRequest::FromJson(
      std::string("{\"organization_id\": \"") + kOutlet + "\", \"outlet_id\": \"" + kOutlet +
      "\", \"name\": \"Ana\", \"email\": \"ana@example.com\", \"password\": \"secret\", "
      "\"role\": \"cashier\", \"permissions\": {\"refunds\": true}, \"extra\": [1, 2], "
      "\"Email\": \"other@example.com\"}");
  ASSERT_TRUE(request.ok()) << request.error().message;
  EXPECT_EQ(request->organization_id.ToString(), kOutlet);
  ASSERT_TRUE(request->outlet_id.has_value());
  EXPECT_EQ(request->outlet_id->ToString(), kOutlet);
  EXPECT_EQ(request->name, "Ana");
  EXPECT_EQ(request->email, "ana@example.com");
  EXPECT_EQ(request->password, "secret");
  EXPECT_EQ(request->role, "cashier");
  // The extra parentheses are needed because the preprocessor would otherwise split the macro
  // arguments at the comma inside the braces.
  EXPECT_EQ(request->permissions, (contract::Json{{"refunds", true}}));
}

TEST(UserRequestDecode, NullLeavesCreateFieldsUnset) {
  const auto request = contract::CreateUserRequest::FromJson(
      "{\"organization_id\": null, \"outlet_id\": null, \"email\": null, \"permissions\": null}");
  ASSERT_TRUE(request.ok()) << request.error().message;
  // This field is a plain id, not an optional, so null shows up as the nil id.
  EXPECT_TRUE(request->organization_id.IsNil());
  EXPECT_FALSE(request->outlet_id.has_value());
  EXPECT_EQ(request->email, "");
  EXPECT_FALSE(request->permissions.has_value());
}

TEST(UserRequestDecode, UpdateTellsAbsentFromNullOutlet) {
  const auto absent = contract::UpdateUserRequest::FromJson("{\"name\": null}");
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->name.has_value());
  EXPECT_FALSE(absent->outlet_id.has_value());

  const auto cleared = contract::UpdateUserRequest::FromJson("{\"outlet_id\": null}");
  ASSERT_TRUE(cleared.ok());
  // The outer optional says whether the key was present and the inner one whether it held an id,
  // so null gives a set outer and an empty inner.
  ASSERT_TRUE(cleared->outlet_id.has_value());
  EXPECT_FALSE(cleared->outlet_id->has_value());

  const auto set = contract::UpdateUserRequest::FromJson(
      std::string("{\"outlet_id\": \"") + kOutlet +
      "\", \"is_active\": false, \"email\": \"\", \"permissions\": {}}");
  ASSERT_TRUE(set.ok());
  ASSERT_TRUE(set->outlet_id.has_value() && set->outlet_id->has_value());
  EXPECT_EQ((*set->outlet_id)->ToString(), kOutlet);
  // An unset optional is unequal to false, so this also proves that the field was present; the
  // same goes for the empty email below.
  EXPECT_EQ(set->is_active, false);
  EXPECT_EQ(set->email, "");
  EXPECT_EQ(set->permissions, contract::Json::object());
}

}  // namespace
