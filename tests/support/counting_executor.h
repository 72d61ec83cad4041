#pragma once

#include <string_view>

#include "internal/db/database.h"

namespace testsupport {

// Runs every statement on inner and counts them: relations that must load in
// a fixed number of statements.
class CountingExecutor final : public db::Executor {
 public:
  explicit CountingExecutor(db::Executor& inner) : inner_(inner) {}
  util::Result<db::Rows> Exec(std::string_view sql, const db::Params& params) override {
    ++statements_;
    return inner_.Exec(sql, params);
  }
  int statements() const { return statements_; }

 private:
  db::Executor& inner_;
  int statements_ = 0;
};

}  // namespace testsupport
