// 导出 in the reading window's menus opens the export dialog through the production services,
// with the list's kind and a collector that gives the listed node's items or its ticked rows.
#include "app/ProductionServices.h"
#include "app/RunModal.h"
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "production/ExportGroup.h"

#include "SampleCatalogue.h"

#include <QAction>
#include <QFile>
#include <QTreeWidget>

namespace app_test {
namespace {

class ExportCommand : public SampleCatalogue {};

TEST_F(ExportCommand, EveryExportItemOpensTheDialogWithTheListedItems) {
  TfrmMain window;
  window.show();
  ASSERT_GE(window.List->ListRows.Count, 3);
  const TProductionServices saved = ProductionServices();
  struct TCall {
    int mode = -1;
    TArticleState kind = asFormat;
    TItemIndexList all, ticked;
  };
  std::vector<TCall> calls;
  ProductionServices().RunDeriveData = [&](int mode, TArticleState kind, const TExportRowsFiller& fill) {
    TCall call;
    call.mode = mode;
    call.kind = kind;
    fill(false, call.all);
    fill(true, call.ticked);
    calls.push_back(std::move(call));
    return 2;
  };
  for (auto& row : window.List->ListRows.Rows) row.Checked = false;
  window.List->ListRows.Rows[2].Checked = window.List->ListRows.Rows[0].Checked = true;
  for (QAction* item : {window.miExport, window.pmiExport, window.pmiDerive}) {
    item->setEnabled(true);
    item->trigger();
  }
  ProductionServices() = saved;

  ASSERT_EQ(calls.size(), 3u);
  const TItemIndexList* node = window.Index->CurrentIndexNode->Items;
  ASSERT_TRUE(node);
  for (const TCall& call : calls) {
    EXPECT_EQ(call.mode, dmExport);
    EXPECT_EQ(call.kind, asArticle);
    EXPECT_EQ(call.all.GroupIds, node->GroupIds);
    ASSERT_EQ(call.all.Count(), 1);
    EXPECT_EQ(call.all.Items[0].Kinds[asArticle], node->Items[0].Kinds[asArticle]);
    ASSERT_EQ(call.ticked.Count(), 1);
    TIntegerList expected = {window.List->ListRows.Rows[0].ItemNo, window.List->ListRows.Rows[2].ItemNo};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(call.ticked.Items[0].Kinds[asArticle], expected);
  }
}

// 管理 opens the data manager; only a change closes the window with 1, after the list was saved and
// the catalogue rebuilt, with no current node left pointing into the old trees.
TEST_F(ExportCommand, DataManagerChangesCloseTheWindowForANewOne) {
  fixtures::TScratchFolder program;  // where the list and the catalogue cache are written
  ProgramDir = program.Path();
  TfrmMain window;
  window.show();
  ASSERT_NE(window.Index->CurrentIndexNode, nullptr);
  const TProductionServices saved = ProductionServices();
  int answer = 5;
  ProductionServices().ShowDataManager = [&answer] { return answer; };
  window.miDataManager->setEnabled(true);  // an edition with the data manager
  window.pmiDataManager->setEnabled(true);
  for (const int unchanged : {5, 2}) {  // closed without a change, or cancelled
    answer = unchanged;
    window.miDataManager->trigger();
    EXPECT_TRUE(window.isVisible()) << unchanged;
    EXPECT_NE(window.Index->CurrentIndexNode, nullptr) << unchanged;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ProgramIniFileName()))) << unchanged;
  }
  answer = 1;
  window.pmiDataManager->trigger();
  ProductionServices() = saved;
  EXPECT_TRUE(QFile::exists(QString::fromStdString(ProgramIniFileName())));
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(ModalResult(&window), 1);
  EXPECT_EQ(window.Index->CurrentIndexNode, nullptr);
  EXPECT_EQ(window.Index->CurrentTreeNode, nullptr);
  // The old trees lead nowhere now: a node change there reaches no one.
  QTreeWidget* tree = window.KindView(asArticle)->DateTree;
  ASSERT_GT(tree->topLevelItemCount(), 0);
  tree->setCurrentItem(tree->topLevelItem(0));
  EXPECT_EQ(window.Index->CurrentTreeNode, nullptr);
}

}  // namespace
}  // namespace app_test
