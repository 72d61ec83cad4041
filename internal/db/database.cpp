#include "internal/db/database.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "internal/db/statement.h"
#include "internal/util/decimal.h"

namespace db {
namespace {

std::string TrimmedMessage(const char* text) {
  std::string message = text == nullptr ? "" : text;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

// The failures callers tell apart, by SQLSTATE.
util::ErrorKind KindOf(const char* sqlstate) {
  if (sqlstate == nullptr) return util::ErrorKind::kInternal;
  const std::string_view code(sqlstate);
  if (code == "23505") return util::ErrorKind::kUniqueViolation;
  if (code == "23503") return util::ErrorKind::kForeignKeyViolation;
  if (code == "40P01") return util::ErrorKind::kDeadlock;
  if (code == "40001") return util::ErrorKind::kSerializationFailure;
  return util::ErrorKind::kInternal;
}

// Error texts in the form "ERROR: <message> (SQLSTATE <code>)".
util::Error StatementError(PGconn* conn, const PGresult* result) {
  if (result == nullptr) return util::Error(TrimmedMessage(PQerrorMessage(conn)));
  const char* severity = PQresultErrorField(result, PG_DIAG_SEVERITY);
  const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  const char* sqlstate = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  if (primary == nullptr) return util::Error(TrimmedMessage(PQresultErrorMessage(result)));
  std::string message = std::string(severity ? severity : "ERROR") + ": " + primary;
  if (sqlstate != nullptr) message += std::string(" (SQLSTATE ") + sqlstate + ")";
  util::Error error(message, KindOf(sqlstate));
  if (sqlstate != nullptr) error.sqlstate = sqlstate;
  return error;
}

util::Result<Rows> Run(PGconn* conn, std::string_view sql, const Params& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const Param& param : params) {
    // Parameters travel as C strings and PostgreSQL text cannot hold NUL:
    // refuse such a value rather than store it cut short.
    if (param && param->find('\0') != std::string::npos) {
      return util::Error("invalid text value: contains a NUL character");
    }
    values.push_back(param ? param->c_str() : nullptr);
  }
  const std::string statement(sql);
  PGresult* raw = PQexecParams(conn, statement.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
  std::shared_ptr<PGresult> result(raw, PQclear);
  const ExecStatusType status = raw == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(raw);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return StatementError(conn, raw);
  return Rows(std::move(result));
}

// An idle connection has nothing to read; input or a hang-up means the server
// has closed it meanwhile (a restart, an administrator's kill), and using it
// would fail the next statement.
bool StillOpen(PGconn* conn) {
  if (PQstatus(conn) != CONNECTION_OK) return false;
  pollfd socket{PQsocket(conn), POLLIN | POLLRDHUP, 0};
  return poll(&socket, 1, 0) == 0;
}

class ConnectionExecutor final : public Executor {
 public:
  explicit ConnectionExecutor(PGconn* conn) : conn_(conn) {}
  util::Result<Rows> Exec(std::string_view sql, const Params& params) override {
    return Run(conn_, sql, params);
  }

 private:
  PGconn* conn_;
};

}  // namespace

// ---- rows -------------------------------------------------------------------

Rows::Rows(std::shared_ptr<pg_result> result) : result_(std::move(result)) {}

std::size_t Rows::size() const {
  return result_ ? static_cast<std::size_t>(PQntuples(result_.get())) : 0;
}

std::int64_t Rows::affected() const {
  if (!result_) return 0;
  const char* text = PQcmdTuples(result_.get());
  return text == nullptr || *text == '\0' ? 0 : std::stoll(text);
}

int Row::Column(std::string_view column) const {
  // Exact names: PQfnumber would fold unquoted names to lower case.
  const int count = PQnfields(result_);
  for (int i = 0; i < count; ++i) {
    if (column == PQfname(result_, i)) return i;
  }
  throw std::logic_error("column not in result: " + std::string(column));
}

const char* Row::Raw(std::string_view column) const {
  const int col = Column(column);
  if (PQgetisnull(result_, index_, col)) return nullptr;
  return PQgetvalue(result_, index_, col);
}

bool Row::IsNull(std::string_view column) const { return Raw(column) == nullptr; }

std::string Row::Text(std::string_view column) const {
  const char* raw = Raw(column);
  return raw == nullptr ? std::string() : std::string(raw);
}

std::optional<std::string> Row::OptText(std::string_view column) const {
  const char* raw = Raw(column);
  if (raw == nullptr) return std::nullopt;
  return std::string(raw);
}

bool Row::Bool(std::string_view column) const {
  const char* raw = Raw(column);
  return raw != nullptr && raw[0] == 't';
}

std::int64_t Row::Int(std::string_view column) const {
  const char* raw = Raw(column);
  return raw == nullptr ? 0 : std::stoll(raw);
}

util::Uuid Row::Uuid(std::string_view column) const {
  return OptUuid(column).value_or(util::Uuid{});
}

std::optional<util::Uuid> Row::OptUuid(std::string_view column) const {
  const char* raw = Raw(column);
  if (raw == nullptr) return std::nullopt;
  const auto id = util::Uuid::Parse(raw);
  if (!id) throw std::logic_error("column is not a uuid: " + std::string(column));
  return id;
}

util::Timestamp Row::Time(std::string_view column) const {
  return OptTime(column).value_or(util::Timestamp{});
}

std::optional<util::Timestamp> Row::OptTime(std::string_view column) const {
  const char* raw = Raw(column);
  if (raw == nullptr) return std::nullopt;
  const auto time = util::ParseTimestamp(raw);
  if (!time) throw std::logic_error("column is not a time: " + std::string(column) + " " + raw);
  return time;
}

std::int64_t Row::Fixed(std::string_view column, int scale) const {
  const char* raw = Raw(column);
  if (raw == nullptr) return 0;
  const auto value = util::ParseFixed(raw, scale);
  if (!value) throw std::logic_error("column is not a number: " + std::string(column));
  return *value;
}

util::Money Row::Money(std::string_view column) const {
  return util::Money::FromCents(Fixed(column, util::kMoneyScale));
}

util::Rate Row::Rate(std::string_view column) const {
  return util::Rate::FromUnits(Fixed(column, util::kTaxRateScale));
}

Json Row::JsonObject(std::string_view column) const {
  const char* raw = Raw(column);
  if (raw == nullptr) return Json::object();
  Json value = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
  return value.is_discarded() || value.is_null() ? Json::object() : value;
}

Json Row::JsonArray(std::string_view column) const {
  const char* raw = Raw(column);
  if (raw == nullptr) return Json::array();
  Json value = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
  return value.is_discarded() || value.is_null() ? Json::array() : value;
}

// ---- pool -------------------------------------------------------------------

struct PostgresDatabase::Pool {
  struct Connection {
    PGconn* raw = nullptr;
    std::chrono::steady_clock::time_point opened;
  };

  std::string conninfo;
  PoolOptions options;
  std::mutex mutex;
  std::condition_variable available;
  std::vector<Connection> idle;
  int open = 0;  // idle plus leased

  bool Expired(const Connection& c) const {
    return options.max_lifetime.count() > 0 &&
           std::chrono::steady_clock::now() - c.opened >= options.max_lifetime;
  }

  util::Result<Connection> Acquire() {
    std::vector<Connection> expired;
    {
      std::unique_lock lock(mutex);
      const auto deadline = std::chrono::steady_clock::now() + options.acquire_timeout;
      while (true) {
        while (!idle.empty()) {
          Connection c = idle.back();
          idle.pop_back();
          if (!Expired(c) && StillOpen(c.raw)) {
            lock.unlock();
            for (const Connection& old : expired) PQfinish(old.raw);
            return c;
          }
          expired.push_back(c);
          --open;
        }
        if (open < options.max_open) {
          ++open;  // reserve the slot; connect outside the lock
          break;
        }
        if (available.wait_until(lock, deadline) == std::cv_status::timeout && idle.empty() &&
            open >= options.max_open) {
          lock.unlock();
          for (const Connection& old : expired) PQfinish(old.raw);
          return util::Error("database connection pool exhausted: no connection within " +
                             std::to_string(options.acquire_timeout.count()) + "s");
        }
      }
    }
    for (const Connection& old : expired) PQfinish(old.raw);
    PGconn* raw = PQconnectdb(conninfo.c_str());
    if (raw == nullptr || PQstatus(raw) != CONNECTION_OK) {
      util::Error error(TrimmedMessage(raw ? PQerrorMessage(raw) : "out of memory"));
      if (raw != nullptr) PQfinish(raw);
      Forget();
      return error;
    }
    return Connection{raw, std::chrono::steady_clock::now()};
  }

  void Release(Connection c) {
    const bool reusable = PQstatus(c.raw) == CONNECTION_OK &&
                          PQtransactionStatus(c.raw) == PQTRANS_IDLE && !Expired(c);
    {
      std::lock_guard lock(mutex);
      if (reusable && static_cast<int>(idle.size()) < options.max_idle) {
        idle.push_back(c);
        available.notify_one();
        return;
      }
      --open;
      available.notify_one();
    }
    PQfinish(c.raw);
  }

  void Forget() {
    std::lock_guard lock(mutex);
    --open;
    available.notify_one();
  }
};

// Hands a connection back to the pool however the borrower leaves.
class PostgresDatabase::Lease {
 public:
  Lease(Pool& pool, Pool::Connection c) : pool_(pool), c_(c) {}
  ~Lease() { pool_.Release(c_); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  PGconn* get() const { return c_.raw; }

 private:
  Pool& pool_;
  Pool::Connection c_;
};

PostgresDatabase::PostgresDatabase(std::string conninfo, PoolOptions options)
    : pool_(std::make_unique<Pool>()) {
  pool_->conninfo = std::move(conninfo);
  options.max_open = std::max(options.max_open, 1);
  options.max_idle = std::clamp(options.max_idle, 0, options.max_open);
  pool_->options = options;
}

PostgresDatabase::~PostgresDatabase() {
  for (const Pool::Connection& c : pool_->idle) PQfinish(c.raw);
}

util::Result<Rows> PostgresDatabase::Exec(std::string_view sql, const Params& params) {
  util::Result<Pool::Connection> c = pool_->Acquire();
  if (!c.ok()) return c.error();
  Lease lease(*pool_, *c);
  return Run(lease.get(), sql, params);
}

util::Status PostgresDatabase::RunTransaction(const std::function<util::Status(Executor&)>& body) {
  util::Result<Pool::Connection> c = pool_->Acquire();
  if (!c.ok()) return c.error();
  Lease lease(*pool_, *c);
  if (auto begun = Run(lease.get(), "BEGIN", {}); !begun.ok()) return begun.error();

  // Rolls back on every way out that is not a successful commit.
  struct RollbackGuard {
    PGconn* conn;
    bool done = false;
    ~RollbackGuard() {
      if (!done) PQclear(PQexec(conn, "ROLLBACK"));
    }
  } guard{lease.get()};

  ConnectionExecutor tx(lease.get());
  util::Status outcome = body(tx);
  if (!outcome.ok()) return outcome;
  guard.done = true;
  std::shared_ptr<PGresult> committed(PQexec(lease.get(), "COMMIT"), PQclear);
  if (committed == nullptr || PQresultStatus(committed.get()) != PGRES_COMMAND_OK) {
    guard.done = false;
    return StatementError(lease.get(), committed.get());
  }
  // The server answers COMMIT of a transaction aborted by a failed statement
  // with a rollback, not with an error.
  if (std::string_view(PQcmdStatus(committed.get())) == "ROLLBACK") {
    return util::Error("commit unexpectedly resulted in rollback");
  }
  return util::Ok();
}

util::Status PostgresDatabase::Ping() {
  auto rows = Exec("SELECT 1");
  if (!rows.ok()) return rows.error();
  return util::Ok();
}

util::Result<std::shared_ptr<PostgresDatabase>> NewPostgres(const config::Database& settings) {
  PoolOptions options;
  // Unset limits fall back to the defaults of PoolOptions.
  if (settings.max_open_connections > 0) options.max_open = settings.max_open_connections;
  options.max_idle =
      settings.max_idle_connections > 0 ? settings.max_idle_connections : options.max_open;
  options.max_lifetime = settings.ConnectionMaxLifetime();
  // A database host that does not answer fails a connection attempt after 10 s
  // instead of the minutes TCP would wait, so requests fail rather than hang.
  auto database =
      std::make_shared<PostgresDatabase>(settings.DSN() + " connect_timeout='10'", options);
  if (util::Status pinged = database->Ping(); !pinged.ok()) return pinged.error();
  std::printf("Successfully connected to PostgreSQL database\n");
  std::fflush(stdout);
  return database;
}

// ---- statements -------------------------------------------------------------

std::string Conditions::Bind(Param value) {
  params_.push_back(std::move(value));
  return "$" + std::to_string(params_.size());
}

Conditions& Conditions::And(std::string condition) {
  clause_ += clause_.empty() ? " WHERE " : " AND ";
  clause_ += condition;
  return *this;
}

Conditions& Conditions::Equals(std::string_view column, Param value) {
  if (!value.has_value()) return And(std::string(column) + " IS NULL");
  return And(std::string(column) + " = " + Bind(std::move(value)));
}

Conditions& Conditions::ContainsInAny(std::initializer_list<std::string_view> columns,
                                      const std::string& text) {
  const std::string pattern = Bind(P("%" + text + "%"));
  std::string condition;
  for (const std::string_view column : columns) {
    condition += condition.empty() ? "(" : " OR ";
    condition += std::string(column) + " ILIKE " + pattern;
  }
  return And(condition + ")");
}

std::string Conditions::Where() const { return clause_; }

util::Result<std::int64_t> QueryCount(Executor& executor, std::string_view sql,
                                      const Params& params) {
  util::Result<Rows> rows = executor.Exec(sql, params);
  if (!rows.ok()) return rows.error();
  if (rows->empty()) return util::Error("count returned no row");
  return (*rows)[0].Int("count");
}

util::Result<std::int64_t> CountRows(Executor& executor, std::string_view table,
                                     const Conditions& where) {
  return QueryCount(executor, "SELECT COUNT(*) AS count FROM " + std::string(table) + where.Where(),
                    where.params());
}

util::Result<ListedRows> ListRows(Executor& executor, std::string_view table,
                                  std::string_view columns, const Conditions& where, int limit,
                                  std::int64_t offset, std::string_view order_by) {
  util::Result<std::int64_t> total = CountRows(executor, table, where);
  if (!total.ok()) return total.error();
  Params params = where.params();
  params.push_back(P(limit));
  params.push_back(P(offset));
  std::string sql =
      "SELECT " + std::string(columns) + " FROM " + std::string(table) + where.Where();
  if (!order_by.empty()) sql += " ORDER BY " + std::string(order_by);
  sql +=
      " LIMIT $" + std::to_string(params.size() - 1) + " OFFSET $" + std::to_string(params.size());
  util::Result<Rows> rows = executor.Exec(sql, params);
  if (!rows.ok()) return rows.error();
  return ListedRows{std::move(*rows), *total};
}

InsertStatement& InsertStatement::Set(std::string column, Param value) {
  if (!columns_.empty()) {
    columns_ += ", ";
    values_ += ", ";
  }
  columns_ += column;
  params_.push_back(std::move(value));
  values_ += '$';
  values_ += std::to_string(params_.size());
  return *this;
}

InsertStatement& InsertStatement::SetOrDefault(std::string column, Param value, bool is_zero) {
  if (!is_zero) return Set(std::move(column), std::move(value));
  if (!columns_.empty()) {
    columns_ += ", ";
    values_ += ", ";
  }
  columns_ += column;
  values_ += "DEFAULT";
  return *this;
}

std::string InsertStatement::Sql(std::string_view returning) const {
  std::string sql = "INSERT INTO " + table_ + " (" + columns_ + ") VALUES (" + values_ + ")";
  if (!returning.empty()) sql += " RETURNING " + std::string(returning);
  return sql;
}

}  // namespace db
