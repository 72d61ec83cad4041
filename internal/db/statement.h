#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/db/database.h"
#include "internal/util/decimal.h"
#include "internal/util/money.h"

namespace db {

// Text forms of statement parameters.
inline Param P(std::string value) { return value; }
inline Param P(std::string_view value) { return std::string(value); }
inline Param P(const char* value) { return std::string(value); }
inline Param P(const util::Uuid& value) { return value.ToString(); }
inline Param P(bool value) { return value ? "true" : "false"; }
inline Param P(std::int64_t value) { return std::to_string(value); }
inline Param P(int value) { return std::to_string(value); }
inline Param P(util::Timestamp value) { return util::FormatRfc3339(value); }
template <typename T>
Param P(const std::optional<T>& value) {
  return value.has_value() ? P(*value) : std::nullopt;
}
inline Param PJson(const Json& value) { return value.dump(); }
// A uuid[] in PostgreSQL's array text form, for "= ANY($n::uuid[])".
inline Param PUuidArray(const std::vector<util::Uuid>& values) {
  std::string text(1, '{');
  for (const util::Uuid& value : values) {
    if (text.size() > 1) text.push_back(',');
    text.append(value.ToString());
  }
  text.push_back('}');
  return text;
}
// A bigint[] in PostgreSQL's array text form, for "unnest($n::bigint[])".
inline Param PInt64Array(const std::vector<std::int64_t>& values) {
  std::string text(1, '{');
  for (const std::int64_t value : values) {
    if (text.size() > 1) text.push_back(',');
    text.append(std::to_string(value));
  }
  text.push_back('}');
  return text;
}
// An array of parameters in PostgreSQL's array text form, for
// "unnest($n::numeric[])" and the like: each element is quoted, nullopt is a
// NULL element.
inline Param PArray(const std::vector<Param>& values) {
  std::string text(1, '{');
  for (const Param& value : values) {
    if (text.size() > 1) text.push_back(',');
    if (!value.has_value()) {
      text.append("NULL");
      continue;
    }
    text.push_back('"');
    for (const char c : *value) {
      if (c == '"' || c == '\\') text.push_back('\\');
      text.push_back(c);
    }
    text.push_back('"');
  }
  text.push_back('}');
  return text;
}
inline Param PFixed(std::int64_t units, int scale) { return util::FormatFixed(units, scale); }
inline Param PMoney(util::Money amount) { return amount.ToString(); }
inline Param PRate(util::Rate rate) { return rate.ToString(); }
inline Param Null() { return std::nullopt; }

// The not-found error of the repositories that run hand-written SQL (units,
// ingredients): the text the SQL layer gives when a statement matches no row.
inline constexpr std::string_view kNoRows = "sql: no rows in result set";
inline util::Error NoRowsError() {
  return util::Error(std::string(kNoRows), util::ErrorKind::kNotFound);
}

// Runs a single-row read: the result holds at least one row, or the error is
// not_found ("record not found" unless told).
inline util::Result<Rows> QueryFirst(Executor& executor, std::string_view sql, const Params& params,
                                     util::Error (*not_found)() = util::NotFoundError) {
  util::Result<Rows> rows = executor.Exec(sql, params);
  if (rows.ok() && rows->empty()) return not_found();
  return rows;
}

// Maps the first row of a single-row read's result into a record: the
// record, the read's error, or not_found when nothing matched.
template <typename Mapper>
auto FirstRowOf(const util::Result<Rows>& rows, Mapper map,
                util::Error (*not_found)() = util::NotFoundError)
    -> util::Result<decltype(map(std::declval<const Row&>()))> {
  if (!rows.ok()) return rows.error();
  if (rows->empty()) return not_found();
  return map((*rows)[0]);
}

// Runs a single-row read and maps its first row into a record (FirstRowOf).
template <typename Mapper>
auto QueryOne(Executor& executor, std::string_view sql, const Params& params, Mapper map,
              util::Error (*not_found)() = util::NotFoundError)
    -> util::Result<decltype(map(std::declval<const Row&>()))> {
  return FirstRowOf(executor.Exec(sql, params), map, not_found);
}

// Runs a statement whose rows are not needed.
inline util::Status ExecOnly(Executor& executor, std::string_view sql, const Params& params) {
  util::Result<Rows> done = executor.Exec(sql, params);
  if (!done.ok()) return done.error();
  return util::Ok();
}

// Runs an UPDATE (or DELETE) of one row by id: not_found ("record not found"
// unless told) when it changed no row, so a save never brings back a row
// deleted meanwhile.
inline util::Status UpdateOne(Executor& executor, std::string_view sql, const Params& params,
                              util::Error (*not_found)() = util::NotFoundError) {
  util::Result<Rows> done = executor.Exec(sql, params);
  if (!done.ok()) return done.error();
  if (done->affected() == 0) return not_found();
  return util::Ok();
}

// Runs a count statement whose first column is the count.
util::Result<std::int64_t> QueryCount(Executor& executor, std::string_view sql,
                                      const Params& params);

// Maps every row of a result.
template <typename Mapper>
auto MapRows(const Rows& rows, Mapper map) -> std::vector<decltype(map(rows[0]))> {
  std::vector<decltype(map(rows[0]))> out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) out.push_back(map(rows[i]));
  return out;
}

// The WHERE clause of a list or count, built by a repository from its typed
// filter record. Bind gives a value its placeholder ("$3"), which a condition
// may use any number of times; no character of the SQL text is rewritten, so
// jsonb's "?" operators stay usable.
//
//   db::Conditions where;
//   where.Equals("organization_id", db::P(filter.organization_id));
//   const std::string pattern = where.Bind(db::P("%" + *filter.search + "%"));
//   where.And("(name ILIKE " + pattern + " OR description ILIKE " + pattern + ")");
class Conditions {
 public:
  std::string Bind(Param value);
  // Adds a condition written by server code; conditions are joined with AND.
  Conditions& And(std::string condition);
  // "column = $n", or "column IS NULL" for a NULL value.
  Conditions& Equals(std::string_view column, Param value);
  // "(a ILIKE $n OR b ILIKE $n ...)" with the one pattern "%text%": some
  // column holds the text, in any letter case; the text's own % and _ keep
  // their pattern meaning.
  Conditions& ContainsInAny(std::initializer_list<std::string_view> columns,
                            const std::string& text);

  // " WHERE ..." or the empty text.
  std::string Where() const;
  const Params& params() const { return params_; }

 private:
  std::string clause_;
  Params params_;
};

// The list shape: count the matching rows, then select one page with LIMIT
// and OFFSET (no ordering unless order_by is given).
struct ListedRows {
  Rows rows;
  std::int64_t total = 0;
};
util::Result<ListedRows> ListRows(Executor& executor, std::string_view table,
                                  std::string_view columns, const Conditions& where, int limit,
                                  std::int64_t offset, std::string_view order_by = {});
util::Result<std::int64_t> CountRows(Executor& executor, std::string_view table,
                                     const Conditions& where);

// An INSERT whose column list is fixed by server code. A column given with
// SetOrDefault takes the column's declared default when the value is the
// zero value of its type.
class InsertStatement {
 public:
  explicit InsertStatement(std::string table) : table_(std::move(table)) {}

  InsertStatement& Set(std::string column, Param value);
  InsertStatement& SetOrDefault(std::string column, Param value, bool is_zero);

  std::string Sql(std::string_view returning = {}) const;
  const Params& params() const { return params_; }

 private:
  std::string table_;
  std::string columns_;
  std::string values_;
  Params params_;
};

}  // namespace db
