/*
 * Declares the operations on printer settings as an interface, together with the implementation
 * that forwards them to a service.
 */
#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/outlet_setting_service.h"

namespace handler {

// GET and PUT /api/v1/outlets/printer-setting/:outlet_id. Answers are the
// small ErrorResponse / SuccessResponse records, not the envelope.
class OutletSettingHandler {
 public:
  // Virtual so that an implementation can be destroyed through a pointer to this interface.
  virtual ~OutletSettingHandler() = default;

  virtual void GetPrinterSettings(http::Request& request, http::Response& response) const = 0;
  virtual void UpdatePrinterSettings(http::Request& request, http::Response& response) const = 0;
};

// There is no validator here: beyond decoding the body and parsing the id, checks are left to the
// service.
class OutletSettingHandlerImpl final : public OutletSettingHandler {
 public:
  // The service must not be null, since both operations call it without a test.
  explicit OutletSettingHandlerImpl(std::shared_ptr<service::OutletSettingService> service)
      : service_(std::move(service)) {}

  void GetPrinterSettings(http::Request& request, http::Response& response) const override;
  void UpdatePrinterSettings(http::Request& request, http::Response& response) const override;

 private:
  std::shared_ptr<service::OutletSettingService> service_;
};

}  // namespace handler
