#include "app/SettingsCommand.h"

#include "app/Helper.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/LibraryData.h"
#include "app/MusicMenus.h"
#include "app/LibraryCommands.h"
#include "app/PageImages.h"
#include "app/PageIndex.h"
#include "app/ReaderPages.h"
#include "app/ReaderRules.h"
#include "app/SearchPanel.h"
#include "app/SettingsForm.h"
#include "app/SettingsParams.h"
#include "app/UnitMain.h"
#include "dataaccess/Catalogue.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/ParamFiles.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

using platform::FormText;
using platform::Gbk;
using platform::ToQString;

namespace {

// The file types of parameter files: 数据 and 系统参数.
constexpr uint32_t kParamFileTypes = FormatBit(15) | FormatBit(16);
// The column trees show at most this many nodes until the user asks for more.
constexpr int kColumnTreeBatch = 40;

// The column item orders its values only when it is a value list; a tree keeps its own order.
bool ColumnTreeOrdered() {
  if (ColumnTreeItem < 1 || ColumnTreeItem > IndexedItemCount) return false;
  const TSummaryItemType type = SummaryItemTable[ColumnTreeItem].ItemType;
  return type == sitNumber || type == sitValueList;
}

int StoredSearchCount() {
  int count = 0;
  for (const TIndexTreeNode* node = SearchResultTree ? SearchResultTree->FirstChild : nullptr; node; node = node->Next)
    ++count;
  return count;
}

void SetViewerMargins(TTORVAViewor* viewer) {
  if (!viewer) return;
  viewer->HorzMargin = SystemParam.HorzEdge;
  viewer->VertMargin = SystemParam.VertEdge;
}

}  // namespace

TSettingsCommands* TSettingsCommands::handlerOwner = nullptr;

TSettingsCommands::TSettingsCommands(TfrmMain& window) : QObject(&window), Window(window) {
  auto* pages = new QMenu(&window);
  pages->setObjectName("miParamsPages");
  AddSettingsPageItems(pages, "miParams", [this](int page) { miParamsClick(page); });
  window.miParams->setMenu(pages);
  AddSettingsPageItems(window.pmParameters, "pmiParams", [this](int page) { miParamsClick(page); });
  auto addStyleItems = [this](QMenu* menu, const QString& prefix, QAction*& restore, QAction*& replace) {
    menu->addSeparator();
    restore = menu->addAction(FormText("&D系统默认"));
    restore->setObjectName(prefix + "DefaultStyle");
    replace = menu->addAction(FormText("&S设为默认"));
    replace->setObjectName(prefix + "SetDefaultStyle");
    connect(restore, &QAction::triggered, this, &TSettingsCommands::miDefaultStyleClick);
    connect(replace, &QAction::triggered, this, &TSettingsCommands::miSetDefaultStyleClick);
  };
  addStyleItems(pages, "mi", miDefaultStyle, miSetDefaultStyle);
  addStyleItems(window.pmParameters, "pmi", pmiDefaultStyle, pmiSetDefaultStyle);
  connect(window.btnParameters, &QToolButton::clicked, this, [this] { miParamsClick(0); });
  connect(window.miSaveParam, &QAction::triggered, this, &TSettingsCommands::miSaveParamClick);
  connect(window.miReadParam, &QAction::triggered, this, &TSettingsCommands::miReadParamClick);
  // The help window's settings items open the same dialog on the newest window while it lives.
  HelpSettingsHandler = [guard = QPointer<TSettingsCommands>(this)](int page) {
    return guard && guard->miParamsClick(page) != kSettingsCancelled ? 1 : 2;
  };
  handlerOwner = this;
}

TSettingsCommands::~TSettingsCommands() {
  if (handlerOwner != this) return;  // a newer window has taken the help window's settings items
  HelpSettingsHandler = nullptr;
  handlerOwner = nullptr;
}

int TSettingsCommands::miParamsClick(int page) {
  const TSystemParam before = SystemParam;
  TTORVAViewor* viewer = Window.Reader->CurrentViewer();
  if (viewer) viewer->PauseAutoScroll();
  int mask = kSettingsCancelled;
  if (ShowSystemParams(page, Window.Index->CurrentKind()) == 1) {
    mask = SettingsChangeMask(before, SystemParam);
    ApplyDisplayParams(static_cast<uint8_t>(mask));
  }
  if (viewer) {
    viewer->setFocus();
    viewer->ResumeAutoScroll();
  }
  return mask;
}

void TSettingsCommands::ApplyDisplayParams(uint8_t mask) {
  // 1. Viewers draw at screen scale from their own drawing passes: nothing to reset.

  // 2. The window's texts go over from the script they are in to the new one.
  if (mask & scScript) {
    const auto script = static_cast<TChineseScript>(SystemParam.ChineseScript);
    SystemParam.ChineseScript = CurrentScript;
    if (script == csTraditional) Window.btnFanTiFontClick();
    else Window.btnJianTiFontClick();
  }

  // 3. The front page plays by the new music mode, which the music menus check.
  if (mask & scMusic) {
    if (Window.OnNextBackMusic) Window.OnNextBackMusic();
    Window.Music->UpdateMusicMenu();
  }

  // 4. Edges of the list and the page browser; the check marks of the element scales.
  for (QWidget* panel : {Window.pnlListView, Window.pnlFormat})
    panel->layout()->setContentsMargins(SystemParam.HorzEdge, SystemParam.VertEdge, SystemParam.HorzEdge,
                                        SystemParam.VertEdge);
  for (QAction* item : {Window.miYXWidth, Window.pmiYXWidth}) item->setChecked(SystemParam.LineTableScale < 0);
  for (QAction* item : {Window.miWXWidth, Window.pmiWXWidth}) item->setChecked(SystemParam.TextTableScale < 0);
  for (QAction* item : {Window.miPictureWidth, Window.pmiPictureWidth}) item->setChecked(SystemParam.PictureScale < 0);
  for (QAction* item : {Window.miTransparent, Window.pmiTransparent}) item->setChecked(SystemParam.Transparent != 0);
  Window.Reader->ShowFormatSectionChecks();

  // 5. With both page views, the browser or the page-image viewer shows the page.
  if (EditionFeatures.Contains(efPageImages) && EditionFeatures.Contains(efPageLayouts)) {
    const bool pdf = SystemParam.PdfPageImages != 0;
    const bool switched = Window.webFormat->isHidden() == pdf;
    Window.webFormat->setVisible(pdf);
    Window.Reader->KindViewer(asFormat)->setVisible(!pdf);
    // A page already open goes over to the new view at once, with that view's tools and menus.
    const TKindView* page = Window.KindView(asFormat);
    if (switched && page && page->ItemNo >= 0) {
      if (pdf) Window.Images->btnPDFFormatClick();
      else Window.Images->btnJPGFormatClick();
    }
  }

  // 6. The scale box.
  Window.edtShowScale->setText(
      ToQString(ScaleEditText(platform::FromQString(Window.edtShowScale->text()), SystemParam.TextScale)));

  // 7. The description and the page index take the new margins.
  auto* description = Window.pnlDescription->findChild<TTORVAViewor*>();
  SetViewerMargins(description);
  SetViewerMargins(Window.PageIndex->PageIndexViewer);
  if (description && Window.Reader->NodeDescribed()) description->Relayout();
  if (Window.PageIndex->PageIndexViewer && Window.PageIndex->pnlFormatIndex->isVisible())
    Window.PageIndex->PageIndexViewer->Relayout();

  // 8 and 9. Each kind's viewer and trees.
  RebuildColumnTrees(mask);
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    TKindView& view = Window.KindViews[kind];
    SetViewerMargins(view.Viewer);
    if (mask & scItemCount) RecaptionTreeNodes(view.DateTree, static_cast<TArticleState>(kind));
  }

  // 10. The list in its new style.
  if (mask & scListStyle) RebuildListInStyle();

  // 11.
  if (mask & scItemCount) RecaptionTreeNodes(Window.Search->tvSearch, asArticle);

  // 12. Rows are read and labelled again, with or without their hit marks.
  if (mask & scListHighlight) {
    for (TRowInformation& row : Window.List->ListRows.Rows) {
      row.Loaded = false;
      row.Shown = false;
    }
    Window.List->sgListView->viewport()->update();
  }

  // 13. The zoom commands follow the scale, and the current kind's viewer is laid out again.
  Window.Reader->ShowTextScale();
}

void TSettingsCommands::RebuildColumnTrees(uint8_t mask) {
  if (ColumnTreeItem < 1 || ColumnTreeItem > IndexedItemCount) return;
  TIndexColumn& index = *Window.Index;
  const bool reorder = (mask & scListOrder) && ColumnTreeOrdered();
  if (!reorder) {
    if (mask & scItemCount)
      for (int kind = 0; kind < ItemKindCount; ++kind)
        RecaptionTreeNodes(Window.KindViews[kind].ColumnTree, static_cast<TArticleState>(kind));
    return;
  }
  // 8. The column trees' nodes refer to the tree about to be rebuilt: nothing may keep them.
  auto inColumnTree = [this](const QTreeWidgetItem* item) {
    for (const TKindView& view : Window.KindViews)
      if (item && item->treeWidget() == view.ColumnTree) return true;
    return false;
  };
  if (Window.pcTreeList->currentWidget() == Window.tsTreeItem || inColumnTree(index.CurrentTreeNode)) {
    index.CurrentTreeNode = nullptr;
    index.CurrentIndexNode = nullptr;
    Window.List->ListRows.Rows.clear();
    Window.List->ListRows.Count = 0;
    Window.List->ConfigureListGrid();
  }
  std::erase_if(index.HistoryNodes, [&](const auto& entry) { return inColumnTree(entry.second); });
  BuildValueTree(ColumnTreeItem);
  TIndexTreeNode* columns = CatalogueTreeOf(ColumnTreeItem);
  // 9. Each kind's column tree starts again from the new order.
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    QTreeWidget* tree = Window.KindViews[kind].ColumnTree;
    const QSignalBlocker detached(tree);
    tree->clear();
    if (columns && EditionFeatures.Contains(ItemKindTable[kind].FeatureBit))
      FillTreeNodes(static_cast<TArticleState>(kind), columns, tree, nullptr, kColumnTreeBatch);
  }
}

void TSettingsCommands::RebuildListInStyle() {
  TIndexColumn& index = *Window.Index;
  QTreeWidgetItem* node = nullptr;
  if (index.CurrentTreeNode) {
    index.LeaveTreeNode();
    node = index.CurrentTreeNode;
    index.CurrentTreeNode = nullptr;
  } else {
    QTreeWidget* tree = Window.pcTreeList->currentWidget() == Window.tsDateList   ? Window.KindViews[index.SearchState].DateTree
                        : Window.pcTreeList->currentWidget() == Window.tsTreeItem ? Window.KindViews[index.CurrentKind()].ColumnTree
                                                                                  : Window.Search->tvSearch;
    node = tree->currentItem() ? tree->currentItem() : tree->topLevelItem(0);
  }
  if (!node) return;
  QTreeWidget* tree = node->treeWidget();
  {
    const QSignalBlocker quiet(tree);
    tree->setCurrentItem(node);
  }
  index.tvTreeNodeChange(tree, node);
}

void TSettingsCommands::RecaptionTreeNodes(QTreeWidget* tree, TArticleState kind) {
  if (!tree) return;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    const TIndexTreeNode* node = TreeNodeOfItem(*it);
    if (!node) continue;  // an item leaf or a contents anchor
    const TArticleState nodeKind =
        node->Search && node->Search->Kind < ItemKindCount ? static_cast<TArticleState>(node->Search->Kind) : kind;
    if (node->Items && node->Items->Totals[nodeKind] > 0) (*it)->setText(0, ToQString(TreeNodeCaption(node, kind)));
  }
}

// ---- The default style ----

void TSettingsCommands::miDefaultStyleClick() {
  const bool pictures = EditionFeatures.Contains(efPageImages);
  const bool layouts = EditionFeatures.Contains(efPageLayouts);
  if (!(pictures && layouts)) DefaultSystemParam.PdfPageImages = layouts ? 1 : 0;
  const uint8_t mask = SettingsChangeMask(SystemParam, DefaultSystemParam);
  const std::string workDir = SystemParam.WorkDir;
  SystemParam = DefaultSystemParam;
  SystemParam.WorkDir = workDir;  // the program's own private folder stays its work folder
  ApplyDisplayParams(mask);
}

void TSettingsCommands::miSetDefaultStyleClick() {
  // Pictures are shared by reference: a copy of the record holds the same pictures, which are
  // replaced, never changed in place.
  DefaultSystemParam = SystemParam;
  // Nothing on screen changes: the status line says that the settings were kept.
  Window.ShowApplicationHint(FormText("当前参数已设为默认风格。"));
}

// ---- Parameter files ----

void TSettingsCommands::miSaveParamClick() {
  std::string file = ParamFileName;
  const std::string offered = file;
  // Cancel leaves the offered name and returns no file type; a name of no known type is still a choice.
  const bool chosen = SelectSaveFile(Gbk("将系统参数保存到文件"), kParamFileTypes, file) || file != offered;
  if (!chosen || file.empty()) return;
  if (!SaveConfiguration(file)) {
    ShowMessageBox(Gbk("无法保存文件：") + file, mtError, mbOK);
    return;
  }
  ParamFileName = file;
  WriteRegistryString(Gbk("参数文件"), file);
}

void TSettingsCommands::miReadParamClick() {
  const TSystemParam before = SystemParam;
  std::string file = ParamFileName;
  const std::string offered = file;
  const bool chosen = SelectOpenFile(Gbk("读入系统参数"), kParamFileTypes, file) || file != offered;
  if (!chosen || file.empty()) return;
  const int searches = StoredSearchCount();
  const bool read = LoadConfiguration(file);
  // A damaged file may have been read in part: the window shows whatever the settings and the
  // library now hold. Its texts are still in the script they were in, and its work folder stays the
  // program's own.
  CurrentScript = static_cast<TChineseScript>(before.ChineseScript);
  SystemParam.WorkDir = before.WorkDir;
  ApplyDisplayParams(SettingsChangeMask(before, SystemParam));
  Window.Index->BuildBookmarkMenus();
  if (StoredSearchCount() != searches) RebuildLibraryViews(Window, 1u << hcStoredSearches);
  if (!read) return;
  RebuildLibraryViews(Window, (1u << hcSearchWords) | (1u << hcCustomTopics) | (1u << hcArticleNotes));
  ParamFileName = file;
  WriteRegistryString(Gbk("参数文件"), file);
}
