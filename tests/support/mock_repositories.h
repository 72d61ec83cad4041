/*
 * Lets a test script what the outlet and outlet-setting repositories answer, without running any
 * SQL. A test sets expectations on a mock and passes it where the repository interface is wanted;
 * gmock matches each call on its arguments and runs the action set for it. A method with no
 * expectation at all answers with a gmock warning and a default value, or fails if its return type
 * has none. The override in each declaration stops the build when an interface signature changes.
 */
#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "internal/repository/outlet_repository.h"
#include "internal/repository/outlet_setting_repository.h"

namespace testsupport {

// Every method here takes the executor as argument 0 and the organization scope as argument 1, so
// a matcher on argument 1 can pin the organization a call is made for.
class MockOutletSettingRepository : public repository::OutletSettingRepository {
 public:
  // The entity comes by non-const reference, here as in Update and Upsert, so an action can change
  // the caller's object, for example with SetArgReferee<2>.
  MOCK_METHOD(util::Status, Create,
              (db::Executor&, const util::OrganizationScope&, entities::OutletSetting&),
              (override));
  MOCK_METHOD(util::Result<entities::OutletSetting>, GetByID,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  MOCK_METHOD(util::Result<entities::OutletSetting>, GetByOutletIDAndKey,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&,
               const std::string&),
              (override));
  MOCK_METHOD(util::Result<std::vector<entities::OutletSetting>>, GetByOutletID,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  MOCK_METHOD(util::Status, Update,
              (db::Executor&, const util::OrganizationScope&, entities::OutletSetting&),
              (override));
  MOCK_METHOD(util::Status, Upsert,
              (db::Executor&, const util::OrganizationScope&, entities::OutletSetting&),
              (override));
  MOCK_METHOD(util::Status, Delete,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  MOCK_METHOD(util::Status, DeleteByOutletIDAndKey,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&,
               const std::string&),
              (override));
  MOCK_METHOD(util::Result<std::vector<entities::OutletSetting>>, GetPrinterSettingsByOutletID,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
};

class MockOutletRepository : public repository::OutletRepository {
 public:
  MOCK_METHOD(util::Status, Create,
              (db::Executor&, const util::OrganizationScope&, entities::Outlet&), (override));
  MOCK_METHOD(util::Result<entities::Outlet>, GetByID,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  // Mocked apart from GetByID: a call to one never meets an expectation on the other, so a test
  // can tell which of the two reads ran.
  MOCK_METHOD(util::Result<entities::Outlet>, GetByIDForUpdate,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  // Takes no scope, so the id is argument 1, not 2 as in GetByID.
  MOCK_METHOD(util::Result<bool>, ExistsInAnyOrganization, (db::Executor&, const util::Uuid&),
              (override));
  MOCK_METHOD(util::Result<repository::OutletWithOrders>, GetWithOrders,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  MOCK_METHOD(util::Result<std::vector<entities::Outlet>>, GetByOrganizationID,
              (db::Executor&, const util::OrganizationScope&), (override));
  MOCK_METHOD(util::Status, Update,
              (db::Executor&, const util::OrganizationScope&, entities::Outlet&), (override));
  MOCK_METHOD(util::Status, Delete,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&), (override));
  MOCK_METHOD(util::Status, UpdateActiveStatus,
              (db::Executor&, const util::OrganizationScope&, const util::Uuid&, bool), (override));
  // Arguments 3 and 4 are an int and a std::int64_t; giving them different values in a matcher
  // reveals swapped ones.
  MOCK_METHOD(util::Result<repository::Page<entities::Outlet>>, List,
              (db::Executor&, const util::OrganizationScope&, const repository::OutletFilter&, int,
               std::int64_t),
              (override));
  MOCK_METHOD(util::Result<std::int64_t>, Count,
              (db::Executor&, const util::OrganizationScope&, const repository::OutletFilter&),
              (override));
};

}  // namespace testsupport
