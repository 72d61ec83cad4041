#pragma once

#include <string_view>
#include <utility>

#include "internal/db/database.h"

namespace testsupport {

// Runs every statement on inner and counts them, and the round trips they
// take on the pool (reads sent together take one): relations that must
// load in a fixed number of statements and round trips.
class CountingExecutor final : public db::Executor {
 public:
  explicit CountingExecutor(db::Executor& inner) : inner_(inner) {}
  util::Result<db::Rows> Exec(std::string_view sql, const db::Params& params) override {
    ++statements_;
    ++round_trips_;
    return inner_.Exec(sql, params);
  }
  util::Result<std::vector<db::Rows>> ExecAll(std::span<const db::Read> reads) override {
    statements_ += static_cast<int>(reads.size());
    ++round_trips_;
    return inner_.ExecAll(reads);
  }
  int statements() const { return statements_; }
  int round_trips() const { return round_trips_; }

 private:
  db::Executor& inner_;
  int statements_ = 0;
  int round_trips_ = 0;
};

}  // namespace testsupport
