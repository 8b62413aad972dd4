// The parts of the settings dialog that show one item kind or one content section at a time: the
// summary items of a kind with their fonts and indents, the body and caption styles of a section
// and the text-table fonts of a section. Switching stores what is on show into the working copy.
#include "app/SettingsForm.h"

#include "dataaccess/forms/FormWidgets.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using platform::FormText;
using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

// A row is shown in this order, while Catalog picks the catalogue or subtitle arrays of the
// settings and Index the slot there. The two run separately: 一级目录 and 子标引题 both have Index 0 but
// land in different arrays. Each caption must begin with "&" and one letter, because AddStyleGrid
// drops exactly two bytes to make the hint.
const TStyleRowInfo kContentRows[10] = {
    {"&Y子标引题", "edtZiYinTiFont", "edtZiYinTiSpace", false, 0},
    {"&F子标副题", "edtZiFuTiFont", "edtZiFuTiSpace", false, 1},
    {"&I一级目录", "edtYiMuLuFont", "edtYiMuLuSpace", true, 0},
    {"&E二级目录", "edtErMuLuFont", "edtErMuLuSpace", true, 1},
    {"&S三级目录", "edtSanMuLuFont", "edtSanMuLuSpace", true, 2},
    {"&G四级目录", "edtSiMuLuFont", "edtSiMuLuSpace", true, 3},
    {"&B一级子标题", "edtYiZiTiFont", "edtYiZiTiSpace", false, 2},
    {"&R二级子标题", "edtErZiTiFont", "edtErZiTiSpace", false, 3},
    {"&A三级子标题", "edtSanZiTiFont", "edtSanZiTiSpace", false, 4},
    {"&J四级子标题", "edtSiZiTiFont", "edtSiZiTiSpace", false, 5},
};

// No caption row belongs to a catalogue, so ShowCaptionFonts and StoreCaptionFonts read Index
// alone. The access letters may differ from the body table, as the last row's H against J there
// shows.
const TStyleRowInfo kCaptionRows[6] = {
    {"&Y子标引题", "edtTBZiYinTiFont", "edtTBZiYinTiSpace", false, 0},
    {"&F子标副题", "edtTBZiFuTiFont", "edtTBZiFuTiSpace", false, 1},
    {"&B一级子标题", "edtTBYiZiTiFont", "edtTBYiZiTiSpace", false, 2},
    {"&R二级子标题", "edtTBErZiTiFont", "edtTBErZiTiSpace", false, 3},
    {"&A三级子标题", "edtTBSanZiTiFont", "edtTBSanZiTiSpace", false, 4},
    {"&H四级子标题", "edtTBSiZiTiFont", "edtTBSiZiTiSpace", false, 5},
};

// The show methods turn a section that fails this test into -1, and the store methods ignore it,
// so -1 can stand for "no section on show".
bool ValidSection(int section) { return section >= 0 && section < SectionCount; }

// A code whose entry lies past the end of the list leaves the box with nothing selected instead of
// showing a wrong indent.
void SetIndentEntry(QComboBox* list, uint8_t code) {
  const int entry = IndentCodeToIndex(code);
  list->setCurrentIndex(entry < list->count() ? entry : -1);
}

// Rows of the summary-item list: their places in the scroll box.
constexpr int kSummaryRowLeft = 12, kSummaryRowTop = 24, kSummaryRowStep = 24, kSummaryRowWidth = 273, kSummaryRowHeight = 22;

}  // namespace

// A null hint sets no tool tip, an empty one sets an empty tool tip and other text is converted
// and shown. The entries must stay in the order of IndentEntries, since indents are read and set
// by their position in the list.
QComboBox* TfrmSystemParams::AddIndentList(QWidget* parent, const char* name, const char* hint) {
  auto* list = Named(new QComboBox(parent), name);
  for (const char* entry : IndentEntries()) list->addItem(ShownInScript(Gbk(entry)));
  if (hint) list->setToolTip(hint[0] ? ShownInScript(Gbk(hint)) : QString());
  return list;
}

// ---- Page 概要 ----------------------------------------------------------------------------------

void TfrmSystemParams::BuildSummaryPage() {
  // Builds the fixed parts of the page. The rows in the scroll box depend on the item kind, so
  // ShowSummaryRows makes them later.
  auto* grid = new QGridLayout(tsGaiYao);
  cbArticleState = Named(new QComboBox(tsGaiYao), "cbArticleState");
  edtGaiYaoItems = NewEdit(tsGaiYao, "edtGaiYaoItems", "选择概要显示项目");
  edtGaiYaoItems->setReadOnly(true);
  // The edit only shows a count. The form's event filter turns a click or keyboard entry here into
  // a call of edtGaiYaoItemsEnter.
  edtGaiYaoItems->installEventFilter(this);
  grid->addWidget(AddLabel(tsGaiYao, "&E文章类别：", cbArticleState), 0, 0);
  grid->addWidget(cbArticleState, 0, 1);
  grid->addWidget(AddLabel(tsGaiYao, "&A显示项目：", edtGaiYaoItems), 0, 2);
  grid->addWidget(edtGaiYaoItems, 0, 3);
  auto* items = NewGroupBox(tsGaiYao, "gbGaiYaoItems", "项目属性");
  auto* column = new QVBoxLayout(items);
  auto* names = new QHBoxLayout;
  ckGYItemName = NewCheckBox(items, "ckGYItemName", "&@显示名称");
  edtGYItemNameFont = AddFontEdit(items, "edtGYItemNameFont", "项目名称的显示字体");
  names->addWidget(ckGYItemName);
  names->addWidget(edtGYItemNameFont, 1);
  column->addLayout(names);
  scbGaiYaoItems = Named(new QScrollArea(items), "scbGaiYaoItems");
  // The box inside gets no layout and the scroll area is not told to resize it, so its size is set
  // by hand here and again whenever the rows change.
  scbGaiYaoItems->setWidget(new QWidget);
  scbGaiYaoItems->widget()->resize(kSummaryRowLeft + kSummaryRowWidth + 8, kSummaryRowTop);
  // The offsets 0, 60 and 120 are the left edges that ShowSummaryRows gives the label, the indent
  // list and the font edit within a row. Move them together or the headings no longer stand over
  // their columns.
  const std::pair<const char*, int> headings[] = {{"项目名称", 0}, {"前置空格", 60}, {"显示字体", 120}};
  for (const auto& [caption, left] : headings) NewLabel(scbGaiYaoItems->widget(), "", caption)->move(kSummaryRowLeft + left, 4);
  column->addWidget(scbGaiYaoItems, 1);
  grid->addWidget(items, 1, 0, 1, 4);
  grid->setRowStretch(1, 1);
  connect(ckGYItemName, &QCheckBox::toggled, this, &TfrmSystemParams::ApplyItemNameRule);
}

// Throws away the rows on show and builds those of the new kind from Working. It does not save the
// old rows first, so a caller that wants to keep their edits must call StoreSummaryRows before
// this.
void TfrmSystemParams::ShowSummaryRows(int kind) {
  // Deleting a panel also deletes its label, indent list and font edit, which are its children.
  // The row records are cleared right after, since their pointers are dead by then.
  for (TSummaryRow& row : SummaryRows) delete row.Panel;
  SummaryRows.clear();
  SummaryKindShown = kind;
  // With no valid kind the page has no rows and nothing to choose from.
  if (kind < 0 || kind >= ItemKindCount) {
    ChoosableItems.clear();
    return;
  }
  const auto state = static_cast<TArticleState>(kind);
  ChoosableItems = ChoosableSummaryItems(state);
  ckGYItemName->setChecked(Working.ShowItemNames[kind]);
  edtGYItemNameFont->SetRecord(Working.ItemNameFonts[kind]);
  QWidget* box = scbGaiYaoItems->widget();
  for (uint8_t item : Working.ListItems[kind]) {
    // Item numbers start at 1: SummaryItemTable is indexed by the number itself, the font and
    // indent arrays by the number less one. A number outside the range would reach past these
    // arrays, so it gets no row.
    if (item < 1 || item > IndexedItemCount) continue;
    const std::string& key = SummaryItemTable[item].Key;
    const std::string caption = SummaryItemCaption(item, state);
    TSummaryRow row;
    row.Item = item;
    row.Panel = new QWidget(box);
    row.Panel->setObjectName(QString::fromStdString("pnlGY" + key));
    // The row's place comes from the rows made so far, not from the position in ListItems, so a
    // skipped item leaves no gap. The third row, with two before it, starts at 24 + 24 * 2 = 72.
    row.Panel->setGeometry(kSummaryRowLeft, kSummaryRowTop + kSummaryRowStep * static_cast<int>(SummaryRows.size()), kSummaryRowWidth, kSummaryRowHeight);
    auto* label = new QLabel(ShownInScript(caption), row.Panel);
    // At least its designed size; it grows to show the whole caption.
    label->setGeometry(0, 4, 30, 12);
    label->resize(label->sizeHint().expandedTo(QSize(30, 12)));
    label->setToolTip(ShownInScript(caption + Gbk("的显示参数")));
    row.Space = AddIndentList(row.Panel, ("edtGY" + key + "Space").c_str(), "");
    row.Space->setToolTip(ShownInScript(caption + Gbk("显示的前置空格")));
    row.Space->setGeometry(60, 0, 53, kSummaryRowHeight);
    SetIndentEntry(row.Space, Working.ItemAligns[kind][item - 1]);
    row.Font = AddFontEdit(row.Panel, ("edtGY" + key + "Font").c_str(), nullptr);
    row.Font->setToolTip(ShownInScript(caption + Gbk("的显示字体")));
    row.Font->setGeometry(120, 0, 153, kSummaryRowHeight);
    row.Font->SetRecord(Working.ItemFonts[kind][item - 1]);
    // A click on the label is turned by the event filter into focus on the font edit with the
    // shortcut reason, which opens the font chooser.
    label->setBuddy(row.Font);
    label->installEventFilter(this);
    // A widget added to a parent that is already visible stays hidden until it is shown.
    row.Panel->show();
    SummaryRows.push_back(row);
  }
  // Without a layout the box must be told its new height, or rows past the old height could not be
  // scrolled to. Five rows give 24 + 24 * 5 = 144, none gives 24.
  box->resize(box->width(), kSummaryRowTop + kSummaryRowStep * static_cast<int>(SummaryRows.size()));
  // The check box may have signalled above, but at that moment the new rows did not exist, and an
  // unchanged state gives no signal at all. The rule is therefore applied once more here.
  ApplyItemNameRule();
  ShowItemCountText();
}

// The kind must be the one whose rows are on show, since the rows do not carry it. Fonts and
// indents of items without a row stay as they are in Working, so an item chosen again later gets
// its former style back.
void TfrmSystemParams::StoreSummaryRows(int kind) {
  if (kind < 0 || kind >= ItemKindCount) return;
  Working.ShowItemNames[kind] = ckGYItemName->isChecked();
  Working.ItemNameFonts[kind] = edtGYItemNameFont->Record;
  for (const TSummaryRow& row : SummaryRows) {
    Working.ItemFonts[kind][row.Item - 1] = row.Font->Record;
    Working.ItemAligns[kind][row.Item - 1] = IndexToIndentCode(row.Space->currentIndex());
  }
}

// Showing item names and leading spaces exclude each other: with names on, the name font can be
// edited and the indent lists are disabled. A disabled list keeps its selection, and
// StoreSummaryRows still saves it.
void TfrmSystemParams::ApplyItemNameRule() {
  const bool names = ckGYItemName->isChecked();
  edtGYItemNameFont->setEnabled(names);
  for (const TSummaryRow& row : SummaryRows) row.Space->setEnabled(!names);
}

void TfrmSystemParams::ShowItemCountText() {
  const size_t count = SummaryKindShown >= 0 ? Working.ListItems[SummaryKindShown].size() : 0;
  edtGaiYaoItems->setText(ShownInScript(PlacesText(static_cast<int>(count), 3, Gbk("种"))));
}

// Lets the user pick the items of the kind on show, then rebuilds the rows. The chooser works with
// positions in ChoosableItems, so item numbers are translated on the way in and back again on the
// way out.
void TfrmSystemParams::edtGaiYaoItemsEnter() {
  const int kind = SummaryKindShown;
  if (kind < 0) return;
  // The rows are rebuilt from Working at the end, so fonts and indents edited since the last store
  // would be lost without this.
  StoreSummaryRows(kind);
  const auto state = static_cast<TArticleState>(kind);
  TTextStrList values;
  for (uint8_t item : ChoosableItems) values.push_back(SummaryItemCaption(item, state));
  TIntegerList selection;
  // With ChoosableItems 3, 5, 9 and the shown items 9, 3, the selection becomes 2, 0. A shown item
  // that is not choosable is left out, and so drops out of the list once the choice is confirmed.
  for (uint8_t item : Working.ListItems[kind]) {
    const auto at = std::find(ChoosableItems.begin(), ChoosableItems.end(), item);
    if (at != ChoosableItems.end()) selection.push_back(static_cast<int32_t>(at - ChoosableItems.begin()));
  }
  TSelectListParam param;
  param.Caption = Gbk("选择") + ItemKindTable[kind].Name + Gbk("的概要显示项目");
  // Any result but 1 leaves the items and the rows as they were.
  if (Choosers.ListItems(values, param, selection) != 1) return;
  TGaiYaoItemList chosen;
  for (int32_t index : selection)
    if (index >= 0 && index < static_cast<int32_t>(ChoosableItems.size())) chosen.push_back(ChoosableItems[index]);
  // This has to come before ShowSummaryRows, which reads the list back from Working.
  Working.ListItems[kind] = chosen;
  ShowSummaryRows(kind);
}

// ---- Pages 正文 and 图说 ------------------------------------------------------------------------

QGridLayout* TfrmSystemParams::AddStyleGrid(QWidget* box, std::span<const TStyleRowInfo> infos, std::span<TStyleRow> rows,
                                           TFontEdit*& paragraphFont, QLineEdit*& paragraphSpace,
                                           const char* paragraphFontName, const char* paragraphSpaceName) {
  // Fills rows and the two paragraph pointers with new controls. infos needs at least as many
  // entries as rows, because the loop runs over rows. Headings take grid row 0, the styles follow
  // from 1 and the paragraph comes last: with ten styles it is row 11, and row 12 takes the spare
  // height.
  auto* grid = new QGridLayout(box);
  const char* const headings[3] = {"项目名称", "显示字体", "前置空格"};
  for (int h = 0; h < 3; ++h) grid->addWidget(NewLabel(box, "", headings[h]), 0, h);
  // The font edit must exist and be named by now, since AddLabel makes the label's name from it
  // and sets it as the buddy.
  auto addRow = [&](int row, const char* caption, TFontEdit* font, QWidget* space) {
    grid->addWidget(AddLabel(box, caption, font), row, 0);
    grid->addWidget(font, row, 1);
    grid->addWidget(space, row, 2);
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    // The hints are the captions without their access keys.
    rows[r].Font = AddFontEdit(box, infos[r].FontName, infos[r].Caption + 2);
    rows[r].Space = AddIndentList(box, infos[r].SpaceName, infos[r].Caption + 2);
    addRow(static_cast<int>(r) + 1, infos[r].Caption, rows[r].Font, rows[r].Space);
  }
  paragraphFont = AddFontEdit(box, paragraphFontName, "段落");
  // The paragraph indent is typed as a number, unlike the styles above, which choose from the
  // indent list.
  paragraphSpace = AddNumberEdit(box, paragraphSpaceName, 6, "", false);
  addRow(static_cast<int>(rows.size()) + 1, "&L段落", paragraphFont, paragraphSpace);
  grid->setRowStretch(static_cast<int>(rows.size()) + 2, 1);
  return grid;
}

void TfrmSystemParams::BuildContentPage() {
  auto* grid = new QGridLayout(tsContent);
  cbContentState = Named(new QComboBox(tsContent), "cbContentState");
  grid->addWidget(AddLabel(tsContent, "&C正文类别：", cbContentState), 0, 0);
  grid->addWidget(cbContentState, 0, 1);
  auto* items = NewGroupBox(tsContent, "gbContentItems", "项目属性");
  scbContentItems = Named(new QScrollArea(items), "scbContentItems");
  scbContentItems->setWidgetResizable(true);
  auto* box = new QWidget;
  AddStyleGrid(box, kContentRows, ContentRows, edtDuanLuoFont, meDuanLuoSpace, "edtDuanLuoFont", "meDuanLuoSpace");
  // The layout must be in place before the box is handed to the scroll area, or the box would not
  // be laid out and shown.
  scbContentItems->setWidget(box);
  (new QVBoxLayout(items))->addWidget(scbContentItems);
  grid->addWidget(items, 1, 0, 1, 3);
  ckFormatText = NewCheckBox(tsContent, "ckFormatText", "&Q格式段落优先显示纯文本");
  grid->addWidget(ckFormatText, 2, 0, 1, 3);
  grid->setRowStretch(1, 1);
}

void TfrmSystemParams::BuildCaptionPage() {
  auto* grid = new QGridLayout(tsNoteLines);
  cbNoteState = Named(new QComboBox(tsNoteLines), "cbNoteState");
  grid->addWidget(AddLabel(tsNoteLines, "&T图说类别：", cbNoteState), 0, 0);
  grid->addWidget(cbNoteState, 0, 1);
  auto* items = NewGroupBox(tsNoteLines, "gbNoteItems", "项目属性");
  AddStyleGrid(items, kCaptionRows, CaptionRows, edtTBDuanLuoFont, meTBDuanLuoSpace, "edtTBDuanLuoFont",
               "meTBDuanLuoSpace");
  grid->addWidget(items, 1, 0, 1, 3);
  ckSameMain = NewCheckBox(tsNoteLines, "ckSameMain", "&W与图表等宽显示");
  grid->addWidget(ckSameMain, 2, 0, 1, 3);
  grid->setRowStretch(1, 1);
}

namespace {

// Returning a reference lets the same lookup serve both showing and storing. The rows 三级目录 and
// 一级子标题 both have Index 2, yet the first reaches CatalogFonts[section][2] and the second
// SubtitleFonts[section][2].
TFontRecord& ContentFont(TSystemParam& param, int section, const TStyleRowInfo& row) {
  return row.Catalog ? param.CatalogFonts[section][row.Index] : param.SubtitleFonts[section][row.Index];
}
uint8_t& ContentIndent(TSystemParam& param, int section, const TStyleRowInfo& row) {
  return row.Catalog ? param.CatalogIndents[section][row.Index] : param.SubtitleIndents[section][row.Index];
}

}  // namespace

// The section is noted before the controls are filled, so that a later store knows where they
// belong. With an invalid one the controls keep their old contents, but the noted -1 stops
// StoreContentFonts from writing them anywhere.
void TfrmSystemParams::ShowContentFonts(int section) {
  ContentSectionShown = ValidSection(section) ? section : -1;
  if (ContentSectionShown < 0) return;
  for (int r = 0; r < 10; ++r) {
    ContentRows[r].Font->SetRecord(ContentFont(Working, section, kContentRows[r]));
    SetIndentEntry(ContentRows[r].Space, ContentIndent(Working, section, kContentRows[r]));
  }
  edtDuanLuoFont->SetRecord(Working.ParagraphFonts[section]);
  meDuanLuoSpace->setText(ToQString(PlacesText(Working.ParagraphIndent[section], 6, "")));
}

// Must be given the section the controls were filled from; with another one, its styles would be
// overwritten by those on show.
void TfrmSystemParams::StoreContentFonts(int section) {
  if (!ValidSection(section)) return;
  for (int r = 0; r < 10; ++r) {
    ContentFont(Working, section, kContentRows[r]) = ContentRows[r].Font->Record;
    ContentIndent(Working, section, kContentRows[r]) = IndexToIndentCode(ContentRows[r].Space->currentIndex());
  }
  Working.ParagraphFonts[section] = edtDuanLuoFont->Record;
  // The edit accepts six digits but the setting is one byte. The clamp turns 300 into 255, where a
  // bare cast would wrap it to 44.
  Working.ParagraphIndent[section] =
      static_cast<uint8_t>(std::clamp(LeadingNumber(FromQString(meDuanLuoSpace->text())), 0, 255));
}

// Works as ShowContentFonts does, with its own noted section, so the body page and the caption
// page can be on different sections.
void TfrmSystemParams::ShowCaptionFonts(int section) {
  CaptionSectionShown = ValidSection(section) ? section : -1;
  if (CaptionSectionShown < 0) return;
  for (int r = 0; r < 6; ++r) {
    CaptionRows[r].Font->SetRecord(Working.CaptionSubtitleFonts[section][kCaptionRows[r].Index]);
    SetIndentEntry(CaptionRows[r].Space, Working.CaptionSubtitleIndents[section][kCaptionRows[r].Index]);
  }
  edtTBDuanLuoFont->SetRecord(Working.CaptionParagraphFonts[section]);
  meTBDuanLuoSpace->setText(ToQString(PlacesText(Working.CaptionParagraphIndent[section], 6, "")));
}

// Reads the controls back into the slots ShowCaptionFonts filled them from, with the paragraph
// indent held to 0 to 255.
void TfrmSystemParams::StoreCaptionFonts(int section) {
  if (!ValidSection(section)) return;
  for (int r = 0; r < 6; ++r) {
    Working.CaptionSubtitleFonts[section][kCaptionRows[r].Index] = CaptionRows[r].Font->Record;
    Working.CaptionSubtitleIndents[section][kCaptionRows[r].Index] =
        IndexToIndentCode(CaptionRows[r].Space->currentIndex());
  }
  Working.CaptionParagraphFonts[section] = edtTBDuanLuoFont->Record;
  Working.CaptionParagraphIndent[section] =
      static_cast<uint8_t>(std::clamp(LeadingNumber(FromQString(meTBDuanLuoSpace->text())), 0, 255));
}

// A section has two text-table fonts: slot 0 for tables within paragraphs, slot 1 for tables
// within captions.
void TfrmSystemParams::ShowTextTableFonts(int section) {
  TextTableSectionShown = ValidSection(section) ? section : -1;
  if (TextTableSectionShown < 0) return;
  edtWXDuanFont->SetRecord(Working.TextTableFonts[section][0]);
  edtWXNoteFont->SetRecord(Working.TextTableFonts[section][1]);
}

void TfrmSystemParams::StoreTextTableFonts(int section) {
  if (!ValidSection(section)) return;
  Working.TextTableFonts[section][0] = edtWXDuanFont->Record;
  Working.TextTableFonts[section][1] = edtWXNoteFont->Record;
}

// ---- The kind and section lists -----------------------------------------------------------------

void TfrmSystemParams::FillPartCombos() {
  // With fewer than two entries there is nothing to choose, so the list and its label are greyed.
  // The label is found by the name AddLabel gave it, "lbl" plus the name of the control.
  auto finish = [](QComboBox* combo) {
    const bool choice = combo->count() > 1;
    combo->setEnabled(choice);
    if (auto* label = combo->parentWidget()->findChild<QLabel*>(QStringLiteral("lbl") + combo->objectName()))
      label->setEnabled(choice);
    combo->setMaxVisibleItems(std::max(combo->count(), 1));
  };
  // The kind number travels as item data, because kinds without their feature are left out and
  // positions no longer match. If kind 0 is missing, kind 1 stands at position 0.
  for (int kind = 0; kind < ItemKindCount; ++kind)
    if (EditionFeatures.Contains(ItemKindTable[kind].FeatureBit))
      cbArticleState->addItem(ShownInScript(ItemKindTable[kind].Name), kind);
  finish(cbArticleState);
  for (QComboBox* combo : {cbContentState, cbNoteState, cbWXTableState}) {
    for (int section = 0; section < SectionCount; ++section)
      if (EditionFeatures.Contains(SectionGroupTable[section].FeatureBit))
        combo->addItem(ShownInScript(SectionGroupTable[section].Name), section);
    // Adding the first entry to an empty combo box selects it. Clearing that lets
    // RefreshSectionPart see that no section was picked yet and choose the starting one.
    combo->setCurrentIndex(-1);
    finish(combo);
  }
}

// When one of these handlers runs, the list already stands on the new entry, so the part to be
// saved comes from the noted kind or section. Storing must come before showing, which overwrites
// the controls.
void TfrmSystemParams::ConnectFontPartCombos() {
  connect(cbArticleState, &QComboBox::currentIndexChanged, this, [this] {
    StoreSummaryRows(SummaryKindShown);
    ShowSummaryRows(cbArticleState->currentData().isValid() ? cbArticleState->currentData().toInt() : -1);
  });
  connect(cbContentState, &QComboBox::currentIndexChanged, this, [this] {
    StoreContentFonts(ContentSectionShown);
    ShowContentFonts(cbContentState->currentData().isValid() ? cbContentState->currentData().toInt() : -1);
  });
  connect(cbNoteState, &QComboBox::currentIndexChanged, this, [this] {
    StoreCaptionFonts(CaptionSectionShown);
    ShowCaptionFonts(cbNoteState->currentData().isValid() ? cbNoteState->currentData().toInt() : -1);
  });
  connect(cbWXTableState, &QComboBox::currentIndexChanged, this, [this] {
    StoreTextTableFonts(TextTableSectionShown);
    ShowTextTableFonts(cbWXTableState->currentData().isValid() ? cbWXTableState->currentData().toInt() : -1);
  });
}

// Shows the section its list stands on, after picking one if none is selected: section 1 when
// present, otherwise the first entry. With an empty list the show method gets -1.
void TfrmSystemParams::RefreshSectionPart(QComboBox* combo, void (TfrmSystemParams::*show)(int)) {
  if (combo->currentIndex() < 0 && combo->count() > 0) {
    const int body = combo->findData(1);
    // The change handler would show the section too, so its signal is held back and the call below
    // does it once.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(body >= 0 ? body : 0);
  }
  // The show method is called directly, not through the list's handler, since that would first
  // store the old controls over freshly loaded settings.
  const QVariant section = combo->currentData();
  (this->*show)(section.isValid() ? section.toInt() : -1);
}
