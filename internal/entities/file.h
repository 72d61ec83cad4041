#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "internal/entities/json_columns.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// A row of "files": one uploaded object and where it can be read.
struct File {
  util::Uuid id;
  util::Uuid organization_id;
  util::Uuid user_id;
  std::string file_name;  // the storage key, "/public/..."; unique
  std::string original_name;
  std::string file_url;
  std::int64_t file_size = 0;
  std::string mime_type;
  std::string file_type;
  std::string upload_path;  // the same as file_name
  bool is_public = true;
  std::optional<Metadata> metadata;  // NULL when none was sent
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

}  // namespace entities
