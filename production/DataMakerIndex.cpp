// The full-text side of the data-group writer: which texts of an item are indexed under which
// field, and the dictionary files of the content volumes.
#include "dataaccess/Data2005Format.h"
#include "production/DataMaker.h"
#include "production/OutputFile.h"
#include "render/TabHtml.h"

namespace fmt = data2005;

namespace {

// The TagTable rows of the indexed fields, in the order their texts are indexed: 引题, 标题,
// 副题, then 序言, 正文, 尾言. A field's code in the dictionary is its row's control byte.
constexpr int kTitleRows[3] = {5, 6, 7};
constexpr int kContentRows[3] = {32, 33, 34};

}  // namespace

bool TDataMaker::IndexItem(TArticleState kind, const TTitleSections* titles,
                           const std::array<const TSectionList*, 3>& contents,
                           const TTableImageList* tables, const TByteList* ownTable) {
  ItemTexts.Clear();
  GatherTexts(titles, contents, tables, ownTable, ItemTexts);
  TDictionary& dictionary = ItemDictionary;
  dictionary.Clear();
  ItemTexts.IndexInto(dictionary, Coding());
  return dictionary.Empty() || FlushDictionary(kind, dictionary);
}

void TDataMaker::GatherTexts(const TTitleSections* titles, const std::array<const TSectionList*, 3>& contents,
                             const TTableImageList* tables, const TByteList* ownTable, TItemTexts& texts) {
  if (titles)
    for (int i = 0; i < 3; ++i) {
      texts.StartField();
      for (const auto& paragraph : (*titles)[i]) texts.Add(paragraph.Text, GetTagKind(kTitleRows[i]));
    }
  size_t tableCounter = 0;
  for (int i = 0; i < 3; ++i) {
    texts.StartField();
    const uint8_t field = GetTagKind(kContentRows[i]);
    if (i == 1 && ownTable) GatherStoredTable(*ownTable, field, texts);
    if (contents[i])
      for (const auto& item : *contents[i]) GatherSection(item, field, texts, tables, tableCounter);
  }
}

void TDataMaker::GatherSection(const TSectionItem& item, uint8_t field, TItemTexts& texts,
                               const TTableImageList* tables, size_t& tableCounter) {
  const auto paragraphs = [&](const TParagraphSections& list) {
    for (const auto& paragraph : list) texts.Add(paragraph.Text, field);
  };
  const auto sections = [&](const TSectionList& list) {
    for (const auto& nested : list) GatherSection(nested, field, texts, tables, tableCounter);
  };
  switch (item.Kind) {
    case skParagraph:
    case skSubtitle:
      if (const auto* paragraph = item.Record<TParagraphSection>()) texts.Add(paragraph->Text, field);
      break;
    case skTextTable:
      if (const auto* table = item.Record<TTextTableSection>()) {
        paragraphs(table->Caption.Paragraphs);
        for (const auto& column : table->Columns)
          for (const auto& cell : column.Cells) paragraphs(cell.Paragraphs);
      }
      break;
    case skPicture:
      if (const auto* picture = item.Record<TPictureSection>()) sections(picture->Caption);
      break;
    case skLineTable:
      if (tables && tableCounter < tables->size()) GatherStoredTable((*tables)[tableCounter++], field, texts);
      if (const auto* table = item.Record<TLineTableSection>()) sections(table->Cells);
      break;
    case skCatalog:
      if (const auto* heading = item.Record<TCatalogSection>()) texts.Add(heading->Paragraph.Text, field);
      break;
    case skFormat:
      // A region that the minor version leaves out of the group leaves its words out too.
      if (const auto* region = item.Record<TFormatSection>(); region && WritesSection(item)) {
        texts.Add(region->Text, field);
        sections(region->Sections);
      }
      break;
    default:
      break;
  }
}

// Every cell text of a stored table, each as a text of its own.
void TDataMaker::GatherStoredTable(const TByteList& table, uint8_t field, TItemTexts& texts) {
  int32_t at = 0;
  for (std::string text;;) {
    NextTableCellText(table, at, text);
    if (text.empty()) break;
    texts.Add(text, field);
  }
}

bool TDataMaker::FlushDictionary(TArticleState kind, TDictionary& dictionary) {
  TVolumeDictionary* volume = VolumeDictionary(kind);
  const bool ok = volume && volume->AddItem(RecordCounts[kind], dictionary);
  dictionary.Clear();
  return ok || Fail();
}

// The dictionary of the kind's current volume, when the volume has postings.
bool TDataMaker::WriteDictionary(TArticleState kind, const TMakerProgress& progress) {
  TVolumeDictionary* volume = Dictionaries[kind].get();
  if (!volume || volume->Empty()) return true;
  std::unique_ptr<TOutputFile> file =
      CreateFile(fmt::VolumeFileName(fmt::kFileNamePatterns[fmt::DictionaryFileId(kind)], Volumes[kind]));
  if (!file) {
    volume->Reset();
    return false;
  }
  const bool written = volume->Write(*file, progress);
  return CloseStream(file) && (written || Fail());
}
