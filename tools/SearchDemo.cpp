// torva_search_demo SHOT FOLDER...: installs the data groups in the folders (sample archives
// written by torva_sample) and runs a search of four conditions over them behind the progress
// window. When the first group has been searched, the screen is saved as SHOT and the window's stop
// button is clicked; the question it asks is saved as SHOT with "-stop" before its extension and
// answered Yes. Prints the worker's status, the result node's hits (those of the groups searched
// before the stop) and the search's description. Run it on a display, or under xvfb-run.
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/MessageDialog.h"
#include "foundation/StructureTables.h"
#include "platform/GbkText.h"
#include "search/QueryParser.h"
#include "search/SearchDescription.h"
#include "search/forms/SearchingForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>

using platform::Gbk;

namespace {

// Lets the windows paint, then saves the whole screen.
void SaveScreen(const QString& file) {
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(30);
  }
  if (QProcess::execute("import", {"-window", "root", file}) != 0)
    std::fprintf(stderr, "no screenshot (ImageMagick's import on an X display)\n");
}

QString WithSuffix(const QString& file, const QString& suffix) {
  const QFileInfo info(file);
  return info.path() + "/" + info.completeBaseName() + suffix + "." + info.suffix();
}

TSearchCondition Condition(uint8_t op, int item, const char* text) {
  const TQuerySyntax syntax = QuerySyntax();
  const auto terms = ParseQueryText(Gbk(text), syntax);
  return TSearchCondition{op, ParseItemTerms(SummaryItemTable[item].ItemType, terms.get(), GetKeyParser(item), syntax),
                          static_cast<uint8_t>(item)};
}

std::string Utf8(const std::string& gbk) { return platform::GbkToUtf8(gbk).value_or("?"); }

void PrintDescription(const TSearchList& search, int32_t items, int32_t matches) {
  TSectionList description;
  DescribeSearch(1, items, matches, description, search);
  const auto* table = description.empty() ? nullptr : description[0].Record<TTextTableSection>();
  if (!table || table->Columns.size() != 2) return;
  std::printf("%s\n", Utf8(table->Caption.Paragraphs.at(0).Text).c_str());
  for (size_t row = 0; row < table->Columns[0].Cells.size(); ++row) {
    std::printf("  %s", Utf8(table->Columns[0].Cells[row].Paragraphs.at(0).Text).c_str());
    for (const TParagraphSection& p : table->Columns[1].Cells[row].Paragraphs)
      std::printf(" %s", Utf8(StripMarkup(p.Text)).c_str());
    std::printf("\n");
  }
  ClearSectionList(description);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SHOT.png FOLDER...\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  InitializeSettings();
  InstallMessageDialog();
  for (int i = 2; i < argc; ++i) {
    TDataGroupInfo group;
    group.Folder = QDir(argv[i]).absolutePath().toStdString() + "/";
    group.Name = Gbk("样本报") + std::to_string(i - 1);
    if (CheckDataGroupFolder(group.Folder, group.Header, group.FileMask, -1) != gckUsable) {
      std::fprintf(stderr, "%s holds no data group, or the same one as a folder before it\n", argv[i]);
      return 1;
    }
    group.Available = 1;
    group.InUse = 1;
    InstalledGroups.Items.push_back(group);
  }
  TInitDataOptions options;
  options.CacheFileName = QDir::tempPath().toStdString() + "/torva-search-demo-cache.dat";
  BuildCatalogue(options);

  auto search = std::make_unique<TSearchList>();
  search->Kind = asArticle;
  search->Conditions = {Condition(0, 0, "中国+人民+经济"), Condition(1, 13, "新"), Condition(0, 32, "0~100000"),
                        Condition(0, 3, "2023")};
  search->FullTextItems.Include(13);

  const int conditions = static_cast<int>(search->Conditions.size());
  const QString shot = argv[1];
  TfrmSearching form(nullptr);
  bool stopped = false;
  QObject::connect(form.pbProgress, &QProgressBar::valueChanged, &form, [&](int value) {
    if (value < conditions || stopped) return;
    stopped = true;
    form.pbProgress->update();  // the bar paints its new value only after this signal
    SaveScreen(shot);
    // The stop button asks first; the question is answered once it has been seen.
    QTimer::singleShot(300, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box || box == &form) return;
      SaveScreen(WithSuffix(shot, "-stop"));
      for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text().contains(QString::fromUtf8("是"))) button->click();
    });
    form.btnStopSearch->click();
  });
  form.Run(std::move(search), nullptr, [](TSearchThread* thread) {
    std::printf("status: %s\n", Utf8(ThreadStatusTexts[thread->Status]).c_str());
    const TIndexTreeNode* node = thread->ResultNode();
    if (!node) {
      std::printf("no result node\n");
      return;
    }
    for (const TItemIndex& entry : node->Items->Items) {
      std::printf("hits:");
      for (size_t i = 0; i < entry.Kinds[asArticle].size(); ++i)
        std::printf(" %d(%d)", entry.Kinds[asArticle][i], entry.Hits[i]);
      std::printf("\n");
    }
    PrintDescription(*thread->Search(), node->Items->Totals[asArticle], SearchMatchTotal(thread));
  });
  return 0;
}
