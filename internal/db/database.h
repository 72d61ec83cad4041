#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "config/configs.h"
#include "internal/util/money.h"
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
  util::Money Money(std::string_view column) const;  // NULL reads as 0.00
  util::Rate Rate(std::string_view column) const;    // NULL reads as 0.0000
  // A computed ratio or average (numeric or float) as the nearest double; NULL reads as 0.
  double Double(std::string_view column) const;
  Json JsonObject(std::string_view column) const;  // NULL reads as {}
  Json JsonArray(std::string_view column) const;   // NULL reads as []

 private:
  int Column(std::string_view column) const;
  const char* Raw(std::string_view column) const;  // nullptr for NULL

  const pg_result* result_;
  int index_;
  // Where the next column is looked for first: mappers read columns in the
  // order the statement selects them, so most lookups compare one name.
  mutable int next_column_ = 0;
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
  // The command tag ("INSERT 0 1", "ROLLBACK", ...).
  std::string_view Command() const;

 private:
  std::shared_ptr<pg_result> result_;
};

// A read of a batch (Executor::ExecAll): its text and parameters.
struct Read {
  std::string_view sql;
  const Params* params;
};

// Runs one statement with bound parameters ($1, $2, ...). Values never become
// SQL text. Repositories take the executor of every operation from their
// caller: the pool (each statement on any free connection) or an open
// transaction (every statement on the transaction's connection, inside its
// snapshot). How a statement travels (blocking or not, prepared or not) is
// the executor's own business.
class Executor {
 public:
  virtual ~Executor() = default;
  virtual util::Result<Rows> Exec(std::string_view sql, const Params& params = {}) = 0;
  // Reads none of which needs another's result (a page and its count; a
  // product, its category and its variants): the pool sends them in one
  // round trip, other executors run them in turn. Their rows in order; the
  // first failure is the answer.
  virtual util::Result<std::vector<Rows>> ExecAll(std::span<const Read> reads);
};

// Opens transactions. body runs on one connection inside BEGIN ... COMMIT;
// the transaction commits when body's result is a value (or Ok) and rolls back
// when it is an error, when body throws, or when COMMIT itself fails. The
// answer is body's own result, or the commit's error.
//
//   util::Result<Order> order = db.InTransaction([&](db::Executor& tx) -> util::Result<Order> {
//     ...
//   });
class Transactor {
 public:
  virtual ~Transactor() = default;

  template <typename Body>
  auto InTransaction(Body&& body) -> std::invoke_result_t<Body&, Executor&> {
    using Outcome = std::invoke_result_t<Body&, Executor&>;
    std::optional<Outcome> outcome;
    util::Status committed = RunTransaction([&](Executor& tx) -> util::Status {
      outcome.emplace(body(tx));
      if (!outcome->ok()) return outcome->error();
      return util::Ok();
    });
    if (!committed.ok()) return committed.error();
    return std::move(*outcome);
  }

 protected:
  // Commits when body returns Ok; rolls back on every other way out.
  virtual util::Status RunTransaction(const std::function<util::Status(Executor&)>& body) = 0;
};

// A transaction bound to the running request (util::StrandLocal): until it
// ends, every statement the request runs on the pool, and every transaction
// it opens, runs inside it on its one connection; an inner transaction is a
// savepoint, so its body's error still undoes only what the body did. The
// request therefore never waits for a second pool connection while it holds
// this one. Ending it without a successful Commit rolls everything back.
class BoundTransaction {
 public:
  virtual ~BoundTransaction() = default;
  // The next statement of the request carries the COMMIT in its round trip;
  // Commit then answers that COMMIT's result. When the statement fails the
  // COMMIT is not run, and ending without Commit rolls back as ever.
  virtual void CommitWithNextStatement() = 0;
  // The commit's error when it failed, or when the server rolled back instead.
  virtual util::Status Commit() = 0;
};

// A read whose verdict the running request needs before it acts on anything
// it reads: the guard's reload of the caller (Database::DeferCheck). It goes
// ahead of the request's next plain read on the pool (a lone SELECT outside a
// transaction), in that read's round trip, and its judge gives the verdict
// before that read's rows are handed out. Any other statement, a batch of
// reads (ExecAll) and every transaction wait for the verdict first: the check
// then runs on its own.
// Once refused, no later statement of the request runs: each answers the
// refusal. Ends with its owner; it must not outlive the request.
class DeferredCheck {
 public:
  virtual ~DeferredCheck() = default;
  // The verdict: the one given already, else the check's own run now.
  virtual util::Status Settle() = 0;
};
// Judges the check's rows (or the failure to read them); an error refuses.
using CheckJudge = std::function<util::Status(util::Result<Rows>)>;

// The pool: an executor for single statements and the opener of transactions.
class Database : public Executor, public Transactor {
 public:
  // A check for the running request to carry with its next read. This
  // default runs it at once; the pool defers it.
  virtual std::unique_ptr<DeferredCheck> DeferCheck(std::string sql, Params params,
                                                    CheckJudge judge);
  // Takes a connection and binds it, with a transaction to begin with its
  // first statement, to the running request until the answer is destroyed.
  virtual util::Result<std::unique_ptr<BoundTransaction>> BindTransaction() = 0;
  // Runs each statement on its own, committed at once, also while the
  // request holds a bound transaction: for one short statement on a hot row
  // (the order number's draw), which must not stay locked until the request
  // ends. While bound it runs on a few connections of their own, so the
  // request never waits for a connection of the pool it holds one of. Never
  // for a row the request's own transaction has locked: it would wait for
  // itself until the statement time-out.
  virtual Executor& OnItsOwn() = 0;
};

struct PoolOptions {
  int max_open = 20;
  int max_idle = 20;
  std::chrono::seconds max_lifetime{0};  // 0 keeps connections for ever
  // The longest a statement waits for a free connection.
  std::chrono::milliseconds acquire_timeout{30'000};
  // The database ends a statement that runs longer (its statement_timeout);
  // the pool gives up on a database that does not answer at all (stopped, or
  // its host gone) a moment after that, and drops the connection.
  std::chrono::milliseconds statement_timeout{30'000};
  std::chrono::milliseconds connect_timeout{10'000};
};

class PostgresDatabase;

// Opens the pool on the configured database and pings it once.
util::Result<std::shared_ptr<PostgresDatabase>> NewPostgres(const config::Database& settings);

// A bounded pool of libpq connections shared by all requests. Statements are
// prepared once per connection and sent in libpq's non-blocking mode; every
// wait (for a free connection, a connect, a result) goes through the current
// util::SocketWaiter, so on the server's event loops it suspends the request's
// coroutine instead of holding a thread, and each wait has a deadline.
class PostgresDatabase final : public Database {
 public:
  PostgresDatabase(std::string conninfo, PoolOptions options);
  ~PostgresDatabase() override;

  util::Result<Rows> Exec(std::string_view sql, const Params& params = {}) override;
  util::Result<std::vector<Rows>> ExecAll(std::span<const Read> reads) override;
  util::Result<std::unique_ptr<BoundTransaction>> BindTransaction() override;
  Executor& OnItsOwn() override;
  std::unique_ptr<DeferredCheck> DeferCheck(std::string sql, Params params,
                                            CheckJudge judge) override;
  util::Status Ping();

  struct Connection;
  struct Pool;
  class Lease;
  class Binding;
  class OwnStatements;
  class Deferred;

 protected:
  util::Status RunTransaction(const std::function<util::Status(Executor&)>& body) override;

 private:
  std::unique_ptr<Pool> pool_;
  // OnItsOwn's connections while the caller holds a bound one.
  std::unique_ptr<Pool> own_pool_;
  std::unique_ptr<OwnStatements> own_statements_;
};

}  // namespace db
