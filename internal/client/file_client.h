#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "config/configs.h"
#include "internal/util/result.h"
#include "internal/util/worker_pool.h"

namespace client {

// The object store the uploads go to.
class FileClient {
 public:
  virtual ~FileClient() = default;
  // Stores content under file_name (its leading "/" is not part of the key),
  // readable by anyone; answers the public URL. Fails with the store's answer
  // when it refuses, or when it does not answer within the client's time-out.
  virtual util::Result<std::string> UploadFile(const std::string& file_name,
                                               std::string_view content,
                                               std::string_view content_type) = 0;
  // Host URL + bucket + file name, nothing added between; empty for an empty name.
  virtual std::string GetPublicURL(const std::string& file_name) const = 0;
};

// An S3-compatible store reached path-style (endpoint/bucket/key) with
// SigV4-signed PUTs in region us-east-1. The call runs on a worker pool of
// the client's own, so the loop that asked serves other requests meanwhile,
// and a store that hangs holds none of the threads that hash passwords.
class S3FileClientImpl final : public FileClient {
 public:
  explicit S3FileClientImpl(config::S3Config config);

  util::Result<std::string> UploadFile(const std::string& file_name, std::string_view content,
                                       std::string_view content_type) override;
  std::string GetPublicURL(const std::string& file_name) const override;

 private:
  util::Status Put(const std::string& key, std::string_view content,
                   std::string_view content_type) const;

  config::S3Config config_;
  std::chrono::milliseconds timeout_;
  util::WorkerPool pool_;
};

// The object key of a file name: without its leading "/", every byte but
// A-Z a-z 0-9 - . _ ~ and "/" percent-encoded, as S3 encodes it when it signs.
std::string ObjectKeyPath(std::string_view file_name);

}  // namespace client
