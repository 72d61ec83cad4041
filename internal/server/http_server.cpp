#include "internal/server/http_server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "internal/contract/response.h"
#include "internal/logger/app_logger.h"

namespace server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// Handlers may wait on the database, so there are more threads than cores:
// while some wait, the others keep serving.
int DefaultThreads() {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::max(8, cores * 2);
}

std::string BodyTooLargeAnswer(std::size_t limit) {
  const contract::Response envelope = contract::BuildErrorResponse({contract::NewResponseError(
      "413", "request", "request body too large: at most " + std::to_string(limit) + " bytes")});
  return envelope.ToJson().dump();
}

}  // namespace

class Session;

struct HttpServer::Impl {
  ServerOptions options;
  RequestHandler handler;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer accept_retry{io};
  std::vector<std::thread> threads;

  std::mutex mutex;
  std::condition_variable drained;
  std::unordered_set<std::shared_ptr<Session>> sessions;
  int in_flight = 0;  // requests read and not yet answered
  std::atomic<bool> shutting_down{false};

  Impl(ServerOptions opts, RequestHandler h) : options(std::move(opts)), handler(std::move(h)) {}

  void Accept();
  void Forget(const std::shared_ptr<Session>& session) {
    std::lock_guard lock(mutex);
    sessions.erase(session);
    drained.notify_all();
  }
  void RequestStarted() {
    std::lock_guard lock(mutex);
    ++in_flight;
  }
  void RequestFinished() {
    std::lock_guard lock(mutex);
    --in_flight;
    drained.notify_all();
  }
};

// One connection. Everything it does runs on its strand, one step at a time:
// read a request, hand it to the handler, write the answer, read the next.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, HttpServer::Impl& server)
      : stream_(std::move(socket)), server_(server) {}

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
  }

  // Called at shutdown: an idle connection is closed now, a busy one (also one
  // that has sent part of a request) after its answer.
  void CloseIfIdle() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      const bool request_begun = self->parser_ && self->parser_->got_some();
      if (!self->busy_ && !request_begun) self->Close();
    });
  }

 private:
  void ReadHeader() {
    if (server_.shutting_down) return Close();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.options.header_limit));
    stream_.expires_after(first_request_ ? server_.options.read_timeout
                                         : server_.options.idle_timeout);
    bhttp::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    if (ec) return OnReadError(ec);
    first_request_ = false;
    busy_ = true;
    const auto& header = parser_->get();
    const std::string_view target(header.target().data(), header.target().size());
    const bool upload = target.substr(0, target.find('?')) == server_.options.upload_path;
    body_limit_ = upload ? server_.options.upload_body_limit : server_.options.body_limit;
    parser_->body_limit(body_limit_);
    stream_.expires_after(server_.options.read_timeout);
    const auto expect = header[bhttp::field::expect];
    if (beast::iequals(expect, "100-continue")) {
      // Clients such as curl wait for this before sending a large body.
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

  void ReadBody() {
    bhttp::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnBody(ec); });
  }

  void OnReadError(beast::error_code ec) {
    if (ec == bhttp::error::body_limit) {
      return WriteRaw(413, BodyTooLargeAnswer(body_limit_), "application/json");
    }
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == asio::error::eof || ec == bhttp::error::partial_message) {
      return Close();
    }
    if (ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category()) {
      return WriteRaw(400, "400 Bad Request", "text/plain; charset=utf-8");
    }
    Close();
  }

  void OnBody(beast::error_code ec) {
    if (ec) return OnReadError(ec);
    bhttp::request<bhttp::string_body> message = parser_->release();
    http::Request request;
    request.method = std::string(message.method_string());
    if (!request.SetTarget(std::string_view(message.target().data(), message.target().size()))) {
      return WriteRaw(400, "400 Bad Request", "text/plain; charset=utf-8");
    }
    for (const auto& field : message.base()) {
      request.headers.Add(std::string(field.name_string()), std::string(field.value()));
    }
    request.body = std::move(message.body());
    keep_alive_ = message.keep_alive();
    version_ = message.version();

    server_.RequestStarted();
    stream_.expires_never();  // the handler's time is not the client's read time
    http::Response response;
    try {
      server_.handler(request, response);
    } catch (const std::exception& e) {
      // The pipeline's recovery step answers failures; this is the last line.
      logger::NonContext().Error(std::string("unhandled failure: ") + e.what());
      response = http::Response{};
      response.status = 500;
    }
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

  void Write(const std::shared_ptr<bhttp::response<bhttp::string_body>>& out, bool counted,
             bool unread_input = false) {
    stream_.expires_after(server_.options.write_timeout);
    bhttp::async_write(
        stream_, *out,
        [self = shared_from_this(), out, counted, unread_input](beast::error_code ec, std::size_t) {
          if (counted) self->server_.RequestFinished();
          self->busy_ = false;
          if (ec) return self->Close();
          if (unread_input) return self->LingerThenClose();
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
    Drain();
  }

  void Drain() {
    stream_.async_read_some(asio::buffer(drain_buffer_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->Close();
                              self->Drain();
                            });
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.socket().close(ignored);
    server_.Forget(shared_from_this());
  }

  beast::tcp_stream stream_;
  HttpServer::Impl& server_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::size_t body_limit_ = 0;
  bool keep_alive_ = false;
  unsigned version_ = 11;
  bool first_request_ = true;
  bool busy_ = false;
  bool closed_ = false;
  std::array<char, 16 * 1024> drain_buffer_{};
};

void HttpServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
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
    auto session = std::make_shared<Session>(std::move(socket), *this);
    {
      std::lock_guard lock(mutex);
      sessions.insert(session);
    }
    session->Start();
    if (!shutting_down) Accept();
  });
}

HttpServer::HttpServer(ServerOptions options, RequestHandler handler) {
  if (options.threads <= 0) options.threads = DefaultThreads();
  impl_ = std::make_unique<Impl>(std::move(options), std::move(handler));
}

HttpServer::~HttpServer() {
  impl_->io.stop();
  for (std::thread& thread : impl_->threads) {
    if (thread.joinable()) thread.join();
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
  for (int i = 0; i < impl_->options.threads; ++i) {
    impl_->threads.emplace_back([this] { impl_->io.run(); });
  }
  for (std::thread& thread : impl_->threads) thread.join();
  impl_->threads.clear();
}

util::Status HttpServer::Shutdown(std::chrono::milliseconds deadline) {
  impl_->shutting_down = true;
  asio::post(impl_->io, [this] {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
  });
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(impl_->mutex);
    open.assign(impl_->sessions.begin(), impl_->sessions.end());
  }
  for (const auto& session : open) session->CloseIfIdle();
  open.clear();

  std::unique_lock lock(impl_->mutex);
  const bool finished = impl_->drained.wait_for(
      lock, deadline, [this] { return impl_->in_flight == 0 && impl_->sessions.empty(); });
  lock.unlock();
  impl_->io.stop();
  if (!finished) return util::Error("context deadline exceeded");
  return util::Ok();
}

unsigned short HttpServer::port() const {
  beast::error_code ignored;
  return impl_->acceptor.local_endpoint(ignored).port();
}

}  // namespace server
