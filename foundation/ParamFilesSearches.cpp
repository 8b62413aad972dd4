// The stored searches: the nodes under SearchResultTree as one content block. These blocks are
// exchanged between users as .sch files, so their form is kept exactly.

#include "foundation/ParamFiles.h"
#include "foundation/ParamFilesBlocks.h"
#include "platform/GbkText.h"

#include <string>
#include <variant>

using namespace param_files;

namespace {

constexpr int32_t MaxU16 = 0xFFFF;
constexpr int LogicOperatorCount = 8;

// The node of a stored search while it is being read: freed like every tree node unless it is
// linked into the tree.
struct TNodeFreer {
  void operator()(TIndexTreeNode* node) const { FreeTreeNode(node); }
};
using TNodeHolder = std::unique_ptr<TIndexTreeNode, TNodeFreer>;

// ---- Terms --------------------------------------------------------------------------------------
// Per item type, after the condition's u8 Operator, u16 term count and u8 Item:
//
//   trees (1, 2)           u8 Operator, u8 Option, string Low, string High
//   dates (3)              11 bytes: u8 Operator, u8 Option, u8 Mark, i32 From, i32 To
//   numbers (4, 6)         11 bytes: u8 Operator, i32 Low, i32 High, u8 Option, u8 Mark
//   value lists (5)        u8 Operator, u8 Option2, u8 Option, string Text
//   texts (7, row 0)       u8 Operator, u8 Expanded, string Text
//
// Items of type 0 have no terms.

bool WriteTerm(TStream& s, const TTreeSearch& t) {
  return s.WriteU8(t.Operator) && s.WriteU8(t.Option) && s.WriteString(t.Low) &&
         s.WriteString(t.High);
}
bool WriteTerm(TStream& s, const TDateSearch& t) {
  return s.WriteU8(t.Operator) && s.WriteU8(t.Option) && s.WriteU8(t.Mark) && s.WriteI32(t.From) &&
         s.WriteI32(t.To);
}
bool WriteTerm(TStream& s, const TNumSearch& t) {
  return s.WriteU8(t.Operator) && s.WriteI32(t.Low) && s.WriteI32(t.High) && s.WriteU8(t.Option) &&
         s.WriteU8(t.Mark);
}
bool WriteTerm(TStream& s, const TListSearch& t) {
  return s.WriteU8(t.Operator) && s.WriteU8(t.Option2) && s.WriteU8(t.Option) &&
         s.WriteString(t.Text);
}
bool WriteTerm(TStream& s, const TStrSearch& t) {
  return s.WriteU8(t.Operator) && s.WriteU8(t.Expanded) && s.WriteString(t.Text);
}

bool ReadTerm(TStream& s, TTreeSearch& t) {
  return s.ReadU8(t.Operator) && s.ReadU8(t.Option) && s.ReadString(t.Low) && s.ReadString(t.High);
}
bool ReadTerm(TStream& s, TDateSearch& t) {
  return s.ReadU8(t.Operator) && s.ReadU8(t.Option) && s.ReadU8(t.Mark) && s.ReadI32(t.From) &&
         s.ReadI32(t.To);
}
bool ReadTerm(TStream& s, TNumSearch& t) {
  return s.ReadU8(t.Operator) && s.ReadI32(t.Low) && s.ReadI32(t.High) && s.ReadU8(t.Option) &&
         s.ReadU8(t.Mark);
}
bool ReadTerm(TStream& s, TListSearch& t) {
  return s.ReadU8(t.Operator) && s.ReadU8(t.Option2) && s.ReadU8(t.Option) && s.ReadString(t.Text);
}
bool ReadTerm(TStream& s, TStrSearch& t) {
  return s.ReadU8(t.Operator) && s.ReadU8(t.Expanded) && s.ReadString(t.Text);
}

// The fewest bytes a term of the list takes.
constexpr int64_t TermMinSize(const TTreeSearchList*) { return 2 + 2 * StringMinSize; }
constexpr int64_t TermMinSize(const TDateSearchList*) { return 11; }
constexpr int64_t TermMinSize(const TNumSearchList*) { return 11; }
constexpr int64_t TermMinSize(const TListSearchList*) { return 3 + StringMinSize; }
constexpr int64_t TermMinSize(const TStrSearchList*) { return 2 + StringMinSize; }

// Every term starts with an index into the operator table.
template <typename Term>
bool ValidOperator(const Term& term) {
  return term.Operator < LogicOperatorCount;
}

// A condition's terms in the form its item's type gives them: the count and the terms. Terms held
// in a list that does not fit the item's type are not the item's terms: none are written.
bool WriteConditionTerms(TStream& s, const TSearchCondition& condition) {
  const TSearchTerms fitting = TermListForItemType(SummaryItemTable[condition.Item].ItemType);
  if (condition.Terms.index() != fitting.index()) return s.WriteU16(0) && s.WriteU8(condition.Item);
  return std::visit(
      [&s, &condition](const auto& terms) {
        using List = std::decay_t<decltype(terms)>;
        if constexpr (std::is_same_v<List, std::monostate>) {
          return s.WriteU16(0) && s.WriteU8(condition.Item);
        } else {
          if (terms.size() > size_t(MaxU16)) return false;
          bool ok = s.WriteU16(static_cast<uint16_t>(terms.size())) && s.WriteU8(condition.Item);
          for (const auto& term : terms) ok = ok && WriteTerm(s, term);
          return ok;
        }
      },
      condition.Terms);
}

bool ReadConditionTerms(TStream& s, int32_t count, TSearchCondition& condition) {
  condition.Terms = TermListForItemType(SummaryItemTable[condition.Item].ItemType);
  return std::visit(
      [&s, count](auto& terms) {
        using List = std::decay_t<decltype(terms)>;
        if constexpr (std::is_same_v<List, std::monostate>) {
          return count == 0;
        } else {
          if (count > s.Remaining() / TermMinSize(static_cast<const List*>(nullptr))) return false;
          terms.resize(size_t(count));
          for (auto& term : terms) {
            if (!ReadTerm(s, term) || !ValidOperator(term)) return false;
          }
          return true;
        }
      },
      condition.Terms);
}

// ---- The description ----------------------------------------------------------------------------
//
//   i32 ColumnCount; i32 RowCount; per column: f32 Width, i32 CellCount; per cell: i32 Attribute,
//   i32 paragraph count; per paragraph: f32 Width, f32 Height, string Text
//
// The caption cell and the hits are not stored: the caption is rebuilt from the search's number.

const TTextTableSection* DescriptionTable(const TSectionList& description) {
  for (const TSectionItem& item : description) {
    if (const auto* table = item.Record<TTextTableSection>()) return table;
  }
  return nullptr;
}

bool WriteDescription(TStream& s, const TSectionList& description) {
  static const TTextTableSection empty;
  const TTextTableSection& table = [&]() -> const TTextTableSection& {
    const TTextTableSection* found = DescriptionTable(description);
    return found ? *found : empty;
  }();
  bool ok = s.WriteI32(static_cast<int32_t>(table.Columns.size())) && s.WriteI32(table.RowCount);
  for (const TTableColumInfo& column : table.Columns) {
    ok = ok && s.WriteF32(column.Width) && s.WriteI32(static_cast<int32_t>(column.Cells.size()));
    for (const TTableCellInfo& cell : column.Cells) {
      ok = ok && s.WriteI32(cell.Attribute) &&
           s.WriteI32(static_cast<int32_t>(cell.Paragraphs.size()));
      for (const TParagraphSection& paragraph : cell.Paragraphs) {
        ok = ok && s.WriteF32(paragraph.Width) && s.WriteF32(paragraph.Height) &&
             s.WriteString(paragraph.Text);
      }
    }
  }
  return ok;
}

bool ReadDescription(TStream& s, TTextTableSection& table) {
  int32_t columns = 0;
  if (!ReadCount(s, columns, 8) || !s.ReadI32(table.RowCount)) return false;
  table.ColumnCount = columns;
  table.Columns.resize(size_t(columns));
  for (TTableColumInfo& column : table.Columns) {
    if (!s.ReadF32(column.Width) || !ReadCount(s, column.CellCount, 8)) return false;
    column.Cells.resize(size_t(column.CellCount));
    for (TTableCellInfo& cell : column.Cells) {
      int32_t paragraphs = 0;
      if (!s.ReadI32(cell.Attribute) || !ReadCount(s, paragraphs, 8 + StringMinSize)) return false;
      cell.Paragraphs.resize(size_t(paragraphs));
      for (TParagraphSection& paragraph : cell.Paragraphs) {
        if (!s.ReadF32(paragraph.Width) || !s.ReadF32(paragraph.Height) ||
            !s.ReadString(paragraph.Text))
          return false;
      }
    }
  }
  return true;
}

// ---- One node -----------------------------------------------------------------------------------
//
//   33-byte head: u16 Level; u16 search group count; u8 node Kind; u8 search Kind; usage record
//     (12 bytes); FullTextItems (5 bytes); u8 IgnoreCase; u8 IgnoreWidth; i32 condition count;
//     i32 node group count
//   per group of the node's item list: i32 group id; five lists (item numbers per kind); then one
//     i32 hit count per item of the searched kind's list
//   the search's group ids (i32 each)
//   per condition: u8 Operator, u16 term count, u8 Item, the terms (above)
//   the description (above)
//
// A node without a search is stored with an empty one; one read with kind 0 and no condition gets
// none.

bool WriteNode(TStream& s, const TIndexTreeNode& node) {
  static const TSearchList noSearch;
  const TSearchList& search = node.Search ? *node.Search : noSearch;
  static const TItemIndexList noItems;
  const TItemIndexList& items = node.Items ? *node.Items : noItems;
  if (search.Groups.size() > size_t(MaxU16) || search.Kind >= ItemKindCount ||
      items.Items.size() != items.GroupIds.size())
    return false;

  bool ok = s.WriteU16(node.Level) && s.WriteU16(static_cast<uint16_t>(search.Groups.size())) &&
            s.WriteU8(node.Kind) && s.WriteU8(search.Kind) && WriteUsage(s, search.Usage) &&
            s.WriteBuffer(search.FullTextItems.Bytes.data(), 5) && s.WriteU8(search.IgnoreCase) &&
            s.WriteU8(search.IgnoreWidth) &&
            s.WriteI32(static_cast<int32_t>(search.Conditions.size())) && s.WriteI32(items.Count());

  for (size_t g = 0; g < items.GroupIds.size(); ++g) {
    const TItemIndex& group = items.Items[g];
    ok = ok && s.WriteI32(items.GroupIds[g]);
    for (const TIntegerList& numbers : group.Kinds) ok = ok && s.WriteIntegerList(numbers);
    const size_t hits = group.Kinds[search.Kind].size();
    for (size_t i = 0; i < hits; ++i) ok = ok && s.WriteI32(i < group.Hits.size() ? group.Hits[i] : 0);
  }
  for (int32_t id : search.Groups) ok = ok && s.WriteI32(id);
  for (const TSearchCondition& condition : search.Conditions) {
    ok = ok && condition.Item < SummaryItemCount && s.WriteU8(condition.Operator) &&
         WriteConditionTerms(s, condition);
  }
  return ok && WriteDescription(s, node.Description);
}

constexpr int64_t NodeGroupMinSize = 4 + ItemKindCount * ListMinSize;
constexpr int64_t ConditionMinSize = 4;

TNodeHolder ReadNode(TStream& s) {
  TNodeHolder node(NewTreeNode(true));
  if (!node) return nullptr;
  auto search = std::make_unique<TSearchList>();
  uint16_t searchGroups = 0;
  uint8_t kind = 0;
  int32_t conditions = 0, nodeGroups = 0;
  if (!s.ReadU16(node->Level) || !s.ReadU16(searchGroups) || !s.ReadU8(kind) ||
      !s.ReadU8(search->Kind) || !ReadUsage(s, search->Usage) ||
      !s.ReadBuffer(search->FullTextItems.Bytes.data(), 5) || !s.ReadU8(search->IgnoreCase) ||
      !s.ReadU8(search->IgnoreWidth) || !s.ReadI32(conditions) ||
      !ReadCount(s, nodeGroups, NodeGroupMinSize))
    return nullptr;
  // The node owns the hit list it is stored with; a kind that only shows another structure's list
  // cannot be a stored search (the node would never free the list it is given here).
  if (search->Kind >= ItemKindCount || kind == 4 || kind == 5) return nullptr;
  node->Kind = kind;

  for (int32_t g = 0; g < nodeGroups; ++g) {
    TItemIndex group;
    if (!s.ReadI32(group.GroupId)) return nullptr;
    for (TIntegerList& numbers : group.Kinds) {
      if (!s.ReadIntegerList(numbers)) return nullptr;
    }
    const size_t hits = group.Kinds[search->Kind].size();
    if (int64_t(hits) > s.Remaining() / 4) return nullptr;
    group.Hits.resize(hits);
    for (int32_t& count : group.Hits) {
      if (!s.ReadI32(count)) return nullptr;
    }
    if (!AddItemIndex(*node->Items, group.GroupId, &group)) return nullptr;
  }

  if (int64_t{searchGroups} > s.Remaining() / 4) return nullptr;
  search->Groups.resize(searchGroups);
  for (int32_t& id : search->Groups) {
    if (!s.ReadI32(id)) return nullptr;
  }

  if (conditions < 0 || conditions > s.Remaining() / ConditionMinSize) return nullptr;
  search->Conditions.resize(size_t(conditions));
  for (TSearchCondition& condition : search->Conditions) {
    int32_t terms = 0;
    if (!s.ReadU8(condition.Operator) || condition.Operator >= LogicOperatorCount ||
        !ReadCount16(s, terms, 1) || !s.ReadU8(condition.Item) ||
        condition.Item >= SummaryItemCount || !ReadConditionTerms(s, terms, condition))
      return nullptr;
  }

  auto table = std::make_unique<TTextTableSection>();
  if (!ReadDescription(s, *table)) return nullptr;
  TSectionItem description;
  description.Kind = skTextTable;
  description.Section = std::move(table);
  node->Description.push_back(std::move(description));

  node->Search = std::move(search);
  return node;
}

// Whether a search like this one hangs under the root. A node kept without a search compares as
// the empty search it is stored as, so that reading a file back finds the open search with no
// conditions that it was written from.
bool AlreadyStored(const TIndexTreeNode& root, const TSearchList& search) {
  static const TSearchList noSearch;
  for (const TIndexTreeNode* child = root.FirstChild; child; child = child->Next)
    if (SameSearchList(search, child->Search ? *child->Search : noSearch)) return true;
  return false;
}

// "第" + number + "次检索" in the description's caption cell, and with the kind's name in the
// node's caption.
void NumberStoredSearch(TIndexTreeNode& node, int32_t number) {
  const std::string text = platform::Gbk("第") + std::to_string(number) + platform::Gbk("次检索");
  const uint8_t kind = node.Search ? node.Search->Kind : uint8_t{asArticle};
  node.Caption = text + "(" + ItemKindTable[kind].Name + ")";
  if (node.Description.empty()) return;
  auto* table = node.Description.front().Record<TTextTableSection>();
  if (!table) return;
  const auto width = static_cast<int32_t>(text.size());
  TParagraphSection heading;
  heading.Text = text;
  heading.Width = static_cast<float>(width);
  heading.Height = 1;
  table->Caption.Attribute = width;
  table->Caption.Paragraphs.assign(1, std::move(heading));
}

}  // namespace

bool WriteStoredSearches(TStream& stream) {
  TBufferStream payload;
  bool ok = true;
  if (SearchResultTree) {
    for (const TIndexTreeNode* node = SearchResultTree->FirstChild; node && ok;
         node = NextTreeNode(node))
      ok = WriteNode(payload, *node);
  }
  return ok && WriteBlock(stream, payload);
}

bool ReadStoredSearches(TStream& stream) {
  TIndexTreeNode* root = EnsureSearchResultTree();
  if (!root) return false;
  int32_t count = 0;
  TIndexTreeNode* chainEnd = nullptr;
  for (TIndexTreeNode* child = root->FirstChild; child; child = child->Next) {
    ++count;
    chainEnd = child;
  }
  TBufferStream payload;
  if (!ReadBlock(stream, payload)) return false;
  while (payload.Remaining() > 0) {
    TNodeHolder node = ReadNode(payload);
    if (!node) return false;
    if (AlreadyStored(*root, *node->Search)) continue;
    if (node->Search->Conditions.empty() && node->Search->Kind == asArticle) node->Search.reset();
    NumberStoredSearch(*node, ++count);
    TIndexTreeNode* linked = node.release();
    linked->Parent = root;
    linked->Prev = chainEnd;
    (chainEnd ? chainEnd->Next : root->FirstChild) = linked;
    chainEnd = linked;
  }
  return true;
}
