/*
 * Resets group settings to their defaults and copies them one by one into a writer.
 */
#include "production/GroupProperties.h"

#include "production/DataMaker.h"

#include <algorithm>
#include <cstdint>

void InitGroupProperties(TGroupProperties& properties) { properties = TGroupProperties(); }

void ApplyGroupProperties(const TGroupProperties& properties, TDataMaker& maker) {
  maker.SetDataMinor(properties.DataMinor);
  maker.Compress = properties.Compress;
  // Capped before the cast: 3000000000 becomes 2147483647 instead of a negative size.
  maker.SetMaxFileSize(int32_t(std::min<uint32_t>(properties.MaxFileSize, INT32_MAX)));
  maker.SetMakeDictionary(properties.MakeDictionary != 0);
}
