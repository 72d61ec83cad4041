/*
 * Declares the conversions between outlet contract and model structs. The single-outlet conversion
 * is also used by the organization sign-up answer, so a change to it shows there too.
 */
#pragma once

#include "internal/contract/outlet_contract.h"
#include "internal/models/outlet_model.h"

namespace transformer {

// business_type is always "restaurant": outlets store none.
contract::OutletResponse OutletModelToContract(const models::OutletResponse& outlet);
contract::ListOutletsResponse ListOutletsResponseToContract(
    const models::ListOutletsResponse& list);
models::ListOutletsRequest ListOutletsRequestToModel(const contract::ListOutletsRequest& request);
models::UpdateOutletRequest UpdateOutletRequestToModel(
    const contract::UpdateOutletRequest& request);

}  // namespace transformer
