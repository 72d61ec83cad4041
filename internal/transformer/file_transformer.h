#pragma once

#include "internal/contract/file_contract.h"
#include "internal/models/file_model.h"

namespace transformer {

models::FileUpload UploadedFileToModel(const contract::UploadedFile& file);
models::UploadFileRequest UploadFileRequestToModel(const contract::UploadFileRequest& request);
models::UpdateFileRequest UpdateFileRequestToModel(const contract::UpdateFileRequest& request);
contract::FileResponse FileModelToContract(const models::FileResponse& file);
contract::ListFilesResponse ListFilesResponseToContract(const models::ListFilesResponse& list);

}  // namespace transformer
