#pragma once
// The settings with which a new data group is written: the minor version of the 2005 format, the
// largest data file, compression of the content blocks and the full-text dictionaries. Export,
// merge and adding a group keep one record, let the user edit it in TfrmGroupProp
// (production/forms/GroupPropertiesForm.h) and hand it to TDataMaker (ApplyGroupProperties).

#include <cstdint>

class TDataMaker;

struct TGroupProperties {
  uint16_t DataMinor = 13;           // minor version to write, 0 to 13
  uint32_t MaxFileSize = 2097152000; // largest data file in bytes (2000 MB)
  uint8_t Compress = 1;              // 1: compress content blocks
  uint8_t MakeDictionary = 1;        // 1: build the DIC files
  bool operator==(const TGroupProperties&) const = default;
};

// The four defaults.
void InitGroupProperties(TGroupProperties& properties);

// Hands the settings to a writer whose output is open and which holds no item yet. The writer
// ignores a minor version above 13 and a size outside 1 MB to 2000 MB and keeps its own.
void ApplyGroupProperties(const TGroupProperties& properties, TDataMaker& maker);
