/*
 * Sends HTTP requests to the server under test in two ways. HttpClient::Send performs a whole
 * request through libcurl, while RawConnection works on a plain loopback socket, so a test
 * controls the exact bytes and when they go out. The raw read methods all collect into one buffer
 * through ReadSome, and each turns its timeout into a deadline that covers all its reads together.
 */
#include "tests/support/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace testsupport {
namespace {

size_t CollectBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  // libcurl may deliver a body in several pieces, hence the append, and it aborts the transfer
  // when the returned count differs from what it passed.
  return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* target) {
  const std::string line(data, size * count);
  const auto colon = line.find(':');
  // The status line "HTTP/1.1 200 OK" and the closing blank line hold no colon and are passed
  // over. "Content-Type: text/html" is stored as "content-type" with "text/html", and a repeated
  // header keeps its last value.
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
  }
  return size * count;
}

}  // namespace

HttpAnswer HttpClient::Send(const std::string& method, const std::string& path,
                            const std::string& body,
                            const std::vector<std::string>& headers) const {
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw std::runtime_error("curl_easy_init failed");
  HttpAnswer answer;
  const std::string url = base_url_ + path;
  curl_slist* list = nullptr;
  for (const std::string& header : headers) list = curl_slist_append(list, header.c_str());
  // Sent bodies are JSON unless a test names another type.
  if (!body.empty() && std::none_of(headers.begin(), headers.end(), [](const std::string& h) {
        return h.rfind("Content-Type:", 0) == 0;
      })) {
    list = curl_slist_append(list, "Content-Type: application/json");
  }
  // A header name without a value removes the one libcurl would add itself. Otherwise a larger
  // body could be held back while libcurl waits for a 100 Continue answer.
  list = curl_slist_append(list, "Expect:");
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
  // Keeps libcurl from using signals for timeouts, which matters when several threads send at
  // once.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
  // A POST or PUT without a body still takes this path and so announces a length of 0. The
  // explicit size lets a body contain NUL bytes. libcurl does not copy the body, which must live
  // until the transfer ends.
  if (!body.empty() || method == "POST" || method == "PUT") {
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &answer.headers);
  const CURLcode code = curl_easy_perform(curl.get());
  // Freed only after the transfer, which reads the list, and before the throw below, so the error
  // path releases it too.
  curl_slist_free_all(list);
  // Only transport failures throw; an answer such as 404 is returned with its status.
  if (code != CURLE_OK) {
    throw std::runtime_error(method + " " + url + ": " + curl_easy_strerror(code));
  }
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

namespace {

// A connected socket to 127.0.0.1:port, or -1 when the connection is refused.
int ConnectLoopback(unsigned short port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // Clamped at 0 because poll takes a negative timeout as an endless wait.
  return static_cast<int>(std::max<long long>(0, left.count()));
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), ::tolower);
  return text;
}

// The Content-Length of an answer's header block, 0 when there is none.
std::size_t ContentLength(const std::string& header_block) {
  const std::string lower = Lower(header_block);
  // The leading line break makes the name start a line, so "X-Content-Length:" does not match. The
  // searched text is 17 characters long, which is the offset to the number below.
  const auto at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::stoul(lower.substr(at + 17));
}

}  // namespace

std::string RawExchange(unsigned short port, const std::string& bytes, int timeout_ms) {
  RawConnection connection(port);
  connection.Send(bytes);
  return connection.ReadUntilClosed(timeout_ms);
}

RawConnection::RawConnection(unsigned short port) : fd_(ConnectLoopback(port)) {
  if (fd_ < 0) throw std::runtime_error("connect to port " + std::to_string(port) + " failed");
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::Send(std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // The kernel may accept only part of the bytes, so the loop goes on from the count already
    // sent. MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
    // that would end the test process.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool RawConnection::ReadSome(int timeout_ms) {
  if (peer_closed_) return false;
  pollfd waiting{fd_, POLLIN, 0};
  // A timeout returns false without marking the peer closed, so a later call can still read more.
  if (poll(&waiting, 1, timeout_ms) <= 0) return false;
  char buffer[8192];
  const ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
  if (n <= 0) {
    peer_closed_ = true;  // an orderly close or a reset: nothing more will come
    return false;
  }
  received_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

const std::string& RawConnection::ReadUntil(std::string_view marker, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // Also ends on a timeout or a close, so the returned text may lack the marker. The search covers
  // everything received so far, including answers ReadResponse has already handed out.
  while (received_.find(marker) == std::string::npos && ReadSome(MillisecondsLeft(deadline))) {
  }
  return received_;
}

std::string RawConnection::ReadResponse(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    // Parsing starts at consumed_, so several answers on one connection come out one by one. With
    // 50 bytes received, a 40-byte header block and a Content-Length of 5, the first 45 are
    // returned and 5 stay for the next call. An empty string means that no complete answer
    // arrived.
    const auto header_end = received_.find("\r\n\r\n", consumed_);
    if (header_end != std::string::npos) {
      const std::size_t body_start = header_end + 4;
      const std::size_t end =
          body_start + ContentLength(received_.substr(consumed_, body_start - consumed_));
      if (received_.size() >= end) {
        std::string answer = received_.substr(consumed_, end - consumed_);
        consumed_ = end;
        return answer;
      }
    }
    if (!ReadSome(MillisecondsLeft(deadline))) return {};
  }
}

const std::string& RawConnection::ReadUntilClosed(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (ReadSome(MillisecondsLeft(deadline))) {
  }
  // Holds all bytes since the connection was opened, and is returned after a timeout as well as
  // after a close.
  return received_;
}

bool AcceptsConnections(unsigned short port) {
  const int fd = ConnectLoopback(port);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace testsupport
