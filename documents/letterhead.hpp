// The issuer's blocks of every document: the letterhead with its logo and footer columns, and the
// small return address above the recipient.
#pragma once

#include <string>
#include <vector>

#include "core/document_settings.hpp"
#include "store/records/issuer_profile.hpp"
#include "documents/document_data.hpp"
#include "documents/render_pdf.hpp"
#include "store/images/media_type.hpp"

namespace korvanta::documents {

// The letterhead logo as the document settings name it, read by core::load_logo.
using LogoImage = core::LogoImage;

// The issuer's name and two address lines, and the footer columns: the address always; contact,
// tax and bank details and the legal footer each only when the issuer has them. A logo becomes
// the asset "/img/logo.jpg" (".png", ".webp"), appended to `assets`; every builder calls this
// first, so the logo is always the first asset.
Letterhead build_letterhead(const store::IssuerProfile& issuer, const LogoImage* logo,
                            std::vector<DocumentAsset>& assets);

// "{name} · {street} · {postal code} {city}".
std::string sender_line(const store::IssuerProfile& issuer);

}  // namespace korvanta::documents
