#include "foundation/StructureRecords.h"

#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"

namespace {

// Frees what one entry owns, nested section lists first so that their work files go too.
void FreeSectionRecord(TSectionItem& item, const std::string& folder) {
  if (TPictureSection* picture = item.Record<TPictureSection>()) {
    ClearSectionList(picture->Caption, folder);
  } else if (TLineTableSection* table = item.Record<TLineTableSection>()) {
    ClearSectionList(table->Cells, folder);
    if (!folder.empty()) DeleteFilesWithStem(folder, table->FileName);
  } else if (TFormatSection* region = item.Record<TFormatSection>()) {
    ClearSectionList(region->Sections, folder);
    if (!folder.empty()) DeleteFilesWithStem(folder, region->FileName);
  }
  item.Section = std::monostate();
}

}  // namespace

void ClearSectionList(TSectionList& list, const std::string& folder) {
  for (auto entry = list.rbegin(); entry != list.rend(); ++entry) FreeSectionRecord(*entry, folder);
  TSectionList().swap(list);
}

void ClearSectionList(TSectionList& list) { ClearSectionList(list, SystemParam.WorkDir); }

// A record emptied is a record made anew: texts and lists empty (their storage released), numbers
// 0 and the "none" fields -1, as the members' initialisers give them.
void ClearArticleIndex(TArticleIndex& index) { index = TArticleIndex(); }
void ClearPictureIndex(TPictureIndex& index) { index = TPictureIndex(); }
void ClearTableIndex(TTableIndex& index) { index = TTableIndex(); }
void ClearAdvertIndex(TAdvertIndex& index) { index = TAdvertIndex(); }
void ClearFormatIndex(TFormatIndex& index) { index = TFormatIndex(); }

void ClearArticleList(TArticleList& list) { list = TArticleList(); }
void ClearItemValues(TGaiYaoItemValues& values) { values = TGaiYaoItemValues(); }
