#pragma once

#include "internal/contract/file_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The declarative rules of the file records: an upload names its file type;
// an update's metadata stays within the metadata bound.
class FileValidator {
 public:
  virtual ~FileValidator() = default;
  virtual Check Validate(const contract::UploadFileRequest& request) const = 0;
  virtual Check Validate(const contract::UpdateFileRequest& request) const = 0;
};

class FileValidatorImpl final : public FileValidator {
 public:
  Check Validate(const contract::UploadFileRequest& request) const override;
  Check Validate(const contract::UpdateFileRequest& request) const override;
};

}  // namespace validator
