#include "internal/contract/user_contract.h"

namespace contract {

Json UserResponse::ToJson() const {
  return Json{{"id", id},
              {"organization_id", organization_id},
              {"outlet_id", outlet_id.has_value() ? Json(*outlet_id) : Json(nullptr)},
              {"name", name},
              {"email", email},
              {"role", role},
              {"permissions", permissions},
              {"is_active", is_active},
              {"created_at", created_at},
              {"updated_at", updated_at}};
}

}  // namespace contract
