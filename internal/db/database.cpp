#include "internal/db/database.h"

#include <libpq-fe.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <span>
#include <stdexcept>
#include <unordered_map>

#include "internal/db/statement.h"
#include "internal/util/adaptive_mutex.h"
#include "internal/util/decimal.h"
#include "internal/util/socket_wait.h"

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
  // Connection exceptions, insufficient resources (too many connections),
  // operator intervention (shutdown, restart).
  if (code.starts_with("08") || code.starts_with("53") || code.starts_with("57")) {
    return util::ErrorKind::kUnavailable;
  }
  return util::ErrorKind::kInternal;
}

// A failure to reach the database or keep talking to it. libpq's text names
// the database's host and port: it is the error's detail, which is logged,
// and callers (and so clients) see only that the database is unavailable.
util::Error Unavailable(std::string details) {
  util::Error error("database unavailable", util::ErrorKind::kUnavailable);
  error.detail = std::move(details);
  return error;
}

// Error texts in the form "ERROR: <message> (SQLSTATE <code>)".
util::Error StatementError(PGconn* conn, const PGresult* result) {
  if (result == nullptr) return Unavailable(TrimmedMessage(PQerrorMessage(conn)));
  const char* severity = PQresultErrorField(result, PG_DIAG_SEVERITY);
  const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  const char* sqlstate = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  if (primary == nullptr) return Unavailable(TrimmedMessage(PQresultErrorMessage(result)));
  std::string message = std::string(severity ? severity : "ERROR") + ": " + primary;
  if (sqlstate != nullptr) message += std::string(" (SQLSTATE ") + sqlstate + ")";
  util::Error error(message, KindOf(sqlstate));
  if (sqlstate != nullptr) error.sqlstate = sqlstate;
  return error;
}

}  // namespace

// ---- rows -------------------------------------------------------------------

util::Result<std::vector<Rows>> Executor::ExecAll(std::span<const Read> reads) {
  std::vector<Rows> all;
  all.reserve(reads.size());
  for (const Read& read : reads) {
    util::Result<Rows> rows = Exec(read.sql, *read.params);
    if (!rows.ok()) return rows.error();
    all.push_back(std::move(*rows));
  }
  return all;
}

namespace {

// The rows of reads run together, or the first failure among them.
util::Result<std::vector<Rows>> FirstFailureOrRows(std::vector<util::Result<Rows>> results) {
  std::vector<Rows> all;
  all.reserve(results.size());
  for (util::Result<Rows>& result : results) {
    if (!result.ok()) return result.error();
    all.push_back(std::move(*result));
  }
  return all;
}

}  // namespace

Rows::Rows(std::shared_ptr<pg_result> result) : result_(std::move(result)) {}

std::size_t Rows::size() const {
  return result_ ? static_cast<std::size_t>(PQntuples(result_.get())) : 0;
}

std::string_view Rows::Command() const {
  return result_ ? std::string_view(PQcmdStatus(result_.get())) : std::string_view();
}

std::int64_t Rows::affected() const {
  if (!result_) return 0;
  const char* text = PQcmdTuples(result_.get());
  return text == nullptr || *text == '\0' ? 0 : std::stoll(text);
}

namespace {

// Exact names: PQfnumber would fold unquoted names to lower case.
bool IsNamed(const pg_result* result, int index, std::string_view column) {
  const char* name = PQfname(result, index);
  return std::strncmp(name, column.data(), column.size()) == 0 && name[column.size()] == '\0';
}

}  // namespace

int Row::Column(std::string_view column) const {
  const int count = PQnfields(result_);
  if (next_column_ < count && IsNamed(result_, next_column_, column)) return next_column_++;
  for (int i = 0; i < count; ++i) {
    if (IsNamed(result_, i, column)) {
      next_column_ = i + 1;
      return i;
    }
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

double Row::Double(std::string_view column) const {
  const char* raw = Raw(column);
  if (raw == nullptr) return 0;
  char* end = nullptr;
  const double value = std::strtod(raw, &end);
  if (end == raw || *end != '\0')
    throw std::logic_error("column is not a number: " + std::string(column));
  return value;
}

util::Rate Row::Rate(std::string_view column) const {
  return util::Rate::FromUnits(Fixed(column, util::kTaxRateScale));
}

Json Row::JsonObject(std::string_view column) const {
  const char* raw = Raw(column);
  // jsonb writes an empty object as "{}": most rows hold one, and it needs no parser.
  if (raw == nullptr || std::strcmp(raw, "{}") == 0) return Json::object();
  Json value = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
  return value.is_discarded() || value.is_null() ? Json::object() : value;
}

Json Row::JsonArray(std::string_view column) const {
  const char* raw = Raw(column);
  if (raw == nullptr || std::strcmp(raw, "[]") == 0) return Json::array();
  Json value = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
  return value.is_discarded() || value.is_null() ? Json::array() : value;
}

// ---- pool -------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

// Statements a connection keeps prepared; beyond them it sends unnamed ones,
// so no caller can make a connection hold unbounded server memory.
constexpr std::size_t kMaxPreparedPerConnection = 500;
// How long after its statement_timeout the database may take to answer with
// the cancellation before the connection counts as unanswering.
constexpr std::chrono::milliseconds kAnswerGrace{2'000};

// True when the socket holds input not read yet.
bool HasInput(int fd) {
  char byte = 0;
  return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

// An idle connection has nothing to read; input or a hang-up means the server
// has closed it meanwhile (a restart, an administrator's kill), and using it
// would fail the next statement. One non-blocking peek, outside the pool lock.
bool StillOpen(PGconn* conn) {
  if (PQstatus(conn) != CONNECTION_OK) return false;
  char byte = 0;
  const ssize_t peeked = recv(PQsocket(conn), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

}  // namespace

struct PostgresDatabase::Connection {
  PGconn* raw = nullptr;
  Clock::time_point opened;
  // Statement text -> the name it is prepared under on this connection.
  std::unordered_map<std::string, std::string, TransparentHash, std::equal_to<>> prepared;
  util::WatchedSocket socket;
  // Set when the connection cannot be trusted any more (no answer in time, a
  // broken link); such a connection is closed instead of going back.
  bool broken = false;

  ~Connection() {
    socket.Reset(-1);  // out of any event loop's set before the socket closes
    if (raw != nullptr) PQfinish(raw);
  }
};

namespace {

using Connection = PostgresDatabase::Connection;

util::Error NoAnswer(Connection& c, std::chrono::milliseconds waited) {
  c.broken = true;
  return util::Error("database did not answer within " + std::to_string(waited.count()) + "ms",
                     util::ErrorKind::kUnavailable);
}

// Sends what libpq has buffered.
util::Status Flush(Connection& c, util::Deadline deadline, std::chrono::milliseconds budget) {
  util::SocketWaiter& waiter = util::CurrentWaiter();
  while (true) {
    const int flushed = PQflush(c.raw);
    if (flushed == 0) return util::Ok();
    if (flushed < 0) {
      c.broken = true;
      return StatementError(c.raw, nullptr);
    }
    if (!waiter.Wait(c.socket, util::Readiness::kWritable, deadline)) return NoAnswer(c, budget);
  }
}

// Waits until libpq holds the next result (or the end of one statement's).
util::Status AwaitInput(Connection& c, util::Deadline deadline, std::chrono::milliseconds budget,
                        bool& read_before) {
  util::SocketWaiter& waiter = util::CurrentWaiter();
  while (PQisBusy(c.raw)) {
    // libpq reads at most what its buffer holds, and the waiter reports only
    // input that arrives later: after a read, wait only for an empty socket.
    const bool more_now = read_before && HasInput(c.socket.fd());
    if (!more_now && !waiter.Wait(c.socket, util::Readiness::kReadable, deadline)) {
      return NoAnswer(c, budget);
    }
    read_before = true;
    if (PQconsumeInput(c.raw) == 0) {
      c.broken = true;
      return StatementError(c.raw, nullptr);
    }
  }
  return util::Ok();
}

// Collects one statement's result, all of it sent.
util::Result<Rows> CollectResult(Connection& c, util::Deadline deadline,
                                 std::chrono::milliseconds budget, bool& read_before) {
  std::shared_ptr<PGresult> first;
  while (true) {
    if (util::Status ready = AwaitInput(c, deadline, budget, read_before); !ready.ok()) {
      return ready.error();
    }
    PGresult* next = PQgetResult(c.raw);
    if (next == nullptr) break;
    if (first == nullptr) {
      first.reset(next, PQclear);
    } else {
      PQclear(next);
    }
  }
  if (PQstatus(c.raw) != CONNECTION_OK) c.broken = true;
  const ExecStatusType status = first == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(first.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    return StatementError(c.raw, first.get());
  }
  return Rows(std::move(first));
}

// Sends what libpq has buffered, then collects the statement's result.
util::Result<Rows> AwaitResult(Connection& c, util::Deadline deadline,
                               std::chrono::milliseconds budget) {
  if (util::Status flushed = Flush(c, deadline, budget); !flushed.ok()) return flushed.error();
  bool read_before = false;
  return CollectResult(c, deadline, budget, read_before);
}

// The name sql is prepared under on c, preparing it first if needed; nullptr
// when c keeps no more prepared statements.
util::Result<const std::string*> PreparedName(Connection& c, std::string_view sql, int param_count,
                                              util::Deadline deadline,
                                              std::chrono::milliseconds budget) {
  if (auto found = c.prepared.find(sql); found != c.prepared.end()) return &found->second;
  if (c.prepared.size() >= kMaxPreparedPerConnection) return nullptr;
  std::string name = "s" + std::to_string(c.prepared.size() + 1);
  const std::string text(sql);
  if (PQsendPrepare(c.raw, name.c_str(), text.c_str(), param_count, nullptr) == 0) {
    c.broken = PQstatus(c.raw) != CONNECTION_OK;
    return StatementError(c.raw, nullptr);
  }
  if (util::Result<Rows> prepared = AwaitResult(c, deadline, budget); !prepared.ok()) {
    return prepared.error();
  }
  return &c.prepared.emplace(text, std::move(name)).first->second;
}

// Parameters as libpq takes them: C strings, nullptr for NULL.
struct TextParams {
  std::vector<const char*> values;
  // PostgreSQL text cannot hold NUL: such a value is refused rather than
  // stored cut short.
  bool holds_nul = false;
};

TextParams ToTextParams(const Params& params) {
  TextParams text;
  text.values.reserve(params.size());
  for (const Param& param : params) {
    text.holds_nul = text.holds_nul || (param && param->find('\0') != std::string::npos);
    text.values.push_back(param ? param->c_str() : nullptr);
  }
  return text;
}

// Reads the end of a pipeline whose results were all collected; after it the
// connection leaves pipeline mode.
util::Status EndPipeline(Connection& c, util::Deadline deadline, std::chrono::milliseconds budget,
                         bool& read_before) {
  if (util::Status ready = AwaitInput(c, deadline, budget, read_before); !ready.ok()) {
    return ready;
  }
  PGresult* end = PQgetResult(c.raw);
  const bool synced = end != nullptr && PQresultStatus(end) == PGRES_PIPELINE_SYNC;
  PQclear(end);
  if (!synced || PQexitPipelineMode(c.raw) != 1) {
    c.broken = true;
    return util::Error("database pipeline did not end");
  }
  return util::Ok();
}

// Runs sql on c; an opening statement (BEGIN, or SAVEPOINT for a transaction
// inside one) goes first, a closing one (COMMIT) after it, and the closing's
// result goes to *closed, which stays empty when sql failed (the closing then
// never runs). When sql is prepared on c already, they all travel together in
// one pipeline, one round trip; a statement still to be prepared is prepared
// after the opening, so a text the server refuses aborts the transaction as
// any failed statement does.
util::Result<Rows> Run(Connection& c, std::string_view sql, const Params& params,
                       std::chrono::milliseconds statement_timeout, std::string_view opening = {},
                       std::string_view closing = {},
                       std::optional<util::Result<Rows>>* closed = nullptr) {
  bool begin = !opening.empty();
  const bool ending = !closing.empty();
  const TextParams text_params = ToTextParams(params);
  const std::vector<const char*>& values = text_params.values;
  const bool holds_nul = text_params.holds_nul;
  const bool needs_prepare =
      !c.prepared.contains(sql) && c.prepared.size() < kMaxPreparedPerConnection;
  if ((begin || ending) && (holds_nul || needs_prepare)) {
    if (begin) {
      if (util::Result<Rows> begun = Run(c, opening, {}, statement_timeout); !begun.ok()) {
        return begun.error();
      }
    }
    util::Result<Rows> done = Run(c, sql, params, statement_timeout);
    if (ending && done.ok()) closed->emplace(Run(c, closing, {}, statement_timeout));
    return done;
  }
  if (holds_nul) return util::Error("invalid text value: contains a NUL character");
  const std::chrono::milliseconds budget = statement_timeout + kAnswerGrace;
  const util::Deadline deadline = Clock::now() + budget;
  const int count = static_cast<int>(values.size());
  util::Result<const std::string*> name = PreparedName(c, sql, count, deadline, budget);
  if (!name.ok()) return name.error();
  const bool pipeline = begin || ending;
  bool sent = !pipeline || PQenterPipelineMode(c.raw) == 1;
  if (sent && begin) {
    const std::string opening_text(opening);
    sent = PQsendQueryParams(c.raw, opening_text.c_str(), 0, nullptr, nullptr, nullptr, nullptr,
                             0) == 1;
  }
  if (sent && *name != nullptr) {
    sent = PQsendQueryPrepared(c.raw, (*name)->c_str(), count, values.data(), nullptr, nullptr,
                               0) == 1;
  } else if (sent) {
    const std::string text(sql);
    sent = PQsendQueryParams(c.raw, text.c_str(), count, nullptr, values.data(), nullptr, nullptr,
                             0) == 1;
  }
  if (sent && ending) {
    const std::string closing_text(closing);
    sent = PQsendQueryParams(c.raw, closing_text.c_str(), 0, nullptr, nullptr, nullptr, nullptr,
                             0) == 1;
  }
  if (sent && pipeline) sent = PQpipelineSync(c.raw) == 1;
  if (!sent) {
    // A pipeline sent in part leaves the connection in no known state.
    c.broken = pipeline || PQstatus(c.raw) != CONNECTION_OK;
    return StatementError(c.raw, nullptr);
  }
  if (!pipeline) return AwaitResult(c, deadline, budget);

  if (util::Status flushed = Flush(c, deadline, budget); !flushed.ok()) return flushed.error();
  bool read_before = false;
  util::Result<Rows> begun = Rows();
  if (begin) {
    begun = CollectResult(c, deadline, budget, read_before);
    if (c.broken) return begun.ok() ? util::Error("database connection lost") : begun.error();
  }
  util::Result<Rows> done = CollectResult(c, deadline, budget, read_before);
  if (c.broken) return done;
  if (ending) {
    // After a failed statement the pipeline skips the closing.
    util::Result<Rows> ended = CollectResult(c, deadline, budget, read_before);
    if (c.broken) return done.ok() ? util::Error("database connection lost") : done;
    if (begun.ok() && done.ok()) closed->emplace(std::move(ended));
  }
  if (util::Status ended = EndPipeline(c, deadline, budget, read_before); !ended.ok()) {
    return ended.error();
  }
  if (!begun.ok()) return begun.error();
  return done;
}

// Runs statements on c in one pipeline, one round trip, and answers their
// results in order. They form an implicit transaction of their own, so a
// failing one skips those after it, which answer its failure: for reads that
// do not depend on each other. When c keeps no more prepared statements they
// run one after the other.
std::vector<util::Result<Rows>> RunPipeline(Connection& c, std::span<const Read> statements,
                                            std::chrono::milliseconds statement_timeout) {
  const auto all = [&](const util::Error& error) {
    return std::vector<util::Result<Rows>>(statements.size(), error);
  };
  std::vector<TextParams> texts;
  texts.reserve(statements.size());
  for (const Read& statement : statements) {
    texts.push_back(ToTextParams(*statement.params));
    if (texts.back().holds_nul) {
      return all(util::Error("invalid text value: contains a NUL character"));
    }
  }
  const std::chrono::milliseconds budget = statement_timeout + kAnswerGrace;
  const util::Deadline deadline = Clock::now() + budget;
  std::vector<const std::string*> names;
  names.reserve(statements.size());
  for (std::size_t i = 0; i < statements.size(); ++i) {
    util::Result<const std::string*> name = PreparedName(
        c, statements[i].sql, static_cast<int>(texts[i].values.size()), deadline, budget);
    if (!name.ok()) return all(name.error());
    names.push_back(*name);
  }
  std::vector<util::Result<Rows>> results;
  results.reserve(statements.size());
  if (std::find(names.begin(), names.end(), nullptr) != names.end()) {
    for (const Read& statement : statements) {
      if (!results.empty() && !results.back().ok()) {
        results.push_back(results.back().error());
      } else {
        results.push_back(Run(c, statement.sql, *statement.params, statement_timeout));
      }
    }
    return results;
  }
  bool sent = PQenterPipelineMode(c.raw) == 1;
  for (std::size_t i = 0; sent && i < statements.size(); ++i) {
    sent = PQsendQueryPrepared(c.raw, names[i]->c_str(), static_cast<int>(texts[i].values.size()),
                               texts[i].values.data(), nullptr, nullptr, 0) == 1;
  }
  sent = sent && PQpipelineSync(c.raw) == 1;
  if (!sent) {
    // A pipeline sent in part leaves the connection in no known state.
    c.broken = true;
    return all(StatementError(c.raw, nullptr));
  }
  if (util::Status flushed = Flush(c, deadline, budget); !flushed.ok()) {
    return all(flushed.error());
  }
  bool read_before = false;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    util::Result<Rows> result = CollectResult(c, deadline, budget, read_before);
    if (c.broken) {
      return all(result.ok() ? util::Error("database connection lost") : result.error());
    }
    // Skipped after a failure: the failure is its answer.
    if (!result.ok() && i > 0 && !results.back().ok()) result = results.back().error();
    results.push_back(std::move(result));
  }
  if (util::Status ended = EndPipeline(c, deadline, budget, read_before); !ended.ok()) {
    return all(ended.error());
  }
  return results;
}

constexpr std::string_view kBegin = "BEGIN";
constexpr std::string_view kCommit = "COMMIT";
// One name for every inner transaction: a savepoint hides an older one of
// its name until released, so nested ones need no names of their own.
constexpr std::string_view kSavepoint = "SAVEPOINT inner_transaction";

class ConnectionExecutor final : public Executor {
 public:
  ConnectionExecutor(Connection& c, std::chrono::milliseconds statement_timeout)
      : c_(c), statement_timeout_(statement_timeout) {}
  util::Result<Rows> Exec(std::string_view sql, const Params& params) override {
    const std::string_view opening = pending_opening_;
    const std::string_view closing = pending_closing_;
    pending_opening_ = {};
    pending_closing_ = {};
    return Run(c_, sql, params, statement_timeout_, opening, closing, &closed_);
  }

  // The next statement carries closing; its result is then closed().
  void EndWithNextStatement(std::string_view closing) { pending_closing_ = closing; }
  const std::optional<util::Result<Rows>>& closed() const { return closed_; }

  // The transaction begins with the first statement, which carries opening.
  void BeginWithFirstStatement(std::string_view opening = kBegin) { pending_opening_ = opening; }
  // False while no statement has carried the opening: there is nothing to end.
  bool begun() const { return pending_opening_.empty(); }
  // Sends the opening now, when no statement has carried it yet.
  util::Status Begin() {
    if (begun()) return util::Ok();
    const std::string_view opening = pending_opening_;
    pending_opening_ = {};
    util::Result<Rows> opened = Run(c_, opening, {}, statement_timeout_);
    if (!opened.ok()) return opened.error();
    return util::Ok();
  }
  Connection& connection() const { return c_; }

 private:
  Connection& c_;
  std::chrono::milliseconds statement_timeout_;
  std::string_view pending_opening_;
  std::string_view pending_closing_;
  std::optional<util::Result<Rows>> closed_;
};

// Runs body on tx, whose opening the first statement carries, then ends it
// with commit (none: the body's writes simply stay in the enclosing
// transaction); rolls back on every other way out. A rollback that fails
// leaves the connection out of the idle state, and the pool closes it.
util::Status RunBody(ConnectionExecutor& tx, const std::function<util::Status(Executor&)>& body,
                     std::string_view commit, std::string_view rollback) {
  struct RollbackGuard {
    ConnectionExecutor& tx;
    std::string_view rollback;
    bool done = false;
    ~RollbackGuard() {
      if (!done && tx.begun()) (void)tx.Exec(rollback, {});
    }
  } guard{tx, rollback};

  util::Status outcome = body(tx);
  if (!outcome.ok()) return outcome;
  guard.done = true;
  if (!tx.begun() || commit.empty()) return util::Ok();  // no statement, or nothing to end
  util::Result<Rows> committed = tx.Exec(commit, {});
  if (!committed.ok()) {
    guard.done = false;
    return committed.error();
  }
  // The server answers COMMIT of a transaction aborted by a failed statement
  // with a rollback, not with an error.
  if (committed->Command() == "ROLLBACK") {
    return util::Error("commit unexpectedly resulted in rollback");
  }
  return util::Ok();
}

}  // namespace

struct PostgresDatabase::Pool {
  // A request waiting for a connection: handed one, or the right to open one.
  struct Waiting {
    util::WakeUp wake;
    std::unique_ptr<Connection> handed;
    bool may_open = false;
  };

  std::string conninfo;
  PoolOptions options;
  util::AdaptiveMutex mutex;  // guards the fields below; nothing under it makes a system call
  std::vector<std::unique_ptr<Connection>> idle;
  std::deque<std::shared_ptr<Waiting>> waiting;  // first come, first served
  int open = 0;                                  // idle, leased and being opened

  // The most recently used idle connection whose socket is registered with
  // the caller's event loop, else the most recently used one: moving a socket
  // to another loop costs system calls.
  std::unique_ptr<Connection> TakeIdle(int home) {
    auto chosen = std::prev(idle.end());
    for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
      if ((*it)->socket.home == home) {
        chosen = std::prev(it.base());
        break;
      }
    }
    std::unique_ptr<Connection> c = std::move(*chosen);
    idle.erase(chosen);
    return c;
  }

  bool Expired(const Connection& c) const {
    return options.max_lifetime.count() > 0 && Clock::now() - c.opened >= options.max_lifetime;
  }

  util::Result<std::unique_ptr<Connection>> Acquire() {
    const util::Deadline deadline = Clock::now() + options.acquire_timeout;
    const int home = util::CurrentWaiter().Home();
    while (true) {
      std::unique_ptr<Connection> c;
      bool may_open = false;
      std::shared_ptr<Waiting> waiter;
      {
        std::lock_guard lock(mutex);
        if (!idle.empty()) {
          c = TakeIdle(home);
        } else if (open < options.max_open) {
          ++open;
          may_open = true;
        } else {
          waiter = std::make_shared<Waiting>();
          waiting.push_back(waiter);
        }
      }
      if (waiter != nullptr) {
        const bool woken = waiter->wake.Wait(deadline);
        std::lock_guard lock(mutex);
        if (!woken && waiter->handed == nullptr && !waiter->may_open) {
          std::erase(waiting, waiter);
          return util::Error("database connection pool exhausted: no connection within " +
                                 std::to_string(options.acquire_timeout.count()) + "ms",
                             util::ErrorKind::kUnavailable);
        }
        c = std::move(waiter->handed);
        may_open = waiter->may_open;
      }
      if (may_open) return Connect();
      if (!Expired(*c) && StillOpen(c->raw)) return c;
      Close(std::move(c));
    }
  }

  // Opens a connection in the slot the caller holds; the slot is given up
  // when that fails.
  util::Result<std::unique_ptr<Connection>> Connect() {
    auto c = std::make_unique<Connection>();
    c->raw = PQconnectStart(conninfo.c_str());
    util::Status started = Handshake(*c);
    if (started.ok() && PQsetnonblocking(c->raw, 1) != 0) started = StatementError(c->raw, nullptr);
    if (started.ok()) {
      c->socket.Reset(PQsocket(c->raw));
      const std::string timeout = std::to_string(options.statement_timeout.count());
      util::Result<Rows> set = Run(*c, "SELECT set_config('statement_timeout', $1, false)",
                                   {timeout}, options.statement_timeout);
      if (!set.ok()) started = set.error();
    }
    if (!started.ok()) {
      Close(std::move(c));
      return started.error();
    }
    c->opened = Clock::now();
    return c;
  }

  util::Status Handshake(Connection& c) const {
    if (c.raw == nullptr) return util::Error("out of memory");
    const util::Deadline deadline = Clock::now() + options.connect_timeout;
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (polling != PGRES_POLLING_OK) {
      if (polling == PGRES_POLLING_FAILED || PQstatus(c.raw) == CONNECTION_BAD) {
        return Unavailable(TrimmedMessage(PQerrorMessage(c.raw)));
      }
      const util::Readiness readiness = polling == PGRES_POLLING_READING
                                            ? util::Readiness::kReadable
                                            : util::Readiness::kWritable;
      if (!util::CurrentWaiter().Wait(PQsocket(c.raw), readiness, deadline)) {
        return util::Error("database connection not established within " +
                               std::to_string(options.connect_timeout.count()) + "ms",
                           util::ErrorKind::kUnavailable);
      }
      polling = PQconnectPoll(c.raw);
    }
    return util::Ok();
  }

  void Release(std::unique_ptr<Connection> c) {
    const bool reusable = !c->broken && PQstatus(c->raw) == CONNECTION_OK &&
                          PQtransactionStatus(c->raw) == PQTRANS_IDLE && !Expired(*c);
    if (!reusable) return Close(std::move(c));
    std::shared_ptr<Waiting> waiter;
    {
      std::lock_guard lock(mutex);
      if (waiting.empty()) {
        if (static_cast<int>(idle.size()) < options.max_idle) {
          idle.push_back(std::move(c));
          return;
        }
      } else {
        waiter = std::move(waiting.front());
        waiting.pop_front();
        waiter->handed = std::move(c);
      }
    }
    if (waiter != nullptr) return waiter->wake.Fire();
    Close(std::move(c));
  }

  // Closes c (or gives up a slot that holds none); the slot passes to the
  // first waiting request, which opens a connection in it.
  void Close(std::unique_ptr<Connection> c) {
    std::shared_ptr<Waiting> waiter;
    {
      std::lock_guard lock(mutex);
      if (waiting.empty()) {
        --open;
      } else {
        waiter = std::move(waiting.front());
        waiting.pop_front();
        waiter->may_open = true;
      }
    }
    c.reset();
    if (waiter != nullptr) waiter->wake.Fire();
  }
};

// Hands a connection back to the pool however the borrower leaves.
class PostgresDatabase::Lease {
 public:
  Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
  ~Lease() { pool_.Release(std::move(c_)); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Connection& get() const { return *c_; }

 private:
  Pool& pool_;
  std::unique_ptr<Connection> c_;
};

// The transaction bound to a request: the request's strand points to it
// from its construction until Commit or its destruction.
class PostgresDatabase::Binding final : public BoundTransaction {
 public:
  Binding(Pool& pool, std::unique_ptr<Connection> c, std::chrono::milliseconds statement_timeout)
      : pool_(pool), lease_(pool, std::move(c)), tx_(lease_.get(), statement_timeout) {
    tx_.BeginWithFirstStatement();
    util::StrandLocal(util::StrandSlot::kBoundTransaction) = this;
  }
  ~Binding() override {
    Unbind();
    if (!ended_ && tx_.begun()) (void)tx_.Exec("ROLLBACK", {});
  }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

  // The strand's binding when it holds a connection of pool (tests open
  // several pools on one thread).
  static Binding* Current(const Pool& pool) {
    auto* bound = static_cast<Binding*>(util::StrandLocal(util::StrandSlot::kBoundTransaction));
    return bound != nullptr && &bound->pool_ == &pool ? bound : nullptr;
  }

  void CommitWithNextStatement() override { tx_.EndWithNextStatement(kCommit); }

  util::Status Commit() override {
    Unbind();
    if (!tx_.begun()) {
      ended_ = true;
      return util::Ok();
    }
    util::Result<Rows> committed = tx_.closed().has_value() ? *tx_.closed() : tx_.Exec(kCommit, {});
    if (!committed.ok()) return committed.error();
    ended_ = true;
    if (committed->Command() == "ROLLBACK") {
      return util::Error("commit unexpectedly resulted in rollback");
    }
    return util::Ok();
  }

  ConnectionExecutor& tx() { return tx_; }

 private:
  void Unbind() {
    void*& slot = util::StrandLocal(util::StrandSlot::kBoundTransaction);
    if (slot == this) slot = nullptr;
  }

  const Pool& pool_;
  Lease lease_;
  ConnectionExecutor tx_;
  bool ended_ = false;
};

namespace {

// OnItsOwn's connections, a quarter of the pool's and at least these: each
// runs one short statement at a time, so a few serve many requests, but at
// 64 requests at once 4 of them were the creations' bottleneck.
constexpr int kOwnStatementConnections = 4;

util::Result<Rows> RunOnPool(PostgresDatabase::Pool& pool, std::string_view sql,
                             const Params& params);

}  // namespace

class PostgresDatabase::OwnStatements final : public Executor {
 public:
  explicit OwnStatements(PostgresDatabase& db) : db_(db) {}
  util::Result<Rows> Exec(std::string_view sql, const Params& params) override {
    if (Binding::Current(*db_.pool_) == nullptr) return db_.Exec(sql, params);
    return RunOnPool(*db_.own_pool_, sql, params);
  }

 private:
  PostgresDatabase& db_;
};

namespace {

util::Result<Rows> RunOnPool(PostgresDatabase::Pool& pool, std::string_view sql,
                             const Params& params) {
  util::Result<std::unique_ptr<Connection>> c = pool.Acquire();
  if (!c.ok()) return c.error();
  PostgresDatabase::Lease lease(pool, std::move(*c));
  return Run(lease.get(), sql, params, pool.options.statement_timeout);
}

}  // namespace

// The check a request's strand carries (StrandSlot::kDeferredCheck) from its
// making until it passes or its owner ends it.
class PostgresDatabase::Deferred final : public DeferredCheck {
 public:
  Deferred(Pool& pool, std::string sql, Params params, CheckJudge judge)
      : pool_(pool), sql_(std::move(sql)), params_(std::move(params)), judge_(std::move(judge)) {
    util::StrandLocal(util::StrandSlot::kDeferredCheck) = this;
  }
  ~Deferred() override { Unbind(); }
  Deferred(const Deferred&) = delete;
  Deferred& operator=(const Deferred&) = delete;

  // The strand's check when it is one of pool's (tests open several pools on one thread).
  static Deferred* Current(const Pool& pool) {
    auto* check = static_cast<Deferred*>(util::StrandLocal(util::StrandSlot::kDeferredCheck));
    return check != nullptr && &check->pool_ == &pool ? check : nullptr;
  }

  bool pending() const { return !verdict_.has_value(); }

  util::Status Settle() override {
    if (pending()) Judge(RunOnPool(pool_, sql_, params_));
    return *verdict_;
  }

  // A read behind the check, in its round trip; its result once the check passed.
  util::Result<Rows> Carry(std::string_view sql, const Params& params) {
    util::Result<std::unique_ptr<Connection>> c = pool_.Acquire();
    if (!c.ok()) {
      Judge(c.error());
      return verdict_->ok() ? c.error() : verdict_->error();
    }
    const Read statements[] = {{sql_, &params_}, {sql, &params}};
    std::vector<util::Result<Rows>> results;
    {
      Lease lease(pool_, std::move(*c));
      results = RunPipeline(lease.get(), statements, pool_.options.statement_timeout);
    }
    Judge(std::move(results[0]));
    if (!verdict_->ok()) return verdict_->error();
    return std::move(results[1]);
  }

 private:
  void Judge(util::Result<Rows> rows) {
    verdict_ = judge_(std::move(rows));
    // A refusal stays: every later statement answers it.
    if (verdict_->ok()) Unbind();
  }

  void Unbind() {
    void*& slot = util::StrandLocal(util::StrandSlot::kDeferredCheck);
    if (slot == this) slot = nullptr;
  }

  Pool& pool_;
  const std::string sql_;
  const Params params_;
  const CheckJudge judge_;
  std::optional<util::Status> verdict_;
};

namespace {

// A SELECT outside a transaction reads only: it may travel behind a check
// whose refusal throws its rows away.
bool IsPlainRead(std::string_view sql) { return sql.starts_with("SELECT "); }

// A check settled when it was made.
class SettledCheck final : public DeferredCheck {
 public:
  explicit SettledCheck(util::Status verdict) : verdict_(std::move(verdict)) {}
  util::Status Settle() override { return verdict_; }

 private:
  util::Status verdict_;
};

}  // namespace

std::unique_ptr<DeferredCheck> Database::DeferCheck(std::string sql, Params params,
                                                    CheckJudge judge) {
  return std::make_unique<SettledCheck>(judge(Exec(sql, params)));
}

PostgresDatabase::PostgresDatabase(std::string conninfo, PoolOptions options)
    : pool_(std::make_unique<Pool>()),
      own_pool_(std::make_unique<Pool>()),
      own_statements_(std::make_unique<OwnStatements>(*this)) {
  options.max_open = std::max(options.max_open, 1);
  options.max_idle = std::clamp(options.max_idle, 0, options.max_open);
  own_pool_->conninfo = conninfo;
  own_pool_->options = options;
  own_pool_->options.max_open = std::max(kOwnStatementConnections, options.max_open / 4);
  own_pool_->options.max_idle = own_pool_->options.max_open;
  pool_->conninfo = std::move(conninfo);
  pool_->options = options;
}

PostgresDatabase::~PostgresDatabase() = default;

util::Result<Rows> PostgresDatabase::Exec(std::string_view sql, const Params& params) {
  if (Binding* bound = Binding::Current(*pool_)) return bound->tx().Exec(sql, params);
  if (Deferred* check = Deferred::Current(*pool_)) {
    if (check->pending() && IsPlainRead(sql)) {
      return check->Carry(sql, params);
    }
    if (util::Status verdict = check->Settle(); !verdict.ok()) return verdict.error();
  }
  return RunOnPool(*pool_, sql, params);
}

util::Result<std::vector<Rows>> PostgresDatabase::ExecAll(std::span<const Read> reads) {
  // A bound request's statements run in turn on its transaction.
  if (Binding::Current(*pool_) != nullptr) return Executor::ExecAll(reads);
  // A check goes on its own ahead of a batch: carried with a page and its
  // count, it made product and order pages a tenth slower at 64 connections,
  // though it spared them a round trip.
  if (Deferred* check = Deferred::Current(*pool_)) {
    if (util::Status verdict = check->Settle(); !verdict.ok()) return verdict.error();
  }
  util::Result<std::unique_ptr<Connection>> c = pool_->Acquire();
  if (!c.ok()) return c.error();
  Lease lease(*pool_, std::move(*c));
  return FirstFailureOrRows(RunPipeline(lease.get(), reads, pool_->options.statement_timeout));
}

Executor& PostgresDatabase::OnItsOwn() { return *own_statements_; }

std::unique_ptr<DeferredCheck> PostgresDatabase::DeferCheck(std::string sql, Params params,
                                                            CheckJudge judge) {
  return std::make_unique<Deferred>(*pool_, std::move(sql), std::move(params), std::move(judge));
}

util::Status PostgresDatabase::RunTransaction(const std::function<util::Status(Executor&)>& body) {
  if (Deferred* check = Deferred::Current(*pool_)) {
    if (util::Status verdict = check->Settle(); !verdict.ok()) return verdict;
  }
  if (Binding* bound = Binding::Current(*pool_)) {
    // Inside the request's transaction: a savepoint, on its connection. A
    // body that succeeds leaves it unreleased, a round trip saved while the
    // request holds its locks: its writes are the request's either way, and
    // a later inner transaction's savepoint of the same name hides it.
    if (util::Status begun = bound->tx().Begin(); !begun.ok()) return begun;
    ConnectionExecutor inner(bound->tx().connection(), pool_->options.statement_timeout);
    inner.BeginWithFirstStatement(kSavepoint);
    return RunBody(inner, body, {}, "ROLLBACK TO SAVEPOINT inner_transaction");
  }
  util::Result<std::unique_ptr<Connection>> c = pool_->Acquire();
  if (!c.ok()) return c.error();
  Lease lease(*pool_, std::move(*c));
  ConnectionExecutor tx(lease.get(), pool_->options.statement_timeout);
  tx.BeginWithFirstStatement();
  return RunBody(tx, body, "COMMIT", "ROLLBACK");
}

util::Result<std::unique_ptr<BoundTransaction>> PostgresDatabase::BindTransaction() {
  if (Deferred* check = Deferred::Current(*pool_)) {
    if (util::Status verdict = check->Settle(); !verdict.ok()) return verdict.error();
  }
  if (util::StrandLocal(util::StrandSlot::kBoundTransaction) != nullptr) {
    return util::Error("a transaction is already bound");
  }
  util::Result<std::unique_ptr<Connection>> c = pool_->Acquire();
  if (!c.ok()) return c.error();
  return std::unique_ptr<BoundTransaction>(
      std::make_unique<Binding>(*pool_, std::move(*c), pool_->options.statement_timeout));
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
  if (settings.statement_timeout_ms > 0) {
    options.statement_timeout = std::chrono::milliseconds(settings.statement_timeout_ms);
  }
  if (settings.acquire_timeout_ms > 0) {
    options.acquire_timeout = std::chrono::milliseconds(settings.acquire_timeout_ms);
  }
  // Keepalives find a database host that vanished while a connection sat
  // idle; tcp_user_timeout drops a connection whose sent data stays
  // unacknowledged, instead of the minutes TCP would retry.
  // The application name tells this process's sessions apart in pg_stat_activity.
  const std::string conninfo =
      settings.DSN() + " application_name='pos-server/" + std::to_string(getpid()) + "'" +
      " connect_timeout='10' keepalives='1' keepalives_idle='30' keepalives_interval='10'"
      " keepalives_count='3' tcp_user_timeout='" +
      std::to_string(options.statement_timeout.count() + kAnswerGrace.count()) + "'";
  auto database = std::make_shared<PostgresDatabase>(conninfo, options);
  // At start-up the operator reads the reason on the console.
  if (util::Status pinged = database->Ping(); !pinged.ok()) {
    util::Error error = pinged.error();
    if (!error.detail.empty()) error.message += ": " + error.detail;
    return error;
  }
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

namespace {

std::string CountSql(std::string_view table, const Conditions& where) {
  return "SELECT COUNT(*) AS count FROM " + std::string(table) + where.Where();
}

util::Result<std::int64_t> CountOf(const Rows& rows) {
  if (rows.empty()) return util::Error("count returned no row");
  return rows[0].Int("count");
}

}  // namespace

util::Result<std::int64_t> QueryCount(Executor& executor, std::string_view sql,
                                      const Params& params) {
  util::Result<Rows> rows = executor.Exec(sql, params);
  if (!rows.ok()) return rows.error();
  return CountOf(*rows);
}

util::Result<std::int64_t> CountRows(Executor& executor, std::string_view table,
                                     const Conditions& where) {
  return QueryCount(executor, CountSql(table, where), where.params());
}

util::Result<ListedRows> ListRows(Executor& executor, std::string_view table,
                                  std::string_view columns, const Conditions& where, int limit,
                                  std::int64_t offset, std::string_view order_by) {
  Params params = where.params();
  params.push_back(P(limit));
  params.push_back(P(offset));
  std::string sql =
      "SELECT " + std::string(columns) + " FROM " + std::string(table) + where.Where();
  if (!order_by.empty()) sql += " ORDER BY " + std::string(order_by);
  sql +=
      " LIMIT $" + std::to_string(params.size() - 1) + " OFFSET $" + std::to_string(params.size());
  // The count and the page in one round trip.
  const std::string count_sql = CountSql(table, where);
  const Read reads[] = {{count_sql, &where.params()}, {sql, &params}};
  util::Result<std::vector<Rows>> both = executor.ExecAll(reads);
  if (!both.ok()) return both.error();
  util::Result<std::int64_t> total = CountOf((*both)[0]);
  if (!total.ok()) return total.error();
  return ListedRows{std::move((*both)[1]), *total};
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
