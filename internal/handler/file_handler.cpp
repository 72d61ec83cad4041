#include "internal/handler/file_handler.h"

#include <array>

#include "internal/http/multipart.h"

namespace handler {
namespace {

// The flag texts a form field may hold; any other leaves it absent.
std::optional<bool> FormFlag(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kTrue{"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse{"0", "f", "F", "FALSE", "false", "False"};
  for (const std::string_view flag : kTrue) {
    if (text == flag) return true;
  }
  for (const std::string_view flag : kFalse) {
    if (text == flag) return false;
  }
  return std::nullopt;
}

}  // namespace

http::Response UploadTooLargeAnswer() {
  http::Response response;
  transformer::ResponseTransformer().Error(
      response, 500, "Failed to upload file",
      util::Error("failed to upload file: file size exceeds maximum limit of 10MB"));
  return response;
}

void FileHandler::GetFilesByOrganization(http::Request& request, http::Response& response) const {
  const appcontext::Caller& caller = request.context.caller();
  util::Result<contract::ListFilesResponse> files =
      service_->GetFileByOrganizationID(caller.scope());
  if (!files.ok()) {
    return answer_.Error(response, 500, "Failed to get files by organization", files.error());
  }
  answer_.Success(response, 200, "Files retrieved successfully", files->ToJson());
}

void FileHandler::GetFilesByUser(http::Request& request, http::Response& response) const {
  const appcontext::Caller& caller = request.context.caller();
  util::Result<contract::ListFilesResponse> files =
      service_->GetFileByUserID(caller.scope(), caller.user_id);
  if (!files.ok()) {
    return answer_.Error(response, 500, "Failed to get files by user", files.error());
  }
  answer_.Success(response, 200, "Files retrieved successfully", files->ToJson());
}

void FileHandler::GetFileByID(http::Request& request, http::Response& response) const {
  const std::optional<util::Uuid> id = util::Uuid::Parse(request.Param("id"));
  if (!id.has_value()) {
    return answer_.Error(response, 400, "Invalid file ID",
                         util::Error(util::Uuid::ParseFailure(request.Param("id"))));
  }
  util::Result<contract::FileResponse> file =
      service_->GetFileByID(request.context.caller().scope(), *id);
  if (!file.ok()) return answer_.Error(response, 500, "Failed to get file", file.error());
  answer_.Success(response, 200, "File retrieved successfully", file->ToJson());
}

void FileHandler::UploadFile(http::Request& request, http::Response& response) const {
  util::Result<http::MultipartForm> form =
      http::ParseMultipartForm(request.headers.Get("Content-Type"), request.body);
  if (!form.ok()) return answer_.Error(response, 400, "File is required", form.error());
  const http::FormPart* part = form->Find("file");
  if (part == nullptr || !part->filename.has_value()) {
    return answer_.Error(response, 400, "File is required", util::Error("http: no such file"));
  }
  contract::UploadFileRequest fields;
  if (const http::FormPart* type = form->Find("file_type");
      type != nullptr && !type->content.empty()) {
    fields.file_type = std::string(type->content);
  }
  if (const http::FormPart* flag = form->Find("is_public"); flag != nullptr) {
    fields.is_public = FormFlag(flag->content);
  }
  if (const validator::Check check = validator_->Validate(fields); !check) {
    return answer_.Error(response, 400, "Validation failed", util::Error(check->message));
  }
  const appcontext::Caller& caller = request.context.caller();
  const contract::UploadedFile file{.original_name = *part->filename,
                                    .content_type = part->content_type,
                                    .content = part->content};
  util::Result<contract::FileResponse> uploaded =
      service_->UploadFile(caller.scope(), caller.user_id, file, fields);
  if (!uploaded.ok()) {
    return answer_.Error(response, 500, "Failed to upload file", uploaded.error());
  }
  answer_.Success(response, 201, "File uploaded successfully", uploaded->ToJson());
}

void FileHandler::UpdateFile(http::Request& request, http::Response& response) const {
  const std::optional<util::Uuid> id = util::Uuid::Parse(request.Param("id"));
  if (!id.has_value()) {
    return answer_.Error(response, 400, "Invalid file ID",
                         util::Error(util::Uuid::ParseFailure(request.Param("id"))));
  }
  util::Result<contract::UpdateFileRequest> body =
      contract::UpdateFileRequest::FromJson(request.body);
  if (!body.ok()) return answer_.Error(response, 400, "Invalid request body", body.error());
  if (const validator::Check check = validator_->Validate(*body); !check) {
    return answer_.Error(response, 400, "Validation failed", util::Error(check->message));
  }
  util::Result<contract::FileResponse> file =
      service_->UpdateFile(request.context.caller().scope(), *id, *body);
  if (!file.ok()) return answer_.Error(response, 500, "Failed to update file", file.error());
  answer_.Success(response, 200, "File updated successfully", file->ToJson());
}

}  // namespace handler
