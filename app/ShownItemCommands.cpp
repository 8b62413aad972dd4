/*
 * Carries out the main window's print, preview, save, help, about and exit commands for whatever
 * page is on show. InstallShownItemCommands creates the command object and connects menu items and
 * buttons to it. Print and save first ask ShownPage what is in front, then go to the list page, to
 * a freshly read copy of the viewer's item, or to the page PDF in the work folder. Tab 0 is the
 * list and tab n shows kind n - 1, a shift that both ShownPage and ShownViewer apply.
 */
#include "app/ShownItemCommands.h"

#include "app/AboutBox.h"
#include "app/IndexColumn.h"
#include "app/ListPage.h"
#include "app/Processing.h"
#include "app/ReaderPages.h"
#include "app/RunModal.h"
#include "app/ShownItemOutput.h"
#include "app/UnitMain.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/FileDialogs.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"
#include "render/ItemContent.h"
#include "render/OutputFiles.h"
#include "render/forms/PrintDialog.h"
#include "render/forms/PrintPrinter.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QToolButton>

#include <initializer_list>
#include <memory>

using platform::Gbk;

namespace {

// A bit position, not a mask: SavePdfPage shifts 1 by it to offer this type alone.
constexpr int kPdfFileType = 13;

// The viewer's auto-reading stands still while a dialog of the window is open.
class TReadingPause {
 public:
  // A null viewer is allowed and makes the pause do nothing.
  explicit TReadingPause(TTORVAViewor* viewer) : viewer_(viewer) {
    if (viewer_) viewer_->PauseAutoScroll();
  }
  ~TReadingPause() {
    if (viewer_) viewer_->ResumeAutoScroll();
  }
  // A copy would resume the reading a second time, and possibly while the dialog is still open.
  TReadingPause(const TReadingPause&) = delete;
  TReadingPause& operator=(const TReadingPause&) = delete;

 private:
  // A dialog runs its own event loop, in which the viewer may be destroyed. QPointer then turns
  // null and the destructor skips the resume instead of calling a dead object.
  QPointer<TTORVAViewor> viewer_;
};

// The item the viewer shows, read again from its group with the hits of its search: printing and
// saving work on a copy, so the viewer's own layout stays as it is.
bool LoadViewerItem(TfrmMain& window, TTORVAViewor& viewer, TShownItem& item) {
  const TItemRef ref = viewer.GetItemRef();
  const TArticleState kind = viewer.ItemKind();
  // The group must be made current before the item is read from it; when that fails, nothing is
  // read. Either failure shows the message here, so callers just return on false and must not use
  // the item.
  if (SetCurrentGroup(ref.GroupId) &&
      LoadShownItem(kind, ref.ItemNumber, window.Reader->DisplaySearch(kind), item))
    return true;
  ShowMessageBox(Gbk("数据库中没有该") + ItemKindTable[kind].Name + Gbk("的信息。"), mtError, mbOK);
  return false;
}

std::string SaveTitle(TArticleState kind) { return Gbk("将当前") + ItemKindTable[kind].Name + Gbk("保存到文件"); }

}  // namespace

// The window is the QObject parent and deletes this object with itself. PrinterPresent is asked at
// each print or preview click, not once at start.
TShownItemCommands::TShownItemCommands(TfrmMain& window)
    : QObject(&window), PrinterPresent([] { return PrinterInstalled(); }), Window(window) {}

// A kind without a viewer counts as nothing shown. The asFormat tab can hold either a PDF or a
// page image: the PDF is tested first and wins, and with both hidden there is nothing to print or
// save. isHidden looks at the widget's own state, where isVisible would also depend on its
// parents.
TShownItemCommands::TShownPage TShownItemCommands::ShownPage() const {
  const int page = Window.pcViewer->currentIndex();
  if (page == 0) return spList;
  const TKindView* view = Window.KindView(page - 1);
  if (!view || !view->Viewer) return spNone;
  if (page - 1 != asFormat) return spReader;
  if (!Window.webFormat->isHidden()) return spPagePdf;
  return view->Viewer->isHidden() ? spNone : spPageImage;
}

TTORVAViewor* TShownItemCommands::ShownViewer() const {
  const TKindView* view = Window.KindView(Window.pcViewer->currentIndex() - 1);
  return view ? view->Viewer : nullptr;
}

// The printer check comes before the choice of page, so the list's batch printing is refused
// without a printer too.
void TShownItemCommands::btnPrintClick() {
  if (!PrinterPresent()) {
    ShowMessageBox(Gbk("您必须先安装打印机然后才能打印。"), mtError, mbOK);
    return;
  }
  switch (ShownPage()) {
    case spList:
      Window.ListPage->pmiBatchPrintClick();
      break;
    case spReader:
    case spPageImage: {
      const TReadingPause pause(ShownViewer());
      // Dereferencing is allowed here because ShownPage gives spReader or spPageImage only after
      // finding a viewer for the current tab.
      PrintViewerItem(*ShownViewer(), false);
      break;
    }
    case spPagePdf:
      PrintPdfPage();
      break;
    case spNone:
      break;
  }
}

void TShownItemCommands::miPreviewClick() {
  TTORVAViewor* viewer = ShownViewer();
  if (!viewer) return;
  // Taken before the printer check so that reading also stands still behind the error message.
  const TReadingPause pause(viewer);
  if (!PrinterPresent()) {
    ShowMessageBox(Gbk("您必须先安装打印机然后才能预览打印效果。"), mtError, mbOK);
    return;
  }
  PrintViewerItem(*viewer, true);
}

// Callers hold the reading pause. The item lives in this function because the dialogs get pointers
// into it. Only a result of 1 prints; any other choice skips to the relayout, which runs whenever
// the item could be loaded, even after a failed print.
void TShownItemCommands::PrintViewerItem(TTORVAViewor& viewer, bool preview) {
  TShownItem item;
  if (!LoadViewerItem(Window, viewer, item)) return;
  const int chosen =
      preview ? ShowPrintPreview(&item.Content, &item.Summary) : ShowPrintDialog(&item.Content, &item.Summary);
  if (chosen == 1) {
    // The preview may have read through another group meanwhile.
    SetCurrentGroup(viewer.GetItemRef().GroupId);
    const std::unique_ptr<TPrintTarget> target = PrinterTarget(ProgramPrinter());
    if (!PrintItemOn(*target, Window.ItemFileName, item.Summary, item.Content, item.Kind))
      ShowMessageBox(Gbk("无法打印：") + Window.ItemFileName, mtError, mbOK);
  }
  viewer.Relayout();
}

// The browser's own print command stands for the page PDF: the system's print dialog, then the
// PDF's pages on the chosen printer.
void TShownItemCommands::PrintPdfPage() {
  QPrinter& printer = ProgramPrinter();
  QPrintDialog dialog(&printer, &Window);
  // The dialog writes the user's choices into the printer it was given, so the pages below go out
  // with them. The document name has to be set before printing starts.
  if (dialog.exec() != QDialog::Accepted) return;
  printer.setDocName(platform::ToQString(Window.ItemFileName));
  // Folder and name are joined without a separator, so WorkDir must end with one. The PDF must
  // already be there under the item's file name; SavePdfPage relies on the same path.
  if (!PrintPdfPages(printer, SystemParam.WorkDir + Window.ItemFileName + ".PDF"))
    ShowMessageBox(Gbk("无法打印：") + Window.ItemFileName, mtError, mbOK);
}

void TShownItemCommands::btnSaveAsClick() {
  switch (ShownPage()) {
    case spList:
      Window.ListPage->pmiBatchCopyClick();
      break;
    case spReader:
      SaveViewerItem(*ShownViewer(), ItemSaveTypes());
      break;
    case spPageImage:
      // A page image offers two types only; each bit in the mask stands for one file type.
      SaveViewerItem(*ShownViewer(), (1u << kSaveHtml) | (1u << kSaveText));
      break;
    case spPagePdf:
      SavePdfPage();
      break;
    case spNone:
      break;
  }
}

// The name is asked for before the item is read, so an abandoned dialog costs no reading. fileName
// goes in as the suggestion and comes back as the choice; a null format or an empty name ends the
// command silently.
void TShownItemCommands::SaveViewerItem(TTORVAViewor& viewer, uint32_t types) {
  const TReadingPause pause(&viewer);
  std::string fileName = Window.ItemFileName;
  const TFileFormatInfo* format = SelectSaveFile(SaveTitle(viewer.ItemKind()), types, fileName);
  if (!format || fileName.empty()) return;
  TShownItem item;
  if (!LoadViewerItem(Window, viewer, item)) return;
  if (!SaveItemAs(fileName, format->Code, item.Kind, item.Summary, item.Content))
    ShowMessageBox(Gbk("无法保存文件：") + fileName, mtError, mbOK);
}

// No item is read: the PDF in the work folder is copied as it is to the chosen name.
void TShownItemCommands::SavePdfPage() {
  std::string fileName = Window.ItemFileName;
  const TFileFormatInfo* format = SelectSaveFile(SaveTitle(asFormat), 1u << kPdfFileType, fileName);
  if (!format || fileName.empty()) return;
  if (!CopyFileIfChanged(SystemParam.WorkDir + Window.ItemFileName + ".PDF", fileName))
    ShowMessageBox(Gbk("无法保存文件：") + fileName, mtError, mbOK);
}

// The pause ends when dialog returns, so the function passed in must block until its window is
// closed. Without a current viewer the dialog simply runs.
void TShownItemCommands::WithReadingPaused(const std::function<void()>& dialog) {
  const TReadingPause pause(Window.Reader->CurrentViewer());
  dialog();
}

void TShownItemCommands::miHelpAboutClick() {
  // Without a positive width and height for the box the click does nothing.
  if (AboutPlacement.Width > 0 && AboutPlacement.Height > 0) WithReadingPaused([] { ShowAboutBox(); });
}

void TShownItemCommands::miHelpTopicClick() {
  WithReadingPaused([] { ShowHelpTopic(MainHelpTopic); });
}

// Leaves by ending the main window's modal run with result 2.
void TShownItemCommands::btnExitClick() { SetModalResult(&Window, 2); }

// Call it once per window, after its actions and buttons exist: a second call would add a second
// object and every click would run its command twice.
void InstallShownItemCommands(TfrmMain& window) {
  auto* commands = new TShownItemCommands(window);
  window.Shown = commands;
  using C = TShownItemCommands;
  // Both triggered and clicked carry a checked flag, which Qt drops for handlers without
  // parameters. Since commands is the receiver, the connections end when it is destroyed.
  const auto connectAll = [commands](std::initializer_list<QAction*> items, void (C::*command)()) {
    for (QAction* item : items) QObject::connect(item, &QAction::triggered, commands, command);
  };
  connectAll({window.miPrint, window.miWZPrint}, &C::btnPrintClick);
  connectAll({window.miPreview}, &C::miPreviewClick);
  connectAll({window.miSaveAs, window.miWZCopy}, &C::btnSaveAsClick);
  connectAll({window.miAbout}, &C::miHelpAboutClick);
  connectAll({window.miTopic}, &C::miHelpTopicClick);
  connectAll({window.miExit}, &C::btnExitClick);
  QObject::connect(window.btnPrint, &QToolButton::clicked, commands, &C::btnPrintClick);
  QObject::connect(window.btnSaveAs, &QToolButton::clicked, commands, &C::btnSaveAsClick);
  QObject::connect(window.btnHelp, &QToolButton::clicked, commands, &C::miHelpTopicClick);
  QObject::connect(window.btnExit, &QToolButton::clicked, commands, &C::btnExitClick);
}
