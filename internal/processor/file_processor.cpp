/*
 * Reads, edits and uploads file records inside one organization and answers with mapped responses.
 * Reads go straight to the repository, and an update runs in a transaction on a locked row. An
 * upload checks the request, builds the row, lets InsertUnderFreeName claim a unique name in the
 * database and only then sends the content to the store under that name. The insert and the store
 * call share no transaction, so a failed store is undone by deleting the row.
 */
#include "internal/processor/file_processor.h"

#include <algorithm>

#include "internal/logger/app_logger.h"
#include "internal/mappers/file_mapper.h"
#include "internal/processor/file_naming.h"
#include "internal/util/string_util.h"

namespace processor {
namespace {

constexpr std::string_view kDefaultContentType = "application/octet-stream";
// Names taken at once by other uploads before this one gives up; each retry
// takes a new suffix.
constexpr int kNameAttempts = 5;
// The columns' widths, in characters.
constexpr std::size_t kMaxOriginalName = 255;
constexpr std::size_t kMaxMimeType = 100;

// Tags a broken rule with its own kind; errors of the repository and the store are wrapped and
// passed up instead.
util::Error Refused(std::string message) {
  return util::Error(std::move(message), util::ErrorKind::kRefused);
}

// The client's texts must fit their columns as text the database takes.
util::Status CheckClientText(std::string_view text, std::size_t max_characters,
                             std::string_view what) {
  // The encoding comes first, since counting characters only makes sense on valid UTF-8.
  if (!util::IsDatabaseText(text)) return Refused(std::string(what) + " must be UTF-8 text");
  // The limit counts characters, not bytes: 200 two-byte letters take 400 bytes and still pass a
  // limit of 255. A text is too long when its prefix of that many characters is shorter than the
  // whole.
  if (util::CharacterPrefix(text, max_characters).size() != text.size()) {
    return Refused(std::string(what) + " must be at most " + std::to_string(max_characters) +
                   " characters");
  }
  return util::Ok();
}

std::int64_t Nanoseconds(util::Timestamp at) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

models::ListFilesResponse ToList(const std::vector<entities::File>& rows) {
  models::ListFilesResponse list;
  for (const entities::File& row : rows) list.files.push_back(mappers::FileEntityToResponse(row));
  return list;
}

}  // namespace

util::Result<models::FileResponse> FileProcessorImpl::GetFileByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::File> file = files_->GetByID(*db_, scope, id);
  if (!file.ok()) return file.error().Wrap("failed to get file");
  return mappers::FileEntityToResponse(*file);
}

util::Result<models::ListFilesResponse> FileProcessorImpl::GetFileByOrganizationID(
    const util::OrganizationScope& scope) {
  util::Result<std::vector<entities::File>> rows = files_->GetByOrganizationID(*db_, scope);
  if (!rows.ok()) return rows.error().Wrap("failed to get files by organization");
  return ToList(*rows);
}

util::Result<models::ListFilesResponse> FileProcessorImpl::GetFileByUserID(
    const util::OrganizationScope& scope, const util::Uuid& user_id) {
  util::Result<std::vector<entities::File>> rows = files_->GetByUserID(*db_, scope, user_id);
  if (!rows.ok()) return rows.error().Wrap("failed to get files by user");
  return ToList(*rows);
}

util::Result<models::FileResponse> FileProcessorImpl::UpdateFile(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const models::UpdateFileRequest& request) {
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::FileResponse> {
    // The lock lasts until the transaction ends, so two edits of one file follow each other and
    // neither writes back values read before the other's change.
    util::Result<entities::File> file = files_->GetByIDForUpdate(tx, scope, id);
    if (!file.ok()) return file.error().Wrap("failed to get file");
    mappers::UpdateFileEntityFromRequest(*file, request);
    if (util::Status saved = files_->Update(tx, scope, *file); !saved.ok()) {
      return saved.error().Wrap("failed to update file");
    }
    return mappers::FileEntityToResponse(*file);
  });
}

util::Status FileProcessorImpl::InsertUnderFreeName(const util::OrganizationScope& scope,
                                                    entities::File& file) {
  // Each retry adds its suffix to this first name, not to the previous attempt's, so suffixes do
  // not pile up.
  const std::string wanted = file.file_name;
  std::int64_t last_suffix = 0;
  for (int attempt = 1;; ++attempt) {
    // Path and URL derive from the name and are set again for each attempt. On success file holds
    // the name its row was stored under.
    file.upload_path = file.file_name;
    file.file_url = storage_->GetPublicURL(file.file_name);
    util::Status inserted = files_->Create(*db_, scope, file);
    if (inserted.ok()) return inserted;
    // Only a taken name is worth another try; other errors end the loop at once. Five attempts
    // mean the plain name and four suffixed ones.
    if (!inserted.error().IsUniqueViolation() || attempt == kNameAttempts) {
      return inserted.error().Wrap("failed to save file metadata");
    }
    // Two uploads in one clock tick still get two names.
    last_suffix = std::max(Nanoseconds(clock_->Now()), last_suffix + 1);
    file.file_name = WithSuffix(wanted, last_suffix);
  }
}

util::Result<models::FileResponse> FileProcessorImpl::UploadFile(
    const util::OrganizationScope& scope, const util::Uuid& user_id,
    const models::FileUpload& upload, const models::UploadFileRequest& request) {
  // The checks all run before the first write, so a refused upload leaves neither a row nor an
  // object.
  if (upload.content.empty()) return Refused("file cannot be empty");
  // Exactly 10485760 bytes still pass; one more is refused.
  if (upload.content.size() > kMaxUploadBytes) {
    return Refused("file size exceeds maximum limit of 10MB");
  }
  if (request.file_type.has_value() && !IsFileType(*request.file_type)) {
    return Refused("invalid file type: " + *request.file_type);
  }
  if (util::Status name = CheckClientText(upload.original_name, kMaxOriginalName, "file name");
      !name.ok()) {
    return name.error();
  }
  // A missing content type becomes the default, which has no row in the type table and so counts
  // as other. A type that is present but empty stays empty.
  const std::string mime_type(upload.content_type.value_or(std::string(kDefaultContentType)));
  if (util::Status type = CheckClientText(mime_type, kMaxMimeType, "file content type");
      !type.ok()) {
    return type.error();
  }

  entities::File file;
  file.user_id = user_id;
  file.file_name = StorageFileName(scope.organization_id(), upload.original_name);
  file.original_name = upload.original_name;
  file.file_size = static_cast<std::int64_t>(upload.content.size());
  file.mime_type = mime_type;
  // The client's word wins over the content type: an "image/png" sent as "document" is stored as a
  // document.
  file.file_type = request.file_type.value_or(std::string(MimeTypeToFileType(mime_type)));
  // An upload that does not say is public.
  file.is_public = request.is_public.value_or(true);
  file.metadata = request.metadata;
  // This may change file.file_name, so the store call below must take the key from file and not
  // build it again.
  if (util::Status inserted = InsertUnderFreeName(scope, file); !inserted.ok()) {
    return inserted.error();
  }

  util::Result<std::string> stored =
      storage_->UploadFile(file.file_name, upload.content, mime_type);
  if (!stored.ok()) {
    // No row may name an object that is not there.
    if (util::Status removed = files_->Delete(*db_, scope, file.id); !removed.ok()) {
      // A failed delete is only logged: the caller still gets the store's error, which is the
      // cause.
      logger::NonContext().Error("FileProcessorImpl::UploadFile -> failed to delete the row of " +
                                 file.file_name +
                                 " after the store failed: " + removed.error().message);
    }
    return stored.error().Wrap("failed to upload file to storage");
  }
  return mappers::FileEntityToResponse(file);
}

}  // namespace processor
