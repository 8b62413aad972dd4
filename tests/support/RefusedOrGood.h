#pragma once
// The rule for reading a damaged data group: each read is refused, or gives what the same read of
// the good group gives. A damaged group never gives a wrong value as if it were right.

#include "support/ReadEverything.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Holds every read of `damaged` that `held` names (all by default) against `good`; a read the good
// group does not have must be refused. `damage` names the damage in a failure.
inline void ExpectRefusedOrGood(const TReadResults& good, const TReadResults& damaged,
                               const std::string& damage,
                               const std::function<bool(const std::string& read)>& held = {}) {
  for (const auto& [read, value] : damaged) {
    if ((held && !held(read)) || !value) continue;
    const auto found = good.find(read);
    EXPECT_TRUE(found != good.end() && found->second && value->GivesGoodOf(*found->second))
        << damage << ": " << read << " is neither refused nor what the good group gives";
  }
}
