#pragma once

#include <cstddef>
#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/file_service.h"
#include "internal/transformer/transformer.h"
#include "internal/validator/file_validator.h"

namespace handler {

// The most bytes an upload request's body may hold: the largest file plus
// room for the form's framing and fields. The transport refuses a larger body
// while it streams in, before holding it whole.
inline constexpr std::size_t kMaxUploadFormBytes = processor::kMaxUploadBytes + 64 * 1024;

// The answer to an upload whose body passes kMaxUploadFormBytes: the same as
// to a file over the limit that the form's framing let through.
http::Response UploadTooLargeAnswer();

// Answers in the file message envelope; every operation acts inside the
// caller's organization.
class FileHandler final {
 public:
  FileHandler(std::shared_ptr<service::FileService> service,
              std::shared_ptr<validator::FileValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  void GetFilesByOrganization(http::Request& request, http::Response& response) const;
  void GetFilesByUser(http::Request& request, http::Response& response) const;
  void GetFileByID(http::Request& request, http::Response& response) const;
  void UploadFile(http::Request& request, http::Response& response) const;
  void UpdateFile(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::FileService> service_;
  std::shared_ptr<validator::FileValidator> validator_;
  transformer::ResponseTransformer answer_;
};

}  // namespace handler
