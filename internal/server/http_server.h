#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "internal/http/http_types.h"
#include "internal/util/result.h"

namespace server {

struct ServerOptions {
  std::string port;  // listens on all interfaces
  std::chrono::seconds read_timeout{15};
  std::chrono::seconds write_timeout{15};
  std::chrono::seconds idle_timeout{60};
  std::size_t header_limit = 64 * 1024;
  std::size_t body_limit = 1024 * 1024;  // JSON routes
  // The upload route takes a 10 MiB file plus the multipart framing and fields.
  std::string upload_path = "/api/v1/files/upload";
  std::size_t upload_body_limit = 11 * 1024 * 1024;
  // What the upload route answers to a body over its limit; an empty body
  // keeps the generic 413 answer.
  int upload_too_large_status = 413;
  std::string upload_too_large_body;
  // The upload bodies held at once, in bytes: an upload past it waits before
  // its body is read until earlier ones are done (up to the read time-out,
  // then 503), so the memory uploads take is bounded however many are sent.
  // One upload always passes.
  std::size_t upload_bytes_held_limit = 256 * 1024 * 1024;
  int threads = 0;  // 0: derived from the core count
};

// Answers one parsed request; never sees a socket.
using RequestHandler = std::function<void(http::Request&, http::Response&)>;

// HTTP/1.1 with keep-alive on a fixed set of threads sharing one event loop.
// A request is handled on the thread that read it: handing it to a separate
// worker pool and back costs two thread wake-ups per request, which measured
// five times fewer requests per second on GET /health. A handler waiting on
// the database holds only its own thread; the others keep serving.
class HttpServer {
 public:
  HttpServer(ServerOptions options, RequestHandler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the listening socket.
  util::Status Listen();
  // Serves until Shutdown has finished; call after Listen.
  void Serve();
  // Stops accepting, closes idle connections and lets requests in flight
  // finish until the deadline; an error when the deadline passed first.
  util::Status Shutdown(std::chrono::milliseconds deadline);

  unsigned short port() const;

  struct Impl;  // shared with the connection sessions of the implementation file

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
