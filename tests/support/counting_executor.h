#pragma once

#include <string_view>
#include <utility>

#include "internal/db/database.h"

namespace testsupport {

// Runs every statement on inner and counts them, and the round trips they
// take on the pool (two reads sent together take one): relations that must
// load in a fixed number of statements and round trips.
class CountingExecutor final : public db::Executor {
 public:
  explicit CountingExecutor(db::Executor& inner) : inner_(inner) {}
  util::Result<db::Rows> Exec(std::string_view sql, const db::Params& params) override {
    ++statements_;
    ++round_trips_;
    return inner_.Exec(sql, params);
  }
  util::Result<std::pair<db::Rows, db::Rows>> ExecBoth(std::string_view first_sql,
                                                       const db::Params& first_params,
                                                       std::string_view second_sql,
                                                       const db::Params& second_params) override {
    statements_ += 2;
    ++round_trips_;
    return inner_.ExecBoth(first_sql, first_params, second_sql, second_params);
  }
  int statements() const { return statements_; }
  int round_trips() const { return round_trips_; }

 private:
  db::Executor& inner_;
  int statements_ = 0;
  int round_trips_ = 0;
};

}  // namespace testsupport
