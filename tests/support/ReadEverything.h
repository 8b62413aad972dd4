#pragma once
// Asks a data-group reader for everything it can give: every record of every kind (and the
// numbers just outside), contents, pictures, thumbnails (stored and made), page files, value
// lists, trees, quantities, links, notes and buttons. Fuzz targets run ReadEverything over
// damaged groups; damage tests record what each read gave (RecordEverything) and hold a damaged
// group's reads against the good group's (RefusedOrGood.h).

#include "dataaccess/DataServer.h"
#include "dataaccess/ThumbnailCache.h"
#include "foundation/StructureSettings.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

// ---- What a read gave --------------------------------------------------------------------------

template <typename T>
bool GivesGood(const T& good, const T& damaged);

// The value of one read, held so that the same read of a damaged group can be held against it
// (GivesGood below).
class TReadValue {
 public:
  template <typename T>
  explicit TReadValue(T value)
      : value_(std::make_shared<T>(std::move(value))),
        type_(&typeid(T)),
        givesGood_([](const void* good, const void* damaged) {
          return GivesGood(*static_cast<const T*>(good), *static_cast<const T*>(damaged));
        }) {}

  // Whether this value, read from a damaged group, gives what `good` gives.
  bool GivesGoodOf(const TReadValue& good) const {
    return *type_ == *good.type_ && givesGood_(good.value_.get(), value_.get());
  }

 private:
  std::shared_ptr<const void> value_;
  const std::type_info* type_;
  bool (*givesGood_)(const void* good, const void* damaged);
};

// Every read by its name ("article 0 index"): its value, or none when the reader refused it.
using TReadResults = std::map<std::string, std::optional<TReadValue>>;

// Content sections and trees own their records through pointers; they compare as text.
inline void DescribeSections(std::ostream& out, const TSectionList& sections);

inline void DescribeParagraph(std::ostream& out, const TParagraphSection& p) {
  out << "p(" << p.Text << "|" << p.Width << "x" << p.Height << "|" << p.Hits.size() << ")";
}

inline void DescribeParagraphs(std::ostream& out, const TParagraphSections& paragraphs) {
  for (const TParagraphSection& p : paragraphs) DescribeParagraph(out, p);
}

inline void DescribeSection(std::ostream& out, const TSectionItem& item) {
  out << "[" << int(item.Kind) << "/" << int(item.Style) << " ";
  if (const auto* p = item.Record<TParagraphSection>()) DescribeParagraph(out, *p);
  if (const auto* t = item.Record<TTextTableSection>()) {
    out << "table " << t->ColumnCount << "x" << t->RowCount << " ";
    DescribeParagraphs(out, t->Caption.Paragraphs);
    for (const TTableColumInfo& column : t->Columns) {
      out << " col " << column.Width << ":";
      for (const TTableCellInfo& cell : column.Cells) DescribeParagraphs(out, cell.Paragraphs);
    }
  }
  if (const auto* p = item.Record<TPictureSection>()) {
    out << "picture " << p->PictureNo << " " << p->StoredWidth << "x" << p->StoredHeight << " ";
    DescribeSections(out, p->Caption);
  }
  if (const auto* t = item.Record<TLineTableSection>()) {
    out << "ruled " << t->TableNo << " " << t->FileName << " " << t->TableWidth << "x"
        << t->TableHeight << " ";
    DescribeSections(out, t->Cells);
  }
  if (const auto* c = item.Record<TCatalogSection>()) DescribeParagraph(out, c->Paragraph);
  if (const auto* f = item.Record<TFormatSection>()) {
    out << "region";
    for (int32_t r : f->Region) out << " " << r;
    out << " " << f->FileName << " " << f->Extension << " " << f->Text << " ";
    DescribeParagraphs(out, f->Paragraphs);
    DescribeSections(out, f->Sections);
  }
  out << "blank " << item.BlankLines() << "]";
}

inline void DescribeSections(std::ostream& out, const TSectionList& sections) {
  for (const TSectionItem& item : sections) DescribeSection(out, item);
}

inline void DescribeItems(std::ostream& out, const TItemIndexList* items) {
  if (!items) return;
  for (size_t g = 0; g < items->GroupIds.size(); ++g) {
    out << " g" << items->GroupIds[g] << ":";
    if (g >= items->Items.size()) continue;
    for (const TIntegerList& kind : items->Items[g].Kinds) {
      out << "(";
      for (int32_t n : kind) out << n << ",";
      out << ")";
    }
  }
}

// Pre-order, each node with its level, kind, caption and items.
inline std::string DescribeTree(const TIndexTreeNode* tree) {
  std::ostringstream out;
  for (const TIndexTreeNode* at = tree; at;) {
    out << at->Level << "/" << int(at->Kind) << " " << at->Caption;
    DescribeItems(out, at->Items);
    DescribeSections(out, at->Description);
    out << "\n";
    if (at->FirstChild) {
      at = at->FirstChild;
      continue;
    }
    while (at && !at->Next) at = at->Parent;
    if (at) at = at->Next;
  }
  return out.str();
}

// A content, section by section as text, and its catalogue.
struct TContentDigest {
  std::array<std::vector<std::pair<TSectionKind, std::string>>, 3> Sections;
  std::string Catalogue;

  TContentDigest(const TContentSections& content, const TIndexTreeNode* catalogue)
      : Catalogue(DescribeTree(catalogue)) {
    for (size_t i = 0; i < content.size(); ++i)
      for (const TSectionItem& item : content[i]) {
        std::ostringstream text;
        DescribeSection(text, item);
        Sections[i].emplace_back(item.Kind, text.str());
      }
  }
};

// Whether a damaged group's read gives what the good group's gives.
template <typename T>
bool GivesGood(const T& good, const T& damaged) {
  return good == damaged;
}

// A picture or table that could not be loaded is left out of the content or kept as a section of
// kind 9: the reader refused that part alone.
inline bool GivesGood(const TContentDigest& good, const TContentDigest& damaged) {
  auto stored = [](TSectionKind kind) { return kind == skPicture || kind == skLineTable; };
  for (size_t i = 0; i < good.Sections.size(); ++i) {
    auto at = damaged.Sections[i].begin();
    const auto end = damaged.Sections[i].end();
    for (const auto& section : good.Sections[i]) {
      if (at != end && (*at == section || (at->first == skMissing && stored(section.first))))
        ++at;
      else if (!stored(section.first))
        return false;
    }
    if (at != end) return false;
  }
  return good.Catalogue == damaged.Catalogue;
}

inline std::string DescribeValueList(const TItemIndexStrings& list) {
  std::ostringstream out;
  for (const TItemIndexString& value : list) {
    out << value.Text;
    DescribeItems(out, value.Items.get());
    out << "\n";
  }
  return out.str();
}

// ---- The reads ---------------------------------------------------------------------------------

// Reads of an item are named after its kind: "picture 0 index".
inline constexpr const char* kReadKindNames[] = {"article", "picture", "table", "advert", "page"};

// Makes every read of the reader and tells note(name, given, value) of each: given is false when
// the reader refused it; value() makes its TReadValue.
template <typename Note>
void VisitEverything(TDataServer& reader, Note&& note) {
  // Damaged groups share one group id: no thumbnail made from another may be taken for theirs.
  MadeThumbnails().Clear();
  const uint8_t thumbnailMode = SystemParam.ThumbnailMode;
  SystemParam.ThumbnailMode = 2;
  const auto& tags = reader.TagCodes;
  note("tag codes", std::any_of(tags.begin(), tags.end(), [](uint8_t code) { return code != 0; }),
       [&] { return TReadValue(tags); });
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    const auto k = TArticleState(kind);
    const int32_t count = reader.GetRecordCount(k);
    note(std::string(kReadKindNames[kind]) + " count", count > 0, [&] { return TReadValue(count); });
    for (int32_t n = -1; n <= std::min(count, 4); ++n) {
      const std::string item = std::string(kReadKindNames[kind]) + " " + std::to_string(n) + " ";
      TTitleSections titles;
      TSectionList caption;
      TContentSections sections;
      TIndexTreeNode* catalogue = nullptr;
      TByteList bytes;
      QImage image;
      auto content = [&] { return TReadValue(TContentDigest(sections, catalogue)); };
      auto captioned = [&](const auto& index) {
        std::ostringstream text;
        DescribeSections(text, caption);
        return TReadValue(std::tuple(index, titles, text.str()));
      };
      switch (k) {
        case asArticle: {
          TArticleIndex index;
          note(item + "index", reader.ReadArticleIndex(n, index, titles),
               [&] { return TReadValue(std::tuple(index, titles)); });
          note(item + "content", reader.LoadArticleContent(n, sections, &catalogue), content);
          break;
        }
        case asPicture: {
          TPictureIndex index;
          note(item + "index", reader.ReadPictureIndex(n, index, titles, &caption),
               [&] { return captioned(index); });
          note(item + "image", reader.GetPictureImage(n, image), [&] { return TReadValue(image); });
          note(item + "data", reader.GetPictureData(n, bytes), [&] { return TReadValue(bytes); });
          break;
        }
        case asTable: {
          TTableIndex index;
          note(item + "index", reader.ReadTableIndex(n, index, titles, &caption),
               [&] { return captioned(index); });
          note(item + "data", reader.GetTableData(n, bytes), [&] { return TReadValue(bytes); });
          break;
        }
        case asAdvert: {
          TAdvertIndex index;
          note(item + "index", reader.ReadAdvertIndex(n, index, titles),
               [&] { return TReadValue(std::tuple(index, titles)); });
          note(item + "content", reader.LoadAdvertContent(n, sections, &catalogue), content);
          break;
        }
        case asFormat: {
          TFormatIndex index;
          note(item + "index", reader.ReadFormatIndex(n, index), [&] { return TReadValue(index); });
          note(item + "image", reader.GetFormatImage(n, image), [&] { return TReadValue(image); });
          note(item + "data", reader.GetFormatData(n, bytes), [&] { return TReadValue(bytes); });
          // An empty file name clears the work folder's page files first, so no earlier group's
          // file can stand in for this one's.
          std::string pageFile;
          reader.ExportFormatFile(n, nullptr, "", pageFile);
          note(item + "page file", !pageFile.empty(), [&] { return TReadValue(pageFile); });
          break;
        }
      }
      note(item + "has content", reader.HasContent(k, n, true), [] { return TReadValue(true); });
      QImage thumbnail;
      TByteList thumbnailBytes;
      note(item + "thumbnail", reader.GetThumbnail(k, n, thumbnail),
           [&] { return TReadValue(thumbnail); });
      note(item + "thumbnail data", reader.GetThumbnailData(k, n, thumbnailBytes),
           [&] { return TReadValue(thumbnailBytes); });
      // Without a stored thumbnail, or with a damaged one, the thumbnail is made from the item: it
      // must then be what the good group's item makes.
      QImage made;
      const bool madeGiven = reader.MakeThumbnail(k, n, made);
      const auto madeValue = [&] { return TReadValue(made); };
      if (thumbnail.isNull()) {
        note(item + "thumbnail made from the item", madeGiven, madeValue);
      } else {
        note(item + "made thumbnail", madeGiven, madeValue);
        const QImage fromItem = FitThumbnail(image);
        note(item + "thumbnail made from the item", !fromItem.isNull(),
             [&] { return TReadValue(fromItem); });
      }
      FreeTreeNodes(catalogue);
      ClearSectionList(caption);
      for (auto& list : sections) ClearSectionList(list);
    }
  }
  for (int row = 1; row <= IndexedItemCount; ++row) {
    const std::string item = "row " + std::to_string(row) + " ";
    const TItemIndexStrings* list = reader.GetValueList(row);
    note(item + "values", list != nullptr, [&] { return TReadValue(DescribeValueList(*list)); });
    const TIndexTreeNode* tree = reader.GetIndexTree(row);
    note(item + "tree", tree != nullptr, [&] { return TReadValue(DescribeTree(tree)); });
    // The arrays of a row that could not be read stay empty.
    const auto* numbers = reader.GetNumberArrays(row);
    const bool counted = numbers && std::any_of(numbers->begin(), numbers->end(),
                                                [](const TIntegerList& a) { return !a.empty(); });
    note(item + "numbers", counted, [&] { return TReadValue(*numbers); });
    const std::string name = reader.GetListValueName(row, 0);
    note(item + "value 0", !name.empty(), [&] { return TReadValue(name); });
  }
  const std::vector<TArticleLink> links = reader.GetArticleLinks();
  note("links", !links.empty(), [&] { return TReadValue(links); });
  for (size_t i = 0; i <= links.size(); ++i) {
    TSectionList linkNote;
    const bool read = reader.LoadLinkContent(int32_t(i), linkNote);
    note("link " + std::to_string(i) + " note", read, [&] {
      std::ostringstream text;
      DescribeSections(text, linkNote);
      return TReadValue(text.str());
    });
    ClearSectionList(linkNote);
  }
  const std::vector<TButtonInfo> buttons = reader.GetButtonInfos();
  note("buttons", !buttons.empty(), [&] { return TReadValue(buttons); });
  for (size_t i = 0; i <= buttons.size(); ++i) {
    QImage image;
    TByteList bytes;
    const std::string item = "button " + std::to_string(i) + " ";
    note(item + "image", reader.GetButtonImage(int32_t(i), image), [&] { return TReadValue(image); });
    note(item + "data", reader.GetButtonData(int32_t(i), bytes), [&] { return TReadValue(bytes); });
  }
  const std::string first = reader.GetFirstDate(), last = reader.GetLastDate();
  note("first date", !first.empty(), [&] { return TReadValue(first); });
  note("last date", !last.empty(), [&] { return TReadValue(last); });
  const TMarkupUnits units = reader.MarkupUnits();
  note("markup units", units != TMarkupUnits{}, [&] { return TReadValue(units); });
  SystemParam.ThumbnailMode = thumbnailMode;
}

inline void ReadEverything(TDataServer& reader) {
  VisitEverything(reader, [](const std::string&, bool, auto&&) {});
}

inline TReadResults RecordEverything(TDataServer& reader) {
  TReadResults results;
  VisitEverything(reader, [&](const std::string& name, bool given, auto&& value) {
    results.emplace(name, given ? std::optional<TReadValue>(value()) : std::nullopt);
  });
  return results;
}
