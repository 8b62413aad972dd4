// Ruled-table cell texts are not indexed until the stored-table cell walk is available here.
#include "production/DataMaker.h"
void TDataMaker::IndexStoredTable(const TByteList&, uint8_t, TDictionary&, uint32_t&) {}
