/*
 * Lets a test decide what the user repository answers, so that code built on the interface runs
 * without user rows in a database. Expectations are set on the mock first, then the code under
 * test calls it through the base class, and gmock checks arguments and call counts when the mock
 * is destroyed. Most results are values the test builds itself, either an entity or an error.
 */
#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <string>

#include "internal/repository/user_repository.h"

namespace testsupport {

class MockUserRepository : public repository::UserRepository {
 public:
  MOCK_METHOD(util::Status, Create,
              (db::Executor&, const util::OrganizationScope&, entities::User&), (override));
  // Has no scope argument, so the user is argument 1; in Create it is argument 2.
  MOCK_METHOD(util::Status, CreateWithoutOrganization, (db::Executor&, entities::User&),
              (override));
  MOCK_METHOD(util::Result<entities::User>, GetByID,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  MOCK_METHOD(util::Result<entities::User>, GetByIDForUpdate,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  MOCK_METHOD(util::Result<entities::User>, GetByIDInAnyOrganization,
              (db::Executor&, const util::Uuid&), (override));
  MOCK_METHOD(util::Result<entities::TokenHolder>, GetTokenHolder,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  // Takes a db::Database where the other methods take an executor. The returned pointer is
  // move-only: a Return action can hand it over once, so repeated calls need a lambda that builds
  // a new one. Without an action the result is a null pointer.
  MOCK_METHOD(std::unique_ptr<db::DeferredCheck>, DeferTokenHolder,
              (db::Database&, const util::OrganizationScope&, const util::Uuid&,
               repository::TokenHolderJudge),
              (override));
  MOCK_METHOD(util::Result<entities::User>, GetByEmail, (db::Executor&, const std::string&),
              (override));
  MOCK_METHOD(util::Status, Update,
              (db::Executor&, const util::OrganizationScope&, entities::User&), (override));
  MOCK_METHOD(util::Status, Delete,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  MOCK_METHOD(util::Status, UpdatePassword,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&,
               const std::string&),
              (override));
  MOCK_METHOD(util::Status, UpdateActiveStatus,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&, bool), (override));
  MOCK_METHOD(util::Result<repository::Page<entities::User>>, List,
              (db::Executor&, const util::OrganizationScope&, const repository::UserFilter&, int,
               std::int64_t),
              (override));
};

}  // namespace testsupport
