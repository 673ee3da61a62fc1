/*
 * Settles the adapter address by checking the environment's text against the adapter table's
 * forms.
 */
#include "ui/adapter_choice.h"

#include "adapters/adapter_table.h"

namespace cartivo {

std::string WindowAdapterAddress(const char* fromEnvironment, std::string& refusal) {
  // Cleared first, so an old refusal never accompanies an accepted address.
  refusal.clear();
  if (fromEnvironment == nullptr) return DefaultAdapterAddress();
  const std::string address = fromEnvironment;
  if (FitOfAddress(address) != AddressFit::Unknown) return address;
  refusal = "CARTIVO_ADAPTER must be " + AdapterFormList("\"", "\"") + ", not \"" + address + "\"";
  return "";
}

}  // namespace cartivo
