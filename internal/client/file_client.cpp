/*
 * Sends uploads to an S3-compatible store through libcurl. UploadFile encodes the name into an
 * object key, hands Put to the client's own pool, and answers the public URL once Put succeeds.
 * Put builds the signed request on its thread's reusable handle and turns the transport result and
 * HTTP status into a Status. The configuration and time-out are set in the constructor and only
 * read afterwards, so concurrent uploads need no lock for them.
 */
#include "internal/client/file_client.h"

#include <curl/curl.h>
#include <openssl/sha.h>

#include <memory>

namespace client {
namespace {

constexpr std::chrono::milliseconds kDefaultTimeout{30000};
constexpr std::chrono::milliseconds kConnectTimeout{5000};
// Uploads sent to the store at once; more wait for a thread, up to kStartBy.
constexpr int kStoreThreads = 32;
constexpr std::chrono::seconds kStartBy{10};

// Writes each digest byte as two lower-case digits, high half first: 0x3F becomes "3f", and 32
// bytes become 64 characters.
std::string HexSha256(std::string_view content) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * SHA256_DIGEST_LENGTH);
  for (const unsigned char byte : digest) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 0x0F]);
  }
  return hex;
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
  auto& text = *static_cast<std::string*>(out);
  // An error document is a few hundred bytes; the rest is not needed.
  if (text.size() < 4096) text.append(data, std::min(size * count, 4096 - text.size()));
  // Reports the whole chunk even when part was dropped, because libcurl aborts the transfer on a
  // smaller count. With 4000 bytes held and 1000 arriving, 96 are kept and 1000 reported.
  return size * count;
}

// The <Code> of an S3 error document, or empty.
std::string ErrorCode(const std::string& document) {
  const std::size_t start = document.find("<Code>");
  if (start == std::string::npos) return {};
  const std::size_t end = document.find("</Code>", start);
  if (end == std::string::npos) return {};
  // 6 is the length of "<Code>". In "<Code>AccessDenied</Code>" start is 0 and end is 18, which
  // leaves 12 characters from position 6.
  return document.substr(start + 6, end - start - 6);
}

struct CurlCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One handle per pool thread, so its connections to the store are kept open
// between uploads.
CURL* ThreadHandle() {
  thread_local std::unique_ptr<CURL, CurlCleanup> handle(curl_easy_init());
  // The reset drops the previous upload's options, among them pointers to locals of a Put that has
  // returned, but keeps open connections. Put must therefore set every option again.
  if (handle != nullptr) curl_easy_reset(handle.get());
  return handle.get();
}

}  // namespace

std::string ObjectKeyPath(std::string_view file_name) {
  while (!file_name.empty() && file_name.front() == '/') file_name.remove_prefix(1);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string key;
  for (const char c : file_name) {
    // char may be signed; without the cast a byte such as 0xC3 could be negative and index outside
    // kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '/';
    if (plain) {
      key.push_back(c);
    } else {
      // A space, 0x20, becomes "%20". The digits are upper-case, as SigV4 demands for encoded
      // paths.
      key.push_back('%');
      key.push_back(kHex[byte >> 4]);
      key.push_back(kHex[byte & 0x0F]);
    }
  }
  return key;
}

// timeout_ reads config_ rather than the moved-from parameter, so config_ must stay declared
// before it. A configured time-out of zero or less selects the 30-second default.
S3FileClientImpl::S3FileClientImpl(config::S3Config config)
    : config_(std::move(config)),
      timeout_(config_.timeout_ms > 0 ? std::chrono::milliseconds(config_.timeout_ms)
                                      : kDefaultTimeout),
      pool_(kStoreThreads) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

std::string S3FileClientImpl::GetPublicURL(const std::string& file_name) const {
  if (file_name.empty()) return {};
  return config_.GetHostURL() + config_.GetBucketName() + file_name;
}

util::Result<std::string> S3FileClientImpl::UploadFile(const std::string& file_name,
                                                       std::string_view content,
                                                       std::string_view content_type) {
  const std::string key = ObjectKeyPath(file_name);
  // The lambda borrows key and content by reference, so they must outlive the task. kStartBy
  // limits the wait for a thread and timeout_ the transfer itself: with the default, 10 + 30
  // seconds at worst.
  std::optional<util::Status> put = pool_.Run([&] { return Put(key, content, content_type); },
                                              std::chrono::steady_clock::now() + kStartBy);
  if (!put.has_value()) return util::Error("object store busy: no worker free to send the file");
  if (!put->ok()) return put->error();
  return GetPublicURL(file_name);
}

util::Status S3FileClientImpl::Put(const std::string& key, std::string_view content,
                                   std::string_view content_type) const {
  CURL* curl = ThreadHandle();
  if (curl == nullptr) return util::Error("object store: cannot start a request");
  std::string endpoint = config_.GetEndpoint();
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  const std::string url = endpoint + "/" + config_.GetBucketName() + "/" + key;
  const std::string credentials = config_.GetAccessKeyID() + ":" + config_.GetAccessKeySecret();

  std::unique_ptr<curl_slist, ListCleanup> headers;
  const auto add = [&headers](const std::string& header) {
    // Appending returns the list's head, usually the same pointer. release gives up ownership
    // first; otherwise reset would free the list it is about to keep.
    headers.reset(curl_slist_append(headers.release(), header.c_str()));
  };
  add("x-amz-acl: public-read");
  add("x-amz-content-sha256: " + HexSha256(content));
  add("Content-Type: " + std::string(content_type));

  std::string answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // CURLOPT_POSTFIELDS alone would make this a POST; the custom request changes the method to PUT
  // and still sends the body from memory.
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
  // libcurl does not copy this buffer, so content must live until curl_easy_perform returns. The
  // explicit size matters because a string_view has no terminating zero and a file may contain
  // zero bytes.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, content.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(content.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, "aws:amz:us-east-1:s3");
  curl_easy_setopt(curl, CURLOPT_USERPWD, credentials.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  // Keeps libcurl from using signals for its time-outs, which is unsafe in a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);

  const CURLcode done = curl_easy_perform(curl);
  // CURLE_OK means only that an HTTP exchange completed; a 403 also gets past this test and is
  // judged by its status below.
  if (done != CURLE_OK) {
    return util::Error(std::string("object store unavailable: ") + curl_easy_strerror(done));
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // Integer division accepts 200 to 299. A redirect such as 307 gives 3 and counts as a refusal,
  // since following redirects is not switched on.
  if (status / 100 == 2) return util::Ok();
  const std::string code = ErrorCode(answer);
  return util::Error("object store refused the file: status " + std::to_string(status) +
                     (code.empty() ? std::string() : " " + code));
}

}  // namespace client
