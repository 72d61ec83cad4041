/*
 * Checks the two file requests, each against a single field rule, and answers a broken one with
 * the invalid-input code.
 */
#include "internal/validator/file_validator.h"

#include "internal/constants/metadata_limits.h"
#include "internal/validator/validator_helpers.h"

namespace validator {

Check FileValidatorImpl::Validate(const contract::UploadFileRequest& request) const {
  // Presence is enough here; the value is not looked at.
  if (request.file_type.has_value()) return Passed();
  return FieldRulesFailure("UploadFileRequest", {{"file_type", "required", ""}},
                           std::string(constants::kCodeInvalidInput));
}

Check FileValidatorImpl::Validate(const contract::UpdateFileRequest& request) const {
  // The size is that of the JSON serialized again by dump(), in bytes, and metadata of exactly the
  // limit passes.
  if (request.metadata.has_value() &&
      request.metadata->dump().size() > constants::kMaxMetadataBytes) {
    return FieldRulesFailure("UpdateFileRequest",
                             {{"metadata", "max", std::to_string(constants::kMaxMetadataBytes)}},
                             std::string(constants::kCodeInvalidInput));
  }
  return Passed();
}

}  // namespace validator
