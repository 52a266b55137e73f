// The page of a PayPal record, built from the office's templates in the folder "paypal": the buyer, the cart's
// products and items, the payment, the recurring part and the office's own form part, inside the main template.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mail {

// "paypal/<base>-1.txt" (the office's own version) when it exists, else "paypal/<base>.txt".
std::string PickPayPalTemplate(std::string_view base_name);

// The page. Without the force flag, the payment part only for a record with "mc_gross" or "payment_date" and the
// recurring part only for one with "amount", "time_created" or "amount_per_cycle". A missing template counts as
// an empty text.
std::string BuildPayPalPage(std::string_view record_text, bool force);

// BuildPayPalPage without the force flag, written whole to the file. False when it could not be written.
bool WritePayPalPageFile(std::string_view record_text, std::string_view path);

// The latest modification time of the Buyer, payment and recurring templates and of "paypal/custom.htm";
// 0 when none exists.
std::int64_t GetPayPalTemplatesTime();

// Makes the PayPal form's page (an empty record with every part, which gives its field list) the one the form
// tools find for "PAYPAL_TRANSACTION", and its templates' time the page time of the ODBC store's column cache.
// Called once at program start.
void InstallPayPalPageHooks();

}  // namespace mail
