// The blocks every document is assembled from: the customer's address, the vehicle and case facts,
// and the text forms of dates, distances and months. All texts are the documents' fixed German
// ones; an absent value leaves its line or row out. Nothing here can fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "documents/document_data.hpp"
#include "store/records/customer.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"

namespace korvanta::documents {

// "05.03.2025".
std::string date_text(Date date);

// A business customer: the company, then the contact person when there is one; anyone else: the
// display name, even when empty. Then the street, "{postal code} {city}" when not empty, and the
// country code unless it is "DE".
std::vector<std::string> customer_recipient_lines(const store::CustomerData& customer);

// "Fahrzeug" (make, model and variant), "Kennzeichen", "FIN", "km-Stand" (only with a vehicle),
// "Schadensart", then with `include_insurance` "Versicherung", "Versicherungsnummer",
// "Schadennummer", "Selbstbeteiligung", and last "Referenz"; each only when present.
std::vector<LabeledValue> vehicle_facts(const store::CaseDetails& details, const store::VehicleData* vehicle,
                                        bool include_insurance);

// "März 2025" for the key "2025-03" (or "2025-3", or "2025-03-17"); any key that does not name a
// month from 1 to 12 comes back unchanged.
std::string german_month_name(std::string_view key);

}  // namespace korvanta::documents
