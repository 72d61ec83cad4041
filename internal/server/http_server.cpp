#include "internal/server/http_server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "internal/contract/response.h"
#include "internal/logger/app_logger.h"
#include "internal/server/stack_cache.h"
#include "internal/util/memory_release.h"
#include "internal/util/socket_wait.h"

namespace server {

class Session;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// A waiting handler holds no thread, so one loop per core keeps them all busy.
int DefaultThreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// Free coroutine stacks a loop keeps for reuse: at most kStacksKeptPerLoop
// during a burst, kStacksKeptIdle once it is over.
constexpr std::size_t kStacksKeptPerLoop = 128;
constexpr std::size_t kStacksKeptIdle = 8;
// How often the loops give back what a burst left: stacks beyond their cache,
// and the malloc arenas' free memory once a burst ended (that many connections
// closed since the most were open, or a loop freed that many stacks). Smaller
// ebbs of a steady load trim nothing: a trim locks each arena in turn.
constexpr std::chrono::seconds kReleaseEvery{2};
constexpr int kClosedBeforeRelease = 128;
constexpr std::size_t kFreedStacksBeforeRelease = 16;

// The stack allocator handed to asio::spawn; one loop's cache, used only on
// that loop's thread.
struct LoopStacks {
  StackCache* cache;
  boost::context::stack_context allocate() { return cache->Take(); }
  void deallocate(boost::context::stack_context& stack) { cache->Give(stack); }
};

// One event loop and the thread that runs it. A connection lives on one loop
// for its whole life, and so do the coroutines of its requests: nothing of a
// request is shared with another thread, and no lock is taken per request.
// Shared: the database sockets registered with it keep it alive, as the pool
// holding them may outlive the server.
struct Loop : std::enable_shared_from_this<Loop> {
  int index = 0;
  // Outlives io, whose destruction may still free stacks.
  StackCache stacks{kStacksKeptIdle, kStacksKeptPerLoop};
  asio::io_context io{1};
  asio::executor_work_guard<asio::io_context::executor_type> keep_running{io.get_executor()};
  std::unordered_set<std::shared_ptr<Session>> sessions;  // this loop's thread only
  std::thread thread;
};

// How a handler's coroutine waits for a socket: the coroutine suspends until
// the loop's epoll set reports the socket ready or the deadline's timer fires.
class LoopWaiter final : public util::SocketWaiter {
 public:
  LoopWaiter(Loop& loop, asio::yield_context yield) : loop_(loop), yield_(std::move(yield)) {}

  // A one-off socket joins the epoll set for this wait only: registering
  // reports a socket that is ready already.
  bool Wait(int fd, util::Readiness readiness, util::Deadline deadline) override {
    auto registration = std::make_shared<Registration>(loop_.shared_from_this());
    beast::error_code ec;
    registration->descriptor.assign(fd, ec);
    // A socket that cannot be watched counts as unanswering: the caller gives
    // up on it instead of asking again at once.
    if (ec) return false;
    return Await(registration, readiness, deadline);
  }

  // A pooled connection's socket stays in its home loop's epoll set. The set
  // is edge-triggered, so its callers read until the socket is empty before
  // waiting (which libpq's callers do).
  bool Wait(util::WatchedSocket& socket, util::Readiness readiness,
            util::Deadline deadline) override {
    if (socket.home != loop_.index || socket.registration == nullptr) {
      socket.registration.reset();  // leaves the previous loop's set
      auto registration = std::make_shared<Registration>(loop_.shared_from_this());
      beast::error_code ec;
      registration->descriptor.assign(socket.fd(), ec);
      if (ec) return false;
      socket.registration = registration;
      socket.home = loop_.index;
    }
    return Await(std::static_pointer_cast<Registration>(socket.registration), readiness, deadline);
  }

  int Home() const override { return loop_.index; }

 private:
  struct Registration : util::WatchedSocket::Registration {
    std::shared_ptr<Loop> loop;  // outlives descriptor
    asio::posix::stream_descriptor descriptor;
    // Tells a timer's late handler from the current wait's.
    std::uint64_t wait_number = 0;
    explicit Registration(std::shared_ptr<Loop> home)
        : loop(std::move(home)), descriptor(loop->io) {}
    ~Registration() override {
      if (descriptor.is_open()) descriptor.release();  // the socket is its owner's to close
    }
  };

  bool Await(const std::shared_ptr<Registration>& registration, util::Readiness readiness,
             util::Deadline deadline) {
    const std::uint64_t number = ++registration->wait_number;
    asio::steady_timer timer(loop_.io, deadline);
    timer.async_wait([weak = std::weak_ptr(registration), number](beast::error_code ec) {
      const std::shared_ptr<Registration> waiting = weak.lock();
      if (ec || waiting == nullptr || waiting->wait_number != number) return;
      waiting->descriptor.cancel(ec);
    });
    // Other coroutines run on this thread until this one resumes.
    util::SocketWaiter* self = util::ExchangeCurrentWaiter(nullptr);
    beast::error_code ec;
    registration->descriptor.async_wait(readiness == util::Readiness::kReadable
                                            ? asio::posix::stream_descriptor::wait_read
                                            : asio::posix::stream_descriptor::wait_write,
                                        yield_[ec]);
    util::ExchangeCurrentWaiter(self);
    ++registration->wait_number;
    return ec != asio::error::operation_aborted;
  }

  Loop& loop_;
  asio::yield_context yield_;
};

std::string BodyTooLargeAnswer(std::size_t limit) {
  const contract::Response envelope = contract::BuildErrorResponse({contract::NewResponseError(
      "413", "request", "request body too large: at most " + std::to_string(limit) + " bytes")});
  return envelope.ToJson().dump();
}

std::string BusyAnswer() {
  const contract::Response envelope = contract::BuildErrorResponse(
      {contract::NewResponseError("503", "request", "too many uploads at once: try again later")});
  return envelope.ToJson().dump();
}

}  // namespace

struct HttpServer::Impl {
  ServerOptions options;
  RequestHandler handler;
  std::vector<std::shared_ptr<Loop>> loops;
  tcp::acceptor acceptor;  // on the first loop
  asio::steady_timer accept_retry;
  asio::steady_timer release_timer;  // on the first loop
  std::size_t next_loop = 0;         // the accepting loop's thread only
  std::atomic<int> open_sessions{0};
  int most_open_sessions = 0;     // since the last release; the accepting loop's thread only
  std::atomic<int> in_flight{0};  // requests read and not yet answered
  // Reserved by the upload bodies being read or served.
  std::atomic<std::size_t> upload_bytes_held{0};
  std::atomic<bool> shutting_down{false};

  Impl(ServerOptions opts, RequestHandler h)
      : options(std::move(opts)),
        handler(std::move(h)),
        loops(MakeLoops(options.threads)),
        acceptor(loops.front()->io),
        accept_retry(loops.front()->io),
        release_timer(loops.front()->io) {}

  static std::vector<std::shared_ptr<Loop>> MakeLoops(int count) {
    std::vector<std::shared_ptr<Loop>> loops;
    for (int i = 0; i < count; ++i) {
      loops.push_back(std::make_shared<Loop>());
      loops.back()->index = i;
    }
    return loops;
  }

  void Accept();
  void ReleaseAfterBursts();
};

// One connection. Everything it does runs on its loop, one step at a time:
// read a request, run the handler in a coroutine, write the answer, read the
// next.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Loop& loop, HttpServer::Impl& server)
      : remote_address_(PeerAddress(socket)),
        stream_(std::move(socket)),
        loop_(loop),
        server_(server),
        room_timer_(loop.io) {}

  void Start() {
    asio::post(loop_.io, [self = shared_from_this()] {
      self->loop_.sessions.insert(self);
      self->ReadHeader();
    });
  }

  // Called on the loop at shutdown: a connection is closed now unless its
  // request's handler has started (or it was told to go on with 100 Continue)
  // or an answer is still going out; those close after the answer. Part of a
  // request holds nothing up: a client could otherwise keep the server from
  // stopping.
  void CloseIfIdle() {
    if (!busy_) Close();
  }

 private:
  void ReadHeader() {
    if (server_.shutting_down) return Close();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.options.header_limit));
    // The route's limit is known only once the header is read: the parser's
    // own default must not refuse a Content-Length first.
    parser_->body_limit(boost::none);
    stream_.expires_after(first_request_ ? server_.options.read_timeout
                                         : server_.options.idle_timeout);
    bhttp::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    if (ec) return OnReadError(ec);
    first_request_ = false;
    if (BodyFramingIsAmbiguous()) return WriteBadRequest();
    const auto& header = parser_->get();
    const std::string_view target(header.target().data(), header.target().size());
    upload_ = target.substr(0, target.find('?')) == server_.options.upload_path;
    body_limit_ = upload_ ? server_.options.upload_body_limit : server_.options.body_limit;
    if (parser_->content_length().value_or(0) > body_limit_) return WriteTooLarge();
    parser_->body_limit(body_limit_);
    if (upload_) {
      return WaitForUploadRoom(std::chrono::steady_clock::now() + server_.options.read_timeout);
    }
    ReadBodyAfterHeader();
  }

  // An upload reads its body once the bodies held leave room for it; a
  // chunked one reserves the route's whole limit.
  void WaitForUploadRoom(std::chrono::steady_clock::time_point give_up) {
    if (closed_) return;
    if (ReserveUpload(parser_->content_length().value_or(body_limit_))) {
      return ReadBodyAfterHeader();
    }
    if (std::chrono::steady_clock::now() >= give_up) {
      return WriteRaw(503, BusyAnswer(), "application/json");
    }
    room_timer_.expires_after(std::chrono::milliseconds(20));
    room_timer_.async_wait([self = shared_from_this(), give_up](beast::error_code ec) {
      if (ec) return;
      self->WaitForUploadRoom(give_up);
    });
  }

  bool ReserveUpload(std::size_t bytes) {
    std::atomic<std::size_t>& held = server_.upload_bytes_held;
    std::size_t now = held.load();
    do {
      if (now != 0 && now + bytes > server_.options.upload_bytes_held_limit) return false;
    } while (!held.compare_exchange_weak(now, now + bytes));
    reserved_upload_bytes_ = bytes;
    return true;
  }

  void ReleaseUpload() {
    if (reserved_upload_bytes_ == 0) return;
    server_.upload_bytes_held -= reserved_upload_bytes_;
    reserved_upload_bytes_ = 0;
  }

  void ReadBodyAfterHeader() {
    const auto& header = parser_->get();
    stream_.expires_after(server_.options.read_timeout);
    const auto expect = header[bhttp::field::expect];
    if (beast::iequals(expect, "100-continue")) {
      // Clients such as curl wait for this before sending a large body. Once
      // told to go on, the request is in flight: a shutdown waits for it.
      busy_ = true;
      auto interim = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_,
                                                                          header.version());
      bhttp::async_write(stream_, *interim,
                         [self = shared_from_this(), interim](beast::error_code ec, std::size_t) {
                           if (ec) return self->Close();
                           self->ReadBody();
                         });
      return;
    }
    ReadBody();
  }

  // A Transfer-Encoding that does not end in chunked leaves the body's end
  // unknown, and one next to a Content-Length gives it two ends: a proxy in
  // front may read another request boundary than this server, and the rest of
  // the body would be served as a request of its own.
  bool BodyFramingIsAmbiguous() const {
    const auto& header = parser_->get();
    if (header.count(bhttp::field::transfer_encoding) == 0) return false;
    return !parser_->chunked() || header.count(bhttp::field::content_length) > 0;
  }

  void ReadBody() {
    bhttp::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnBody(ec); });
  }

  void OnReadError(beast::error_code ec) {
    if (ec == bhttp::error::body_limit) return WriteTooLarge();
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == asio::error::eof || ec == bhttp::error::partial_message) {
      return Close();
    }
    if (ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category()) {
      return WriteBadRequest();
    }
    Close();
  }

  void OnBody(beast::error_code ec) {
    if (ec) return OnReadError(ec);
    busy_ = true;
    bhttp::request<bhttp::string_body> message = parser_->release();
    http::Request request;
    request.method = std::string(message.method_string());
    if (!request.SetTarget(std::string_view(message.target().data(), message.target().size()))) {
      return WriteBadRequest();
    }
    for (const auto& field : message.base()) {
      request.headers.Add(std::string(field.name_string()), std::string(field.value()));
    }
    request.body = std::move(message.body());
    request.remote_address = remote_address_;
    keep_alive_ = message.keep_alive();
    version_ = message.version();

    ++server_.in_flight;
    stream_.expires_never();  // the handler's time is not the client's read time
    asio::spawn(
        loop_.io, std::allocator_arg, LoopStacks{&loop_.stacks},
        [self = shared_from_this(), request = std::move(request)](
            asio::yield_context yield) mutable { self->Handle(request, std::move(yield)); },
        asio::detached);
  }

  // Runs in the request's coroutine: database waits suspend it, and the loop
  // serves other connections meanwhile.
  void Handle(http::Request& request, asio::yield_context yield) {
    LoopWaiter waiter(loop_, std::move(yield));
    http::Response response;
    {
      util::ScopedWaiter current(waiter);
      try {
        server_.handler(request, response);
      } catch (const std::exception& e) {
        // The pipeline's recovery step answers failures; this is the last line.
        logger::NonContext().Error(std::string("unhandled failure: ") + e.what());
        response = http::Response{};
        response.status = 500;
      }
    }
    // The handler's temporaries are freed by now, and so is the body here;
    // memory a large request took goes back to the system instead of staying
    // in this thread's arena.
    const std::size_t request_bytes = request.body.size();
    std::string().swap(request.body);
    ReleaseUpload();
    util::ReleaseMemoryAfterLargeRequest(request_bytes, response.body.size());
    WriteAnswer(std::move(response));
  }

  void WriteAnswer(http::Response answer) {
    auto out = std::make_shared<bhttp::response<bhttp::string_body>>();
    out->version(version_);
    out->result(static_cast<unsigned>(answer.status));
    for (const auto& [name, value] : answer.headers.all()) out->insert(name, value);
    out->body() = std::move(answer.body);
    out->keep_alive(keep_alive_ && !server_.shutting_down);
    out->prepare_payload();
    Write(out, /*counted=*/true);
  }

  // Answers without involving the handler (malformed input); the connection closes after.
  void WriteRaw(int status, std::string body, const char* content_type) {
    busy_ = true;
    auto out = std::make_shared<bhttp::response<bhttp::string_body>>();
    out->version(11);
    out->result(static_cast<unsigned>(status));
    out->set(bhttp::field::content_type, content_type);
    out->body() = std::move(body);
    out->keep_alive(false);
    out->prepare_payload();
    Write(out, /*counted=*/false, /*unread_input=*/true);
  }

  // A body over its route's limit, refused before it is held whole.
  void WriteTooLarge() {
    const ServerOptions& options = server_.options;
    if (upload_ && !options.upload_too_large_body.empty()) {
      return WriteRaw(options.upload_too_large_status, options.upload_too_large_body,
                      "application/json");
    }
    WriteRaw(413, BodyTooLargeAnswer(body_limit_), "application/json");
  }

  void WriteBadRequest() { WriteRaw(400, "400 Bad Request", "text/plain; charset=utf-8"); }

  void Write(const std::shared_ptr<bhttp::response<bhttp::string_body>>& out, bool counted,
             bool unread_input = false) {
    stream_.expires_after(server_.options.write_timeout);
    bhttp::async_write(
        stream_, *out,
        [self = shared_from_this(), out, counted, unread_input](beast::error_code ec, std::size_t) {
          if (counted) --self->server_.in_flight;
          if (ec) return self->Close();
          // Still busy while lingering: closing at once could destroy the answer.
          if (unread_input) return self->LingerThenClose();
          self->busy_ = false;
          if (!out->keep_alive()) return self->Close();
          self->ReadHeader();
        });
  }

  // After answering a request whose input was not read to the end: half-close,
  // then drop what the client still sends until it closes or a short time
  // passes. Closing with unread input resets the connection, and the reset
  // can destroy the answer before the client has read it.
  void LingerThenClose() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(std::chrono::seconds(2));
    drain_buffer_ = std::make_unique<std::array<char, 16 * 1024>>();
    Drain();
  }

  void Drain() {
    stream_.async_read_some(asio::buffer(*drain_buffer_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->Close();
                              self->Drain();
                            });
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    room_timer_.cancel();
    ReleaseUpload();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.socket().close(ignored);
    --server_.open_sessions;
    loop_.sessions.erase(shared_from_this());
  }

  // The client's address, read once per connection rather than per request.
  static std::string PeerAddress(const tcp::socket& socket) {
    beast::error_code no_peer;
    const tcp::endpoint peer = socket.remote_endpoint(no_peer);
    return no_peer ? std::string() : peer.address().to_string();
  }

  const std::string remote_address_;
  beast::tcp_stream stream_;
  Loop& loop_;
  HttpServer::Impl& server_;
  asio::steady_timer room_timer_;  // an upload's wait for room among the bodies held
  std::size_t reserved_upload_bytes_ = 0;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::size_t body_limit_ = 0;
  bool upload_ = false;  // the request is for the upload route
  bool keep_alive_ = false;
  unsigned version_ = 11;
  bool first_request_ = true;
  // From the handler's start (or a 100 Continue) until the answer is out.
  bool busy_ = false;
  bool closed_ = false;
  // Only while lingering: each open connection would otherwise hold it.
  std::unique_ptr<std::array<char, 16 * 1024>> drain_buffer_;
};

void HttpServer::Impl::Accept() {
  // New connections go to the loops in turn.
  Loop& loop = *loops[next_loop];
  next_loop = (next_loop + 1) % loops.size();
  acceptor.async_accept(loop.io, [this, &loop](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      // Out of file descriptors and the like: pause rather than spin.
      logger::NonContext().Error("accept failed: " + ec.message());
      accept_retry.expires_after(std::chrono::milliseconds(100));
      accept_retry.async_wait([this](beast::error_code) {
        if (!shutting_down) Accept();
      });
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    most_open_sessions = std::max(most_open_sessions, ++open_sessions);
    std::make_shared<Session>(std::move(socket), loop, *this)->Start();
    if (!shutting_down) Accept();
  });
}

// Every kReleaseEvery on the first loop: each loop settles its stack cache,
// and the arenas are trimmed when a burst of connections or requests ended.
// Under steady load nothing is freed: the cache keeps what the last period used.
void HttpServer::Impl::ReleaseAfterBursts() {
  release_timer.expires_after(kReleaseEvery);
  release_timer.async_wait([this](beast::error_code ec) {
    if (ec || shutting_down) return;
    const int open = open_sessions;
    if (most_open_sessions - open >= kClosedBeforeRelease) util::ReleaseFreeMemory();
    most_open_sessions = open;
    for (auto& loop : loops) {
      asio::post(loop->io, [&stacks = loop->stacks] {
        if (stacks.Settle() >= kFreedStacksBeforeRelease) util::ReleaseFreeMemory();
      });
    }
    ReleaseAfterBursts();
  });
}

HttpServer::HttpServer(ServerOptions options, RequestHandler handler) {
  if (options.threads <= 0) options.threads = DefaultThreads();
  impl_ = std::make_unique<Impl>(std::move(options), std::move(handler));
}

HttpServer::~HttpServer() {
  for (auto& loop : impl_->loops) loop->io.stop();
  for (auto& loop : impl_->loops) {
    if (loop->thread.joinable()) loop->thread.join();
  }
}

util::Status HttpServer::Listen() {
  unsigned short port = 0;
  const std::string& text = impl_->options.port;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return util::Error("listen tcp: address :" + text + ": invalid port");
  }
  beast::error_code error;
  tcp::acceptor& acceptor = impl_->acceptor;
  // Dual-stack where IPv6 exists, else IPv4 only.
  tcp::endpoint endpoint(asio::ip::address_v6::any(), port);
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(asio::ip::v6_only(false), error);
  if (error) {
    if (acceptor.is_open()) acceptor.close(error);
    endpoint = tcp::endpoint(asio::ip::address_v4::any(), port);
    error.clear();
    acceptor.open(endpoint.protocol(), error);
  }
  if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    return util::Error("listen tcp :" + text + ": " + error.message());
  }
  return util::Ok();
}

void HttpServer::Serve() {
  impl_->Accept();
  impl_->ReleaseAfterBursts();
  for (auto& loop : impl_->loops) {
    loop->thread = std::thread([&io = loop->io] { io.run(); });
  }
  for (auto& loop : impl_->loops) loop->thread.join();
}

util::Status HttpServer::Shutdown(std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  impl_->shutting_down = true;
  asio::post(impl_->loops.front()->io, [this] {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
  });
  for (auto& loop : impl_->loops) {
    asio::post(loop->io, [&loop = *loop] {
      const std::vector<std::shared_ptr<Session>> open(loop.sessions.begin(), loop.sessions.end());
      for (const auto& session : open) session->CloseIfIdle();
    });
  }
  // Requests in flight finish on their loops; nothing here holds them up.
  bool finished = false;
  while (!(finished = impl_->in_flight == 0 && impl_->open_sessions == 0) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (auto& loop : impl_->loops) loop->io.stop();
  if (!finished) return util::Error("context deadline exceeded");
  return util::Ok();
}

unsigned short HttpServer::port() const {
  beast::error_code ignored;
  return impl_->acceptor.local_endpoint(ignored).port();
}

}  // namespace server
