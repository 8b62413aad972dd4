// 还原 in the reading window's menus opens the tagged source-text dialog through the production
// services, with the list's kind and a collector that gives the listed node's items or its ticked rows.
#include "app/ProductionServices.h"
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"

#include "SampleCatalogue.h"

#include <QAction>

namespace app_test {
namespace {

class RevertCommand : public SampleCatalogue {};

TEST_F(RevertCommand, EveryRevertItemOpensTheDialogWithTheListedItems) {
  TfrmMain window;
  window.show();
  ASSERT_GE(window.List->ListRows.Count, 2);
  const TProductionServices saved = ProductionServices();
  struct TCall {
    TArticleState kind = asFormat;
    TItemIndexList all, ticked;
  };
  std::vector<TCall> calls;
  ProductionServices().RunRevertToText = [&](TArticleState kind, const TExportRowsFiller& fill) {
    TCall call;
    call.kind = kind;
    fill(false, call.all);
    fill(true, call.ticked);
    calls.push_back(std::move(call));
    return 2;
  };
  for (auto& row : window.List->ListRows.Rows) row.Checked = false;
  window.List->ListRows.Rows[1].Checked = true;
  for (QAction* item : {window.miRevert, window.pmiRevert, window.pmiRevert2Text}) {
    item->setEnabled(true);
    item->trigger();
  }
  ProductionServices() = saved;

  ASSERT_EQ(calls.size(), 3u);
  const TItemIndexList* node = window.Index->CurrentIndexNode->Items;
  ASSERT_TRUE(node);
  for (const TCall& call : calls) {
    EXPECT_EQ(call.kind, asArticle);
    ASSERT_EQ(call.all.Count(), 1);
    EXPECT_EQ(call.all.Items[0].Kinds[asArticle], node->Items[0].Kinds[asArticle]);
    ASSERT_EQ(call.ticked.Count(), 1);
    EXPECT_EQ(call.ticked.Items[0].Kinds[asArticle], TIntegerList{window.List->ListRows.Rows[1].ItemNo});
  }
}

}  // namespace
}  // namespace app_test
