#pragma once

#include <string_view>

#include "internal/db/database.h"

namespace repository {

// A read's text and parameters, apart from the mapping of its rows, so that
// another repository can send it beside an independent read of its own in one
// round trip (db::Executor::ExecAll) without a copy of the SQL.
struct Query {
  std::string_view sql;
  db::Params params;

  // As ExecAll takes it; the query must outlive the read.
  db::Read read() const { return {sql, &params}; }
};

}  // namespace repository
