#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "internal/db/database.h"
#include "internal/util/clock.h"

namespace testsupport {

// The database of processor tests whose repositories are mocks: it runs a
// transaction body on itself and fails any statement that reaches it, since
// with mocked repositories none should.
class NoStatementsDatabase final : public db::Database {
 public:
  util::Result<db::Rows> Exec(std::string_view sql, const db::Params& /*params*/) override {
    ADD_FAILURE_AT(__FILE__, __LINE__) << "unexpected statement: " << sql;
    return util::Error("no database in this test");
  }
  util::Result<std::unique_ptr<db::BoundTransaction>> BindTransaction() override {
    ADD_FAILURE_AT(__FILE__, __LINE__) << "unexpected bound transaction";
    return util::Error("no database in this test");
  }
  db::Executor& OnItsOwn() override { return *this; }

 protected:
  util::Status RunTransaction(const std::function<util::Status(db::Executor&)>& body) override {
    return body(*this);
  }
};

// A clock that stays where the test sets it.
class FixedClock final : public util::Clock {
 public:
  explicit FixedClock(util::Timestamp now) : now_(now) {}
  util::Timestamp Now() const override { return now_; }
  void Set(util::Timestamp now) { now_ = now; }

 private:
  util::Timestamp now_;
};

}  // namespace testsupport
