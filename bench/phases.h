// The whole-base passes of a full import that the benchmark measures, in
// the order a full import runs them, with the procedure each pass calls.
#pragma once

#include <string_view>

namespace bench {

enum class Phase {
  Products,
  Customers,
  Contacts,
  InvoiceHeaders,
  InvoiceLines,
  Payments,
  OrderHeaders,
  OrderLines,
  WarehouseHeaders,
  WarehouseLines,
};

struct PhaseInfo {
  Phase phase;
  const char* name;       // as the result lines print it: "products"
  const char* procedure;  // the import procedure of its rows
  const char* table;      // Solvo's table, for the check that every side agrees
};

inline constexpr PhaseInfo kPhases[] = {
    {Phase::Products, "products", "SP_IMPORTUJTOWAR", "TOWARY"},
    {Phase::Customers, "customers", "SP_IMPORTUJKONTRAHENTA", "KONTRAHENT"},
    {Phase::Contacts, "contacts", "SP_IMPORTKONTAKTY", "KONTAKTY"},
    {Phase::InvoiceHeaders, "invoice-headers", "SP_IMPORTUJFAKHEAD", "FAKHEAD"},
    {Phase::InvoiceLines, "invoice-lines", "SP_IMPORTUJFAKDETAIL", "FAKDETAIL"},
    {Phase::Payments, "payments", "SP_IMPORTUJFAKWPLATY", "FAKWPLATY"},
    {Phase::OrderHeaders, "order-headers", "SP_IMPORTUJZAMHEAD", "ZAMHEAD"},
    {Phase::OrderLines, "order-lines", "SP_IMPORTUJZAMDETAIL", "ZAMDETAIL"},
    {Phase::WarehouseHeaders, "warehouse-headers", "SP_IMPORTUJMAGHEAD", "MAGHEAD"},
    {Phase::WarehouseLines, "warehouse-lines", "SP_IMPORTUJMAGDETAIL", "MAGDETAIL"},
};

inline const PhaseInfo* FindPhase(std::string_view name) {
  for (const PhaseInfo& p : kPhases) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

}  // namespace bench
