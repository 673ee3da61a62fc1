/*
 * Builds the one suite list on first call, so registrars running during static initialisation can
 * already append to it.
 */
#include "suites.h"

namespace cartivo::testing {

std::vector<Suite>& Suites() {
  static std::vector<Suite> suites;
  return suites;
}

}  // namespace cartivo::testing
