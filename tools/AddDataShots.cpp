// torva_add_data_shots PROGRAM_FOLDER SAMPLE_FOLDER OLD_FOLDER TARGET_FOLDER SHOTS_FOLDER: starts as
// the program does from PROGRAM_FOLDER, which has no data installed yet, and goes the way a user
// goes: answers Yes to the question about adding data; in the data manager adds SAMPLE_FOLDER by
// copying it into TARGET_FOLDER/sample, then converts the older edition in OLD_FOLDER into
// TARGET_FOLDER/old; moves the converted group to the top and renames it; closes the manager with
// 确定, after which the reading window opens on both groups. The detection of the first newspaper's
// discs is switched on, as an edition that takes them over has it. Screenshots go to SHOTS_FOLDER:
// add-data-question.png, add-data-copy.png, add-data-old-edition.png, add-data-manager.png and
// add-data-main-window.png. Exit status 0 when the reading window lists both groups' years.
// Run it on a display, or under xvfb-run.
#include "app/MediaDevice.h"
#include "app/Splash.h"
#include "app/UnitMain.h"
#include "tools/ProgramShots.h"

#include "dataaccess/DataInfo.h"
#include "foundation/forms/MessageDialog.h"
#include "platform/GbkText.h"
#include "foundation/StructureSettings.h"
#include "production/PrevEdition.h"
#include "production/forms/AppendData.h"
#include "production/forms/DataManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One step of the way: it acts when the window in front is the one it waits for.
struct TStep {
  const char* what;
  std::function<bool(QWidget* front)> act;  // false: not yet
};

template <typename T>
T* Front(QWidget* front) {
  return qobject_cast<T*>(front);
}

// Later, outside the driver's own call: a click that opens a modal window blocks until it closes.
void Post(const std::function<void()>& fn) { QTimer::singleShot(0, fn); }

std::string Utf8(const QString& text) { return text.toStdString(); }

// The way through the data manager the command line names, from the start without data to the
// reading window.
int AddThroughManager(char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each step as it is done
  const QString sample = FolderArgument(argv[2]), old = FolderArgument(argv[3]), targets = FolderArgument(argv[4]);
  const QString shots = ShotsFolder(argv[5]);
  const auto shot = [&shots](const char* name) {
    Settle(12);
    SaveScreen(shots + name);
  };

  const std::vector<TStep> steps = {
      {"the question about adding data",
       [&](QWidget* front) {
         auto* box = Front<TfrmMessageDialog>(front);
         if (!box || !box->Buttons.count(mbYes)) return false;
         shot("add-data-question.png");
         box->Buttons.at(mbYes)->click();
         return true;
       }},
      {"the empty data manager",
       [&](QWidget* front) {
         auto* manager = Front<TfrmDataManager>(front);
         if (!manager || InstalledGroups.Count() != 0) return false;
         Post([manager] { manager->btnAppend->click(); });
         return true;
       }},
      {"adding the sample by copying it",
       [&](QWidget* front) {
         auto* form = Front<TfrmAppendData>(front);
         if (!form) return false;
         form->edtSourcePath->setText(sample);
         form->edtSourcePathExit();
         form->ckCopyToTarget->click();
         form->edtTargetPath->setText(targets + "/sample");
         shot("add-data-copy.png");
         Post([form] { form->btnStart->click(); });
         return true;
       }},
      {"the data manager with the sample",
       [&](QWidget* front) {
         auto* manager = Front<TfrmDataManager>(front);
         if (!manager || InstalledGroups.Count() != 1) return false;
         Post([manager] { manager->btnAppend->click(); });
         return true;
       }},
      {"naming the older edition's folder",
       [&](QWidget* front) {
         auto* form = Front<TfrmAppendData>(front);
         if (!form) return false;
         form->edtSourcePath->setText(old);
         Post([form] { form->edtSourcePathExit(); });
         return true;
       }},
      {"the question about the older edition",
       [&](QWidget* front) {
         auto* box = Front<TfrmMessageDialog>(front);
         if (!box || !box->Buttons.count(mbCancel)) return false;
         shot("add-data-old-edition.png");
         box->Buttons.at(mbOK)->click();
         return true;
       }},
      {"converting it",
       [&](QWidget* front) {
         auto* form = Front<TfrmAppendData>(front);
         if (!form || form->PrevData.Year == 0) return false;
         form->edtTargetPath->setText(targets + "/old");
         Post([form] { form->btnStart->click(); });
         return true;
       }},
      {"moving the converted group up and renaming it",
       [&](QWidget* front) {
         auto* manager = Front<TfrmDataManager>(front);
         if (!manager || InstalledGroups.Count() != 2) return false;
         manager->SelectGroup(1);
         manager->MoveGroup(-1);
         Post([manager] { manager->btnRename->click(); });
         return true;
       }},
      {"the new name",
       [&](QWidget* front) {
         auto* box = Front<TfrmMessageDialog>(front);
         if (!box || !box->edtInput) return false;
         box->edtInput->setText(QString::fromUtf8("岚州商报（1998年）"));
         box->Buttons.at(mbOK)->click();
         return true;
       }},
      {"closing the data manager",
       [&](QWidget* front) {
         auto* manager = Front<TfrmDataManager>(front);
         if (!manager || InstalledGroups.Items[0].Name != platform::Gbk("岚州商报（1998年）")) return false;
         shot("add-data-manager.png");
         manager->btnOKay->click();
         return true;
       }},
  };

  size_t next = 0;
  bool busy = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* front = QApplication::activeModalWidget();
    if (busy || next >= steps.size() || !front) return;
    busy = true;
    if (steps[next].act(front)) {
      std::printf("done: %s\n", steps[next].what);
      ++next;
    } else if (auto* box = Front<TfrmMessageDialog>(front); box && !box->edtInput) {
      // A box no step waits for: say what it says and close it.
      std::printf("box: %s\n", Utf8(box->lblMessage->text()).c_str());
      box->DefaultButton->click();
    }
    busy = false;
  });
  driver.start(100);

  // The start reports first that the program's folder holds no data: the driver closes that box.
  if (!StartAsProgram(argv[1])) return 1;
  // As an edition that takes over the first newspaper's discs: the sample edition does not.
  EditionFeatures.Include(LanZhouPaperFeature);

  std::vector<std::string> years;
  bool ended = false;
  TfrmSplash splash(CreateMultimediaDevice(), false);
  splash.ShowReaderWindow = [&](TfrmMain& window) {
    driver.stop();
    ShowOnWholeScreen(window);
    Settle(20);
    QTreeWidget* tree = window.tvRiQiArticle;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      years.push_back(Utf8(tree->topLevelItem(i)->text(0)));
      tree->topLevelItem(i)->setExpanded(true);
    }
    shot("add-data-main-window.png");
    window.hide();
    return 2;
  };
  splash.SaveParameterFile = [] {};
  splash.EndEventLoop = [&ended] { ended = true; };
  Post([&splash] { splash.tmStartMainTimer(); });
  while (!ended) Settle(1);
  EndAsProgram();

  for (const std::string& year : years) std::printf("year: %s\n", year.c_str());
  if (next < steps.size()) std::fprintf(stderr, "stopped before: %s\n", steps[next].what);
  return next == steps.size() && years.size() >= 2 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The tool's part starts as the program itself: the start asks first about the missing data, so
  // the driver has to run before it.
  return RunTool(argc, argv, "PROGRAM_FOLDER SAMPLE_FOLDER OLD_FOLDER TARGET_FOLDER SHOTS_FOLDER",
                 [argv] { return AddThroughManager(argv); });
}
