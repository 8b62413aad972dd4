/*
 * Adds notes to items, browses and removes the stored ones, and shows the content behind an
 * article link. The manager works on the shared list ArticleNotes by position: the entry in the
 * group box, the checked kind, the item row and the note row are direct indexes into it. Each
 * choice refreshes the levels below it, from FillGroups through ShowItems and ShowNotes to
 * ShowNoteText. The filling methods block the signals of the control they fill and call the next
 * level themselves, so every refresh runs once and in order.
 */
#include "app/ArticleNotes.h"

#include "app/RunModal.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/MarkupText.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/ToolsDates.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "render/forms/Viewor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

using platform::FormText;
using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

QPlainTextEdit* NoteBox(QWidget* parent, const char* name, bool readOnly) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(readOnly);
  return box;
}

}  // namespace

// Reads through the reader of the current data group, so the caller must have made the item's
// group current; ShowItems does that before it asks. The index records are only needed for the
// calls, the description comes from the field texts alone.
std::string NotedItemDescription(TArticleState kind, int32_t itemNo) {
  TDataServer* server = CurrentDataServer();
  if (!server) return {};
  TGaiYaoSections texts;
  switch (kind) {
    case asArticle: {
      TArticleIndex record;
      server->LoadArticleFields(itemNo, &record, &texts);
      break;
    }
    case asPicture: {
      TPictureIndex record;
      server->LoadPictureFields(itemNo, &record, &texts, nullptr);
      break;
    }
    case asTable: {
      TTableIndex record;
      server->LoadTableFields(itemNo, &record, &texts, nullptr);
      break;
    }
    case asAdvert: {
      TAdvertIndex record;
      server->LoadAdvertFields(itemNo, &record, &texts);
      break;
    }
    case asFormat: {
      TFormatIndex record;
      server->LoadFormatFields(itemNo, &record, &texts);
      break;
    }
    default:
      return {};
  }
  // Field texts are stored at the item number less one: item 13 is texts[12], and the fallback
  // items 3, 4, 11 and 35 are at 2, 3, 10 and 34.
  const std::string title = JoinFieldValues(13, texts[12], nullptr);
  if (!title.empty()) return title;
  std::string numbers;
  for (int item : {3, 4, 11, 35}) numbers += JoinFieldValues(item, texts[static_cast<size_t>(item - 1)], nullptr);
  return numbers;
}

// ---- Appending a note ------------------------------------------------------------------------

TfrmAppendNote::TfrmAppendNote(TArticleState kind, int32_t groupId, int32_t itemNo) {
  setObjectName("frmAppendNote");
  setWindowTitle(FormText("添加文章批注"));
  resize(520, 420);
  auto* column = new QVBoxLayout(this);
  auto* existingBox = new QGroupBox(FormText("已有批注"), this);
  memExisting = NoteBox(existingBox, "memExisting", true);
  (new QVBoxLayout(existingBox))->addWidget(memExisting);
  auto* newBox = new QGroupBox(FormText("新添批注"), this);
  memNewNote = NoteBox(newBox, "memNewNote", false);
  (new QVBoxLayout(newBox))->addWidget(memNewNote);
  column->addWidget(existingBox, 1);
  column->addWidget(newBox, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto button = [this, row](const char* name, const char* caption) { return NewDialogButton(this, row, name, caption); };
  btnOkay = button("btnOkay", "&O确定");
  btnHelp = button("btnHelp", "&H帮助");
  btnCancel = button("btnCancel", "&X放弃");
  row->addStretch(1);
  column->addLayout(row);
  ConnectHelp(this, btnHelp, THelpTopic::AppendNote);
  connect(btnOkay, &QPushButton::clicked, this, [this] { SetModalResult(this, 1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(this, 2); });
  // The edit box gets plain line feeds in place of the CR LF pairs of the stored text.
  memExisting->setPlainText(ToQString(ExistingNotesText(groupId, kind, itemNo)).replace("\r\n", "\n"));
  // AppendArticleNote later asks this flag whether the user typed anything, so it starts out
  // cleared.
  memNewNote->document()->setModified(false);
  memNewNote->setFocus();
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
}

int AppendArticleNote(TArticleState kind, int32_t groupId, int32_t itemNo) {
  TfrmAppendNote form(kind, groupId, itemNo);
  const int result = runModal(&form);
  // Leaves with the dialog's own result, such as 2 from the cancel button, before the text is
  // looked at.
  if (result != 1) return result;
  const std::string text = FromQString(form.memNewNote->toPlainText());
  // Both tests are needed: text typed and then deleted again leaves the document modified but
  // empty, and that adds no note either.
  if (!form.memNewNote->document()->isModified() || text.empty()) return 5;
  AppendNote(groupId, kind, itemNo, text, TDateType().GetPacked(), TTimeType().GetPacked());
  return 1;
}

// ---- The notes manager -----------------------------------------------------------------------

TfrmEditNotes::TfrmEditNotes() : TLibraryDialog("frmEditNotes", "文章批注信息编辑器", "文章列表") {
  resize(820, 480);
  // Left: the group, the kind and the noted items; right: the notes of the item and the text.
  auto* groupRow = new QHBoxLayout;
  auto* groupLabel = new QLabel(FormText("&G数据组名称："), gbList);
  cbDataGroups = new QComboBox(gbList);
  cbDataGroups->setObjectName("cbDataGroups");
  groupLabel->setBuddy(cbDataGroups);
  groupRow->addWidget(groupLabel);
  groupRow->addWidget(cbDataGroups, 1);
  ListLayout->addLayout(groupRow);
  rgArticleState = new QGroupBox(FormText("文章分类"), gbList);
  rgArticleState->setObjectName("rgArticleState");
  auto* options = new QHBoxLayout(rgArticleState);
  KindOptions = new QButtonGroup(this);
  const std::vector<TArticleState> kinds = KindsSwitchedOn();
  for (TArticleState kind : kinds) {
    const std::string caption = std::string("&") + ItemKindTable[kind].Letter + ItemKindTable[kind].Name;
    auto* option = new QRadioButton(ToQString(caption), rgArticleState);
    option->setObjectName(QString("rbKind%1").arg(int(kind)));
    // The button's id is the kind itself, which lets ShownKind turn the checked id straight back
    // into a kind.
    KindOptions->addButton(option, kind);
    options->addWidget(option);
  }
  // Each kind gets 50 pixels plus 31 for the frame, but never less than 197 in all: three kinds
  // would give 181 and are raised to 197, five give 281.
  gbList->setMinimumWidth(std::max(50 * static_cast<int>(kinds.size()) + 31, 197));
  ListLayout->addWidget(rgArticleState);
  sgArticleList = AddGrid("sgArticleList", {" 序号", " 文章信息"}, false);

  auto* notesBox = new QGroupBox(FormText("批注内容"), this);
  auto* notesLayout = new QVBoxLayout(notesBox);
  sgNoteList = new QTableWidget(0, 4, notesBox);
  sgNoteList->setObjectName("sgNoteList");
  QStringList titles;
  for (const char* title : {" 序号", " 内容字数", " 批注日期", " 批注时间"}) titles << ShownInScript(Gbk(title));
  sgNoteList->setHorizontalHeaderLabels(titles);
  sgNoteList->verticalHeader()->setVisible(false);
  sgNoteList->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgNoteList->setSelectionMode(QAbstractItemView::SingleSelection);
  sgNoteList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgNoteList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  sgNoteList->horizontalHeader()->setStretchLastSection(true);
  ShowCellHints(sgNoteList, "次批注", true);
  memArticleNote = NoteBox(notesBox, "memArticleNote", true);
  notesLayout->addWidget(sgNoteList, 1);
  notesLayout->addWidget(memArticleNote, 1);
  // The two group boxes side by side with a splitter between them.
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName("spNotes");
  // The splitter takes over the place of gbList in the dialog's layout first; only then is gbList
  // moved into the splitter, as its left half.
  layout()->replaceWidget(gbList, splitter);
  splitter->addWidget(gbList);
  splitter->addWidget(notesBox);
  static_cast<QBoxLayout*>(layout())->setStretchFactor(splitter, 1);

  btnDelete = AddButton("btnDelete", "&D删除", [this] { btnDeleteClick(); });
  btnClear = AddButton("btnClear", "&R清除", [this] { btnClearClick(); });
  btnImport = AddButton("btnImport", "&L导入", [this] { btnImportClick(); });
  btnImport->setToolTip(FormText("从文件读取文章批注信息"));
  btnSave = AddButton("btnSave", "&S另存", [this] { btnSaveClick(); });
  AddHelpButton(THelpTopic::NoteList);
  btnClose = AddButton("btnClose", "&X关闭", [this] { CloseWith(1); });
  Finish();

  // Some kind must be checked before the first fill, since ShownKind picks the list to show.
  // idClicked reports only clicks, so this line triggers no refresh by itself.
  if (!KindOptions->buttons().isEmpty()) KindOptions->buttons().front()->setChecked(true);
  connect(cbDataGroups, &QComboBox::currentIndexChanged, this, [this] { ShowItems(); });
  connect(KindOptions, &QButtonGroup::idClicked, this, [this] { ShowItems(); });
  connect(sgArticleList, &QTableWidget::currentCellChanged, this, [this](int row) {
    // Moving between the columns of one row also reports a changed cell. Without this test the
    // notes would be reloaded and the selection in the note list would jump back to its first row.
    if (row == itemIndex_) return;
    itemIndex_ = row;
    ShowNotes();
  });
  connect(sgNoteList, &QTableWidget::currentCellChanged, this, [this] { ShowNoteText(); });
  // Comes last because it fills every level below the group box and so needs both grids, the text
  // box and the checked kind.
  FillGroups();
}

TArticleState TfrmEditNotes::ShownKind() const {
  // checkedId gives -1 when no button is checked, as when no kind is switched on; articles are
  // then taken as the kind.
  const int id = KindOptions->checkedId();
  return id >= 0 ? static_cast<TArticleState>(id) : asArticle;
}

void TfrmEditNotes::FillGroups() {
  // Clearing and adding would otherwise fire currentIndexChanged and refresh the lists halfway
  // through the fill. The signal for the final index is held back as well, so ShowItems is called
  // by hand at the end.
  const QSignalBlocker quiet(cbDataGroups);
  cbDataGroups->clear();
  for (const TArticleGroupNote& group : ArticleNotes) {
    const std::string name = GroupNameText(group.GroupId, false);
    // A group without a name still gets an entry. Leaving it out would shift the later entries
    // against their positions in ArticleNotes.
    cbDataGroups->addItem(ShownInScript(name.empty() ? Gbk("<未命名>") : name));
  }
  cbDataGroups->setCurrentIndex(ArticleNotes.empty() ? -1 : 0);
  ShowItems();
}

void TfrmEditNotes::ShowItems() {
  // groupIndex_ is -1 when there are no groups; the range test below then leaves items null and
  // the grid blank.
  groupIndex_ = cbDataGroups->currentIndex();
  const QSignalBlocker quiet(sgArticleList);
  sgArticleList->setRowCount(0);
  const TArticleNoteList* items = nullptr;
  bool readable = false;
  if (groupIndex_ >= 0 && groupIndex_ < static_cast<int>(ArticleNotes.size())) {
    // A group no longer installed has no reader: its items are listed without descriptions.
    readable = SetCurrentGroup(ArticleNotes[static_cast<size_t>(groupIndex_)].GroupId);
    items = &ArticleNotes[static_cast<size_t>(groupIndex_)].Kinds[ShownKind()];
  }
  if (items && !items->empty()) {
    for (int row = 0; row < static_cast<int>(items->size()); ++row) {
      const int32_t itemNo = (*items)[static_cast<size_t>(row)].ItemNo;
      SetRowCells(sgArticleList, row,
                  {" " + std::to_string(row + 1), " " + (readable ? NotedItemDescription(ShownKind(), itemNo) : std::string())},
                  false);
    }
    // With the grid's signals blocked the selection does not reach the handler, so itemIndex_ is
    // set here to match row 0.
    itemIndex_ = 0;
    sgArticleList->selectRow(0);
  } else {
    // An empty list keeps one blank row, and itemIndex_ becomes -1 so that ShowNotes finds no item
    // and blanks the note list in turn.
    sgArticleList->setRowCount(1);
    itemIndex_ = -1;
  }
  ShowNotes();
}

void TfrmEditNotes::ShowNotes() {
  const QSignalBlocker quiet(sgNoteList);
  sgNoteList->setRowCount(0);
  const TArticleNoteInfo* item = nullptr;
  if (groupIndex_ >= 0 && groupIndex_ < static_cast<int>(ArticleNotes.size())) {
    const TArticleNoteList& items = ArticleNotes[static_cast<size_t>(groupIndex_)].Kinds[ShownKind()];
    // The index is checked against the list again here, because the grid can show a blank row that
    // stands for no item.
    if (itemIndex_ >= 0 && itemIndex_ < static_cast<int>(items.size())) item = &items[static_cast<size_t>(itemIndex_)];
  }
  if (item && !item->Notes.empty()) {
    for (int row = 0; row < static_cast<int>(item->Notes.size()); ++row) {
      const TArticleNoteRec& note = item->Notes[static_cast<size_t>(row)];
      SetRowCells(sgNoteList, row,
                  {" " + std::to_string(row + 1), " " + std::to_string(note.CharCount), " " + StampText<TDateType>(note.Date, 14),
                   " " + StampText<TTimeType>(note.Time, 2)},
                  true);
    }
  } else {
    sgNoteList->setRowCount(1);
  }
  // Must come before ShowNoteText, which reads the current row of this grid; selectRow sets it
  // even while signals are blocked.
  sgNoteList->selectRow(0);
  ShowNoteText();
}

// Checks group, item and note against ArticleNotes before reading. When one of them is out of
// range the text stays empty, which also wipes the note shown before.
void TfrmEditNotes::ShowNoteText() {
  std::string text;
  if (groupIndex_ >= 0 && groupIndex_ < static_cast<int>(ArticleNotes.size())) {
    const TArticleNoteList& items = ArticleNotes[static_cast<size_t>(groupIndex_)].Kinds[ShownKind()];
    const int note = sgNoteList->currentRow();
    if (itemIndex_ >= 0 && itemIndex_ < static_cast<int>(items.size()) && note >= 0 &&
        note < static_cast<int>(items[static_cast<size_t>(itemIndex_)].Notes.size()))
      text = items[static_cast<size_t>(itemIndex_)].Notes[static_cast<size_t>(note)].Text;
  }
  memArticleNote->setPlainText(ToQString(text).replace("\r\n", "\n"));
}

void TfrmEditNotes::btnDeleteClick() {
  const int note = sgNoteList->currentRow();
  // Columns 2 and 3 hold date and time. The blank row of an empty list has no cell items, so the
  // null pointers found here end the deletion.
  const QTableWidgetItem* date = note >= 0 ? sgNoteList->item(note, 2) : nullptr;
  const QTableWidgetItem* time = note >= 0 ? sgNoteList->item(note, 3) : nullptr;
  if (itemIndex_ < 0 || !date || !time) return;
  // Cell texts begin with a blank. It is trimmed from the date but kept on the time, where it
  // separates the two in the question.
  if (!ConfirmLibraryChange(Gbk("您确定要删除“") + FromQString(date->text().trimmed() + time->text()) +
                            Gbk("”撰写的文章批注吗？")))
    return;
  Modified = true;
  AfterRemoval(RemoveNotes(groupIndex_, ShownKind(), itemIndex_, note));
}

void TfrmEditNotes::btnClearClick() {
  if (itemIndex_ < 0) return;
  if (!ConfirmLibraryChange(Gbk("您确定要删除当前文章的所有批注信息吗？"))) return;
  Modified = true;
  // A note index of -1 stands for all notes of the item, where btnDeleteClick passes a single row.
  AfterRemoval(RemoveNotes(groupIndex_, ShownKind(), itemIndex_, -1));
}

// The value tells the highest level that lost an entry, and the refresh starts at that level. The
// old position is saved before each refill, because the refill goes back to the first entry.
void TfrmEditNotes::AfterRemoval(TNoteRemoval removal) {
  switch (removal) {
    case nrNote: {
      const int note = sgNoteList->currentRow();
      ShowNotes();
      // The row that moved up into the gap is selected, or the last one: after deleting row 4 of
      // rows 0 to 4, four rows remain and row 3 is chosen.
      sgNoteList->selectRow(std::min(note, sgNoteList->rowCount() - 1));
      break;
    }
    case nrItem: {
      const int item = itemIndex_;
      ShowItems();
      // The cell test rules out the blank row of an empty list. If the removed item was the last,
      // the first row stays selected. Selecting another row fires currentCellChanged, which loads
      // its notes.
      if (item < sgArticleList->rowCount() && sgArticleList->item(item, 0)) sgArticleList->selectRow(item);
      break;
    }
    case nrGroup: {
      const int group = groupIndex_;
      FillGroups();
      // Signals are live again here, so a new index refreshes the items. If the index is still 0
      // nothing fires, and FillGroups has already shown that group.
      cbDataGroups->setCurrentIndex(std::min(group, cbDataGroups->count() - 1));
      break;
    }
    case nrAll:
      CloseWith(1);
      break;
  }
}

void TfrmEditNotes::btnImportClick() {
  // A full copy, put back when the import is abandoned or fails, so that nothing a loader may have
  // read halfway stays in the list. The lists on screen need no refill then, as they still match
  // the copy.
  const TArticleNotes kept = ArticleNotes;
  if (ImportChosenLibraryFile("TORVA.NTE", FromQString(btnImport->toolTip()), ItemListFileTypes, LoadArticleNotesFile)) {
    Modified = true;
    FillGroups();
    return;
  }
  ArticleNotes = kept;
}

void TfrmEditNotes::btnSaveClick() {
  SaveChosenLibraryFile("TORVA.NTE", Gbk("另存到文件"), ItemListFileTypes, SaveArticleNotesFile, "文章批注信息");
}

int EditArticleNotes(THistoryTarget& target) {
  target.Index = -1;
  TfrmEditNotes form;
  const int result = runModal(&form);
  // Only result 1 is turned into 5 when nothing changed; the 2 of the close box passes through
  // even after a change.
  return result == 1 && !form.Modified ? 5 : result;
}

// ---- The note viewer -------------------------------------------------------------------------

TfrmNoteViewer::TfrmNoteViewer(const std::string& title, TSectionList& sections) : sections_(sections) {
  // The dialog keeps a reference to the section list and not a copy, so the caller's list must
  // outlive it.
  setObjectName("frmNoteViewer");
  setWindowTitle(ShownInScript(Gbk("注释：")) + ToQString(title));
  resize(560, 400);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  Viewer = new TTORVAViewor(this);
  Viewer->setObjectName("nvNote");
  Viewer->HorzMargin = SystemParam.HorzEdge;
  Viewer->VertMargin = SystemParam.VertEdge;
  fill->addWidget(Viewer);
  ApplySkin(this);
}

void TfrmNoteViewer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can get further show events, for example when it is restored after being minimized;
  // the content is laid out and the height fitted only at the first.
  if (shown_) return;
  shown_ = true;
  Viewer->SetItemKind(asArticle);
  Viewer->ShowSections(sections_, nullptr, nullptr, nullptr);
  // A short annotation gets a window no taller than it needs.
  const int content = Viewer->ContentExtent().y();
  // From the initial height of 400, content 150 high gives a window of 156. Content of 400 or more
  // keeps the height, as does an extent of 0.
  if (content > 0 && content < height()) resize(width(), content + 6);
}

void ShowNoteViewer(const std::string& title, int32_t linkNumber) {
  TDataServer* server = CurrentDataServer();
  TSectionList sections;
  if (!server || !server->LoadLinkContent(linkNumber, sections)) return;
  // The title becomes an ordinary section placed before the loaded content, with its size measured
  // here and stored in the paragraph.
  TSectionItem heading;
  heading.Kind = skSubtitle;
  heading.Style = 2;
  auto paragraph = std::make_unique<TParagraphSection>();
  paragraph->Text = title;
  paragraph->Width = static_cast<float>(MarkupTextWidth(title, 1));
  paragraph->Height = static_cast<float>(MarkupTextHeight(title));
  heading.Section = std::move(paragraph);
  sections.insert(sections.begin(), std::move(heading));
  {
    // The form lives in its own block so that it and its viewer are gone before the sections they
    // refer to are cleared.
    TfrmNoteViewer form(title, sections);
    runModal(&form);
  }
  ClearSectionList(sections);
}
