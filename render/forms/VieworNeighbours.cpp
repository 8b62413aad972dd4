// The table of the previous and next item that follows the content when the settings ask for it:
// one row per neighbour, "上篇文章：" or "下篇文章：" and the neighbour's title (or its date, page,
// item and order numbers) as a link whose target is 1 (previous) or 2 (next).
#include "render/forms/Viewor.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/ItemContent.h"

#include <algorithm>
#include <memory>

namespace {

constexpr uint8_t kWholeWidthTable = 3;
// Without a title a neighbour is named by its date, page number, item number and order number.
constexpr int kNamingItems[] = {gyRiQi, gyBanHao, gyTiaoHao, gyOrder};

// The first paragraphs of the naming items joined into one, hits moved along with their texts.
TParagraphSection JoinedName(const TGaiYaoSections& values) {
  TParagraphSection joined;
  for (int row : kNamingItems) {
    const TParagraphSections& list = values[static_cast<size_t>(row - 1)];
    if (list.empty()) continue;
    const TParagraphSection& first = list.front();
    const auto shift = static_cast<int32_t>(joined.Text.size());
    for (THitRange hit : first.Hits) {
      hit.Start += shift;
      joined.Hits.push_back(hit);
    }
    joined.Text += first.Text;
    joined.Width += first.Width;
    joined.Height = std::max(joined.Height, first.Height);
  }
  return joined;
}

// The paragraph as an article link to target 1 or 2: link code, boundary, text, boundary, target,
// boundary. The visible text keeps its width; its hits move past the two leading bytes.
void MakeLink(TParagraphSection& paragraph, char target) {
  const char boundary = static_cast<char>(kMarkBoundary);
  paragraph.Text = std::string{static_cast<char>(kMarkLink), boundary} + paragraph.Text + boundary + target + boundary;
  for (THitRange& hit : paragraph.Hits) hit.Start += 2;
}

float WidestParagraph(const TTableCellInfo& cell) {
  float width = 0;
  for (const TParagraphSection& paragraph : cell.Paragraphs) width = std::max(width, paragraph.Width);
  return width;
}

}  // namespace

void TTORVAViewor::BuildPrevNextTable(const TItemRef* previous, const TItemRef* next) {
  if (!SystemParam.ShowRelated || (!ValidItemRef(previous) && !ValidItemRef(next))) {
    extra_ = TSectionItem{};
    return;
  }
  auto table = std::make_unique<TTextTableSection>();
  table->ColumnCount = 2;
  table->Columns.resize(2);
  const TArticleStateProp& kindName = ItemKindTable[kind_];
  const struct {
    const TItemRef* Ref;
    const char* Side;
    char Target;
  } rows[] = {{previous, "上", '1'}, {next, "下", '2'}};
  for (const auto& row : rows) {
    if (!ValidItemRef(row.Ref)) continue;
    TTableCellInfo label, name;
    AddParagraphSection(platform::Gbk(row.Side) + kindName.Measure + kindName.Name + platform::Gbk("："),
                        label.Paragraphs);
    TGaiYaoSections values;
    if (SetCurrentGroup(row.Ref->GroupId)) LoadItemSummary(kind_, row.Ref->ItemNumber, search_, values);
    if (!values[gyBiaoTi - 1].empty())
      name.Paragraphs = values[gyBiaoTi - 1];
    else
      name.Paragraphs.push_back(JoinedName(values));
    for (TParagraphSection& paragraph : name.Paragraphs) MakeLink(paragraph, row.Target);
    table->Columns[0].Cells.push_back(std::move(label));
    table->Columns[1].Cells.push_back(std::move(name));
  }
  for (TTableColumInfo& column : table->Columns) {
    column.CellCount = static_cast<int32_t>(column.Cells.size());
    for (const TTableCellInfo& cell : column.Cells) column.Width = std::max(column.Width, WidestParagraph(cell));
  }
  table->RowCount = table->Columns[0].CellCount;
  extra_ = TSectionItem{};
  extra_.Kind = skTextTable;
  extra_.Style = kWholeWidthTable;
  extra_.Section = std::move(table);
}
