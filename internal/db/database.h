#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configs.h"
#include "internal/util/result.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

struct pg_result;

namespace db {

using Json = nlohmann::ordered_json;

// A statement parameter in PostgreSQL's text form; nullopt is SQL NULL.
using Param = std::optional<std::string>;
using Params = std::vector<Param>;

// One row of a result. Columns are addressed by name; asking for a column the
// statement did not select is a programming error and throws.
class Row {
 public:
  Row(const pg_result* result, int index) : result_(result), index_(index) {}

  bool IsNull(std::string_view column) const;
  std::string Text(std::string_view column) const;  // NULL reads as ""
  std::optional<std::string> OptText(std::string_view column) const;
  bool Bool(std::string_view column) const;         // NULL reads as false
  std::int64_t Int(std::string_view column) const;  // NULL reads as 0
  util::Uuid Uuid(std::string_view column) const;   // NULL reads as the all-zero UUID
  std::optional<util::Uuid> OptUuid(std::string_view column) const;
  util::Timestamp Time(std::string_view column) const;
  std::optional<util::Timestamp> OptTime(std::string_view column) const;
  // A numeric column as an integer of 10^-scale units (see util/decimal.h); NULL reads as 0.
  std::int64_t Fixed(std::string_view column, int scale) const;
  Json JsonObject(std::string_view column) const;  // NULL reads as {}
  Json JsonArray(std::string_view column) const;   // NULL reads as []

 private:
  int Column(std::string_view column) const;
  const char* Raw(std::string_view column) const;  // nullptr for NULL

  const pg_result* result_;
  int index_;
};

class Rows {
 public:
  Rows() = default;
  explicit Rows(std::shared_ptr<pg_result> result);

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  Row operator[](std::size_t index) const { return Row(result_.get(), static_cast<int>(index)); }
  // Rows changed by an INSERT, UPDATE or DELETE.
  std::int64_t affected() const;

 private:
  std::shared_ptr<pg_result> result_;
};

// Runs one statement with bound parameters ($1, $2, ...). Values never become SQL text.
class Executor {
 public:
  virtual ~Executor() = default;
  virtual util::Result<Rows> Exec(std::string_view sql, const Params& params = {}) = 0;
};

class Database : public Executor {
 public:
  // Runs body inside one transaction on one connection: commits when body
  // succeeds, rolls back when it fails or throws.
  virtual util::Status InTransaction(const std::function<util::Status(Executor&)>& body) = 0;
};

struct PoolOptions {
  int max_open = 20;
  int max_idle = 20;
  std::chrono::seconds max_lifetime{0};  // 0 keeps connections for ever
  std::chrono::seconds acquire_timeout{30};
};

class PostgresDatabase;

// Opens the pool on the configured database and pings it once.
util::Result<std::shared_ptr<PostgresDatabase>> NewPostgres(const config::Database& settings);

// A bounded pool of libpq connections shared by all requests.
class PostgresDatabase final : public Database {
 public:
  PostgresDatabase(std::string conninfo, PoolOptions options);
  ~PostgresDatabase() override;

  util::Result<Rows> Exec(std::string_view sql, const Params& params = {}) override;
  util::Status InTransaction(const std::function<util::Status(Executor&)>& body) override;
  util::Status Ping();

  struct Pool;
  class Lease;

 private:
  std::unique_ptr<Pool> pool_;
};

// Filter map of the list operations: column name → value, each becoming
// "name = $n", joined with AND. Names are chosen by server code only.
using Filters = std::map<std::string, Param, std::less<>>;

// The filter names a list accepts. A name in columns becomes "name = $n". A
// name in conditions becomes its SQL condition, written by server code, in
// which every "?" stands for the filter's one bound value, for example
// {"search", "(name ILIKE ? OR description ILIKE ?)"}.
struct FilterRules {
  FilterRules(std::vector<std::string_view> columns_in)  // NOLINT: a plain column list converts
      : columns(std::move(columns_in)) {}
  FilterRules(std::vector<std::string_view> columns_in,
              std::vector<std::pair<std::string_view, std::string_view>> conditions_in)
      : columns(std::move(columns_in)), conditions(std::move(conditions_in)) {}

  std::vector<std::string_view> columns;
  std::vector<std::pair<std::string_view, std::string_view>> conditions;
};

// Appends the WHERE clause of filters to params. A name the rules do not accept is refused.
util::Result<std::string> WhereClause(const Filters& filters, const FilterRules& rules,
                                      Params& params);

}  // namespace db
