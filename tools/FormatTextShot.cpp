// torva_format_text_shot PROGRAM_FOLDER TEMPLATE_FILE TARGET_FOLDER SHOTS_FOLDER: starts as the
// program does from PROGRAM_FOLDER, lists the first date node of the article tree that has
// articles and runs 格式 from the reading window's menu: the dialog is filled (the template file,
// the three output folders below TARGET_FOLDER, the split by month; with TEMPLATE_FILE "-" the
// dialog keeps its own defaults, and TARGET_FOLDER is not used) and saved as
// SHOTS_FOLDER/format-text-dialog.png, then run over the catalogue, and saved again when it has
// finished as format-text-finished.png. Then every page image is listed (as a stored search of page
// images lists them) and the go-to-page field asked for page 1, which every issue has: the page-image chooser is saved as
// page-image-chooser.png and confirmed on its third row, whose page the window then shows. Message boxes are answered with their
// default button and printed. Exit status 0 when text files were written without messages and the
// chooser showed the page chosen. Run it on a display, or under xvfb-run.
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/PageImages.h"
#include "app/ItemList.h"
#include "app/SearchPanel.h"
#include "tools/ProgramShots.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "webout/forms/FormatTextForm.h"
#include "webout/forms/SelectFormatForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <string>
#include <functional>

namespace {

// Runs trigger, acting on the modal dialog of type T each time the driver finds it up, until act
// says it is done with it and trigger has returned.
template <typename T>
void DriveModal(const std::function<void()>& trigger, const std::function<bool(T&)>& act) {
  bool returned = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (auto* form = qobject_cast<T*>(QApplication::activeModalWidget())) act(*form);
  });
  driver.start(50);
  QTimer::singleShot(0, [&] {
    trigger();
    returned = true;
  });
  while (!returned) Settle(1);
  driver.stop();
}

// 格式 run and the page-image chooser asked as the command line names them.
int FormatAndChoosePage(char** argv) {
  // The bundled edition leaves 格式 out of its menu; this run stands for an edition that has it.
  EditionFeatures.Include(efFormat);
  const bool dialogDefaults = std::string(argv[2]) == "-";
  const QString templateFile = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const QString target = FolderArgument(argv[3]);
  const QString shots = ShotsFolder(argv[4]);

  int boxes = 0;
  AnswerMessagesWithDefault([&boxes](const std::string&) { ++boxes; });

  TfrmMain window;
  OpenReadingWindow(window);
  if (!ListFirstNode(window, window.tvRiQiArticle, asArticle)) {
    std::fprintf(stderr, "no node with articles\n");
    return 1;
  }

  enum { kFilling, kRunning, kDone } step = kFilling;
  int messages = -1;
  QString textFolder = target + "/text";
  DriveModal<TfrmFormatText>([&] { window.miFormatText->trigger(); }, [&](TfrmFormatText& form) {
    if (step == kFilling) {
      if (!dialogDefaults) {
        form.edtTemplateFile->setText(templateFile);
        form.edtTextPath->setText(textFolder);
        form.edtPicturePath->setText(target + "/pictures");
        form.edtLayoutPath->setText(target + "/layout");
        form.SetFileBreak(0);
      }
      textFolder = form.edtTextPath->text();
      Settle(8);
      // Once the browser engine runs, import takes a virtual display as black: the dialogs are
      // saved on their own.
      form.grab().save(shots + "format-text-dialog.png");
      step = kRunning;
      form.btnOKay->click();
    } else if (step == kRunning && !form.Tag) {
      Settle(8);
      form.grab().save(shots + "format-text-finished.png");
      messages = static_cast<int>(form.Messages.size());
      std::printf("work list: %d articles, %d page images\n", form.WorkList.Totals[asArticle], form.WorkList.Totals[asFormat]);
      step = kDone;
      form.btnClose->click();
    }
    return true;
  });
  int texts = 0;
  for (QDirIterator it(textFolder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++texts;
  std::printf("text files: %d in %s, messages: %d\n", texts, textFolder.toLocal8Bit().constData(), messages);

  // Every page image of the archive listed, as a stored search of page images would list them.
  TItemIndexList everyPage;
  CollectExportItems(esWholeGroups, asFormat, {InstalledGroups.Items.front().Header.GroupId}, {}, everyPage);
  TIndexTreeNode pagesNode;
  pagesNode.Caption = platform::Gbk("全部版图");
  pagesNode.Kind = 4;  // the list is everyPage's
  pagesNode.Search = std::make_unique<TSearchList>();
  pagesNode.Search->Kind = asFormat;
  pagesNode.Items = &everyPage;
  auto* pagesItem = new QTreeWidgetItem(window.Search->tvSearch, QStringList{platform::ToQString(pagesNode.Caption)});
  pagesItem->setData(0, TreeNodeRole, QVariant::fromValue(static_cast<void*>(&pagesNode)));
  window.pcTreeList->setCurrentWidget(window.Search->tsSearch);
  window.Search->tvSearch->setCurrentItem(pagesItem);
  Settle(20);
  std::printf("page images listed: %d\n", window.List->ListRows.Kind == asFormat ? window.List->ListRows.Count : 0);
  window.edtGotoPage->setText("1");
  int shown = -1;
  DriveModal<TfrmSelectFormat>([&] { window.Images->edtGotoPageDblClick(); }, [&](TfrmSelectFormat& form) {
    if (shown >= 0) return false;
    Settle(8);
    form.grab().save(shots + "page-image-chooser.png");
    form.lbFormatList->setCurrentRow(2);
    shown = form.lbFormatList->count();
    form.btnOKay->click();
    return true;
  });
  Settle(20);
  std::printf("pages offered: %d, page shown: %d\n", shown, window.KindView(asFormat)->ItemNo);
  window.Index->LeaveTreeNode();
  window.Index->CurrentTreeNode = nullptr;
  window.Index->CurrentIndexNode = nullptr;
  delete pagesItem;
  window.hide();
  EndAsProgram();
  return texts > 0 && messages == 0 && shown > 2 && boxes == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER TEMPLATE_FILE TARGET_FOLDER SHOTS_FOLDER",
                      [argv] { return FormatAndChoosePage(argv); });
}
