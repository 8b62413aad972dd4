/*
 * Folds one result set into another, switching on the operator twice so that a negated operator
 * inverts the new set and then joins it like its plain form.
 */
#include "search/SeleLogic.h"

void ApplyLogicOperator(uint8_t op, TSearchResults& newSet, TSearchResults& running) {
  switch (op) {
    case loAndNot:
    case loOrNot:
    case loXorNot:
      NotSearchResults(newSet);
      break;
    case loAnd:
    case loOr:
    case loXor:
      break;
    default:
      // A range or whole-word mark in an operator's place joins nothing.
      return;
  }
  switch (op) {
    case loAnd:
    case loAndNot:
      AndSearchResults(newSet, running);
      break;
    case loOr:
    case loOrNot:
      OrSearchResults(newSet, running);
      break;
    // Just loXor and loXorNot get here.
    default:
      XorSearchResults(newSet, running);
      break;
  }
}
