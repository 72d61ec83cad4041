// The request checks of the user endpoints: every message and code, first failure wins.
#include "internal/validator/user_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/long_texts.h"

namespace {

using validator::Check;
using validator::UserValidatorImpl;
using CheckCall = std::function<Check(const UserValidatorImpl&)>;

// Runs the user request checks over one table and compares the message and code of the first
// failure. The builders below each make a request, let the case change it, and wrap the matching
// validator call in a function, so create, update, list, password and id checks fit in the same
// table. The loop at the end calls each function with a single validator. This id serves wherever
// a case needs one that is not zero.
const util::Uuid kSomeID = *util::Uuid::Parse("6f1c2d3e-4a5b-4c6d-8e7f-901234567890");

// A request that passes every check. Create cases start from it, so a failure comes from what the
// case changed; a new required field must be filled in here, or the passing create rows will fail.
contract::CreateUserRequest ValidCreate() {
  contract::CreateUserRequest request;
  request.organization_id = kSomeID;
  request.email = "ana@example.com";
  request.password = "secret";
  request.role = "cashier";
  return request;
}

// The change is applied at once, while the validation waits until the test loop calls the result.
// The request is captured by value because the local one is gone by then.
CheckCall Create(const std::function<void(contract::CreateUserRequest&)>& change) {
  contract::CreateUserRequest request = ValidCreate();
  change(request);
  return [request](const UserValidatorImpl& v) { return v.ValidateCreateUser(request); };
}

// Starts from an empty request, unlike Create: with nothing set it must fail for having no field
// to update. Setting outlet_id to an inner nullopt counts as a field, since the outer optional
// then holds a value, and this is how an outlet is cleared.
CheckCall Update(const std::function<void(contract::UpdateUserRequest&)>& change) {
  contract::UpdateUserRequest request;
  change(request);
  return [request](const UserValidatorImpl& v) { return v.ValidateUpdateUser(request); };
}

// Starts from the request's own defaults for page and limit, which the "list defaults" row expects
// to pass.
CheckCall List(const std::function<void(contract::ListUsersRequest&)>& change) {
  contract::ListUsersRequest request;
  change(request);
  return [request](const UserValidatorImpl& v) { return v.ValidateListUsers(request); };
}

// Both arguments are strings, so a swap would compile: the current password comes first, then the
// new one. They are moved into a request that the returned function owns.
CheckCall Password(std::string current, std::string next) {
  return [request = contract::ChangePasswordRequest{std::move(current), std::move(next)}](
             const UserValidatorImpl& v) { return v.ValidateChangePassword(request); };
}

CheckCall UserID(util::Uuid id) {
  return [id](const UserValidatorImpl& v) { return v.ValidateUserID(id); };
}

// One row of the table. The name is printed on failure, since the rows have no trace of their own.
// An empty message marks a request that must pass, and its code is then not looked at.
struct Case {
  std::string name;
  CheckCall check;
  std::string message;  // empty: the request passes
  std::string code;
};

// Limits are tested on both sides: 5 and 6 bytes for a password on create, 7 and 8 for a new
// password, 255 and 256 characters for name and email, 100 and 101 for the list limit. The code
// depends on the operation as well as on the fault: a blank email is "303" on create but "310" on
// update.
TEST(UserValidator, EveryCheck) {
  const Case cases[] = {
      // create
      {"create valid", Create([](auto&) {}), "", ""},
      {"create six-byte password", Create([](auto& r) { r.password = std::string("abcdef"); }), "",
       ""},
      {"create every role", Create([](auto& r) { r.role = std::string("waiter"); }), "", ""},
      {"create no organization", Create([](auto& r) { r.organization_id = {}; }),
       "organization_id is required", "303"},
      {"create organization first", Create([](auto& r) {
         // Two faults in one request: the missing organization is reported and the empty email is
         // not, which fixes the order of the checks.
         r.organization_id = {};
         r.email = std::string("");
       }),
       "organization_id is required", "303"},
      {"create blank email", Create([](auto& r) { r.email = std::string(" \t"); }),
       "email is required", "303"},
      {"create bad email", Create([](auto& r) { r.email = std::string("ana@example.c"); }),
       "email format is invalid", "310"},
      {"create blank password", Create([](auto& r) { r.password = std::string("   "); }),
       "password is required", "303"},
      {"create short password", Create([](auto& r) { r.password = std::string("abcde"); }),
       "password must be at least 6 characters", "310"},
      {"create blank role", Create([](auto& r) { r.role = std::string(" "); }), "role is required",
       "303"},
      {"create unknown role", Create([](auto& r) { r.role = std::string("Admin"); }),
       "invalid user role", "310"},
      {"create superadmin", Create([](auto& r) { r.role = std::string("superadmin"); }),
       "invalid user role", "310"},
      // the columns and the permissions bound, after every other rule
      {"create name 255", Create([](auto& r) { r.name = std::string(255, 'n'); }), "", ""},
      {"create name 256", Create([](auto& r) { r.name = std::string(256, 'n'); }),
       "name cannot exceed 255 characters", "310"},
      {"create email 255", Create([](auto& r) { r.email = testsupport::EmailOfLength(255); }), "",
       ""},
      {"create email 256", Create([](auto& r) { r.email = testsupport::EmailOfLength(256); }),
       "email cannot exceed 255 characters", "310"},
      {"create permissions too large",
       Create([](auto& r) { r.permissions = testsupport::OversizedObject(); }),
       "permissions must be at most 16384 bytes of JSON", "310"},
      {"create role before name", Create([](auto& r) {
         // The name is too long and the role unknown. The role must be reported, because the
         // length checks run after the other rules; moving them earlier would change the answer
         // here.
         r.name = std::string(256, 'n');
         r.role = std::string("owner");
       }),
       "invalid user role", "310"},
      // update
      {"update nothing", Update([](auto&) {}), "at least one field must be provided for update",
       "303"},
      {"update name only", Update([](auto& r) { r.name = std::string(""); }), "", ""},
      {"update outlet cleared", Update([](auto& r) { r.outlet_id.emplace(std::nullopt); }), "", ""},
      {"update is_active only", Update([](auto& r) { r.is_active = false; }), "", ""},
      {"update permissions only", Update([](auto& r) { r.permissions = contract::Json::object(); }),
       "", ""},
      {"update blank email", Update([](auto& r) { r.email = std::string(" "); }),
       "email cannot be empty", "310"},
      {"update bad email", Update([](auto& r) { r.email = std::string("ana"); }),
       "email format is invalid", "310"},
      {"update email before role", Update([](auto& r) {
         // Email and role are both empty; the email message shows that email is checked first on
         // update too.
         r.email = std::string("");
         r.role = std::string("");
       }),
       "email cannot be empty", "310"},
      {"update blank role", Update([](auto& r) { r.role = std::string(""); }),
       "role cannot be empty", "310"},
      {"update unknown role", Update([](auto& r) { r.role = std::string("owner"); }),
       "invalid user role", "310"},
      {"update valid role", Update([](auto& r) { r.role = std::string("manager"); }), "", ""},
      {"update name 256", Update([](auto& r) { r.name = std::string(256, 'n'); }),
       "name cannot exceed 255 characters", "310"},
      {"update email 256", Update([](auto& r) { r.email = testsupport::EmailOfLength(256); }),
       "email cannot exceed 255 characters", "310"},
      {"update permissions too large",
       Update([](auto& r) { r.permissions = testsupport::OversizedObject(); }),
       "permissions must be at most 16384 bytes of JSON", "310"},
      // list
      {"list defaults", List([](auto&) {}), "", ""},
      {"list limit 100", List([](auto& r) { r.limit = 100; }), "", ""},
      {"list page 0", List([](auto& r) { r.page = 0; }), "page must be greater than 0", "310"},
      {"list limit 0", List([](auto& r) { r.limit = 0; }), "limit must be greater than 0", "310"},
      {"list limit 101", List([](auto& r) { r.limit = 101; }), "limit cannot exceed 100", "310"},
      {"list role filter", List([](auto& r) { r.role = std::string("kitchen"); }),
       "invalid user role filter", "310"},
      {"list known role filter", List([](auto& r) { r.role = std::string("admin"); }), "", ""},
      // change password
      {"password valid", Password("old-secret", "new-secret"), "", ""},
      {"password blank current", Password(" ", "new-secret"), "current_password is required",
       "303"},
      {"password blank new", Password("old-secret", ""), "new_password is required", "303"},
      {"password seven bytes", Password("old-secret", "1234567"),
       "new_password must be at least 8 characters", "310"},
      {"password eight bytes", Password("old-secret", "12345678"), "", ""},
      {"password unchanged", Password("same-secret", "same-secret"),
       "new password must be different from current password", "310"},
      // path id
      {"user id zero", UserID({}), "user_id is required", "303"},
      {"user id given", UserID(kSomeID), "", ""},
  };
  // One validator serves all rows; the check functions take it by const reference.
  const UserValidatorImpl validator;
  for (const Case& c : cases) {
    const Check outcome = c.check(validator);
    if (c.message.empty()) {
      // The streamed text is evaluated only when the expectation fails, so the error is read only
      // when there is one.
      EXPECT_TRUE(outcome.ok()) << c.name << ": " << outcome->message;
      // A passing outcome has no message or code to compare, so the checks below are skipped.
      continue;
    }
    // An ASSERT, as the next lines read the error through the outcome. If a request passes that
    // should fail, the test ends here and later rows are not run.
    ASSERT_FALSE(outcome.ok()) << c.name;
    EXPECT_EQ(outcome->message, c.message) << c.name;
    EXPECT_EQ(outcome->code, c.code) << c.name;
  }
}

}  // namespace
