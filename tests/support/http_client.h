#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct HttpAnswer {
  long status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  nlohmann::ordered_json Json() const { return nlohmann::ordered_json::parse(body); }
  std::string Header(const std::string& lower_name) const {
    const auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// A small blocking HTTP/1.1 client over libcurl; redirects are not followed.
class HttpClient {
 public:
  explicit HttpClient(std::string base_url) : base_url_(std::move(base_url)) {}

  HttpAnswer Send(const std::string& method, const std::string& path, const std::string& body = {},
                  const std::vector<std::string>& headers = {}) const;
  HttpAnswer Get(const std::string& path, const std::vector<std::string>& headers = {}) const {
    return Send("GET", path, {}, headers);
  }

  const std::string& base_url() const { return base_url_; }

 private:
  std::string base_url_;
};

// Sends raw bytes on a new TCP connection to 127.0.0.1:port and returns what
// the server answers until it closes the connection or the timeout passes.
std::string RawExchange(unsigned short port, const std::string& bytes, int timeout_ms = 5000);

// A TCP connection to 127.0.0.1:port for tests that send a request in pieces
// or keep a connection open. The constructor throws when the connection is refused.
class RawConnection {
 public:
  explicit RawConnection(unsigned short port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Sends every byte; false when the peer is gone.
  bool Send(std::string_view bytes);
  // Reads until the text received so far (by every Read call) contains marker,
  // or the timeout passes; returns everything received so far.
  const std::string& ReadUntil(std::string_view marker, int timeout_ms = 5000);
  // Reads one complete answer (status line, headers and a Content-Length
  // body) after what earlier calls consumed, and returns its text ("" on timeout).
  std::string ReadResponse(int timeout_ms = 5000);
  // Reads until the peer closes or the timeout passes; returns everything received.
  const std::string& ReadUntilClosed(int timeout_ms = 5000);
  // True once the peer has closed its side.
  bool PeerClosed() const { return peer_closed_; }

 private:
  // One recv within the timeout; false on timeout, close or error.
  bool ReadSome(int timeout_ms);

  int fd_ = -1;
  std::string received_;
  std::size_t consumed_ = 0;  // bytes of received_ already handed out by ReadResponse
  bool peer_closed_ = false;
};

// True when a TCP connection to 127.0.0.1:port is accepted right now.
bool AcceptsConnections(unsigned short port);

}  // namespace testsupport
