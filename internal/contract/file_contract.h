#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/response.h"
#include "internal/util/result.h"

namespace contract {

// The upload form's file part; content points into the request body.
struct UploadedFile {
  std::string original_name;
  std::optional<std::string> content_type;
  std::string_view content;
};

// Read from the upload form's fields; metadata has no field, so it is absent.
struct UploadFileRequest {
  std::optional<std::string> file_type;  // absent when the field is empty
  std::optional<bool> is_public;         // a text that is no flag is left absent
  std::optional<Json> metadata;
};

// An absent field leaves the stored value unchanged; metadata replaces the
// whole stored object.
struct UpdateFileRequest {
  std::optional<bool> is_public;
  std::optional<Json> metadata;

  static util::Result<UpdateFileRequest> FromJson(std::string_view body);
};

struct FileResponse {
  std::string id;
  std::string organization_id;
  std::string user_id;
  std::string file_name;
  std::string original_name;
  std::string file_url;
  std::int64_t file_size = 0;
  std::string mime_type;
  std::string file_type;
  std::string upload_path;
  bool is_public = true;
  std::optional<Json> metadata;  // the key is left out when absent
  std::string created_at;        // RFC 3339
  std::string updated_at;

  Json ToJson() const;
};

// Every record at once: page 1 of 1, limit and total_count the number of files.
struct ListFilesResponse {
  std::vector<FileResponse> files;
  std::int64_t total_count = 0;
  int page = 1;
  std::int64_t limit = 0;
  int total_pages = 1;

  Json ToJson() const;
};

}  // namespace contract
