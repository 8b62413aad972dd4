/*
 * Makes a function that marks search hits in table cell texts through the current reader. The
 * item's value ids are loaded once, by kind, and held with a copy of the search in shared
 * pointers, so copies of the returned function work on the same ids and the same first-match
 * marks. The reader is looked up again for each cell text, so no pointer to it is kept.
 */
#include "render/ReaderCellHits.h"

#include "dataaccess/DataInfo.h"

#include <memory>

namespace {

// The value ids of item n of a kind, as hit marking compares them with the search's values.
bool LoadValueIds(TDataServer& reader, TArticleState kind, int32_t n, TGaiYaoItemValues& ids) {
  switch (kind) {
    case asArticle: {
      TArticleIndex index;
      if (!reader.LoadArticleFields(n, &index, nullptr)) return false;
      reader.GetArticleValueIds(index, ids);
      return true;
    }
    case asPicture: {
      TPictureIndex index;
      if (!reader.LoadPictureFields(n, &index, nullptr, nullptr)) return false;
      reader.GetPictureValueIds(index, ids);
      return true;
    }
    case asTable: {
      TTableIndex index;
      if (!reader.LoadTableFields(n, &index, nullptr, nullptr)) return false;
      reader.GetTableValueIds(index, ids);
      return true;
    }
    case asAdvert: {
      TAdvertIndex index;
      if (!reader.LoadAdvertFields(n, &index, nullptr)) return false;
      reader.GetAdvertValueIds(index, ids);
      return true;
    }
    case asFormat: {
      TFormatIndex index;
      if (!reader.LoadFormatFields(n, &index, nullptr)) return false;
      reader.GetFormatValueIds(index, ids);
      return true;
    }
  }
  return false;
}

}  // namespace

TCellHitFinder ReaderCellHitFinder(const TSearchList* search, int32_t itemNumber) {
  TDataServer* reader = CurrentDataServer();
  // The kind is checked before it is cast to TArticleState below; one at or past ItemKindCount
  // gives an empty finder.
  if (!search || !reader || search->Kind >= ItemKindCount) return {};
  auto ids = std::make_shared<TGaiYaoItemValues>();
  if (!LoadValueIds(*reader, static_cast<TArticleState>(search->Kind), itemNumber, *ids)) return {};
  auto own = std::make_shared<TSearchList>(*search);
  return [ids, own](const std::string& text) {
    TPointList hits;
    // Without a current reader at the time of the call, the cell gets no hits.
    if (TDataServer* current = CurrentDataServer())
      current->MarkItemHits(FullTextItem, *ids, own.get(), text, true, hits);
    return hits;
  };
}
