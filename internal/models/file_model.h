#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

// The file types, the exact texts stored in file_type.
inline constexpr std::string_view kFileTypeImage = "image";
inline constexpr std::string_view kFileTypeDocument = "document";
inline constexpr std::string_view kFileTypeVideo = "video";
inline constexpr std::string_view kFileTypeAudio = "audio";
inline constexpr std::string_view kFileTypeArchive = "archive";
inline constexpr std::string_view kFileTypeOther = "other";

// The file part of an upload form. content points into the request body.
struct FileUpload {
  std::string original_name;
  std::optional<std::string> content_type;
  std::string_view content;
};

struct UploadFileRequest {
  std::optional<std::string> file_type;
  std::optional<bool> is_public;  // absent: public
  std::optional<nlohmann::ordered_json> metadata;
};

// An absent field leaves the stored value; metadata replaces the stored object.
struct UpdateFileRequest {
  std::optional<bool> is_public;
  std::optional<nlohmann::ordered_json> metadata;
};

struct FileResponse {
  util::Uuid id;
  util::Uuid organization_id;
  util::Uuid user_id;
  std::string file_name;
  std::string original_name;
  std::string file_url;
  std::int64_t file_size = 0;
  std::string mime_type;
  std::string file_type;
  std::string upload_path;
  bool is_public = true;
  std::optional<nlohmann::ordered_json> metadata;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

// Every matching record at once: one page holding them all.
struct ListFilesResponse {
  std::vector<FileResponse> files;
};

}  // namespace models
