// 格式 in the reading window's menus opens the formatted-text dialog with the list's kind and a
// callback that gives the listed node's items.
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "webout/forms/FormatTextForm.h"

#include "SampleCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace app_test {
namespace {

class FormatTextCommand : public SampleCatalogue {};

TEST_F(FormatTextCommand, BothItemsOpenTheDialogOnTheListedItems) {
  TfrmMain window;
  window.show();
  ASSERT_GT(window.List->ListRows.Count, 0);
  const TItemIndexList* node = window.Index->CurrentIndexNode->Items;
  ASSERT_TRUE(node);
  std::vector<TArticleState> kinds;
  std::vector<TItemIndexList> listed;
  for (QAction* item : {window.miFormatText, window.pmiFormatText}) {
    item->setEnabled(true);  // an edition with 格式
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TfrmFormatText*>(QApplication::activeModalWidget());
      if (!form) return;
      kinds.push_back(form->ContentKind);
      EXPECT_EQ(form->MainForm, &window);
      TItemIndexList items;
      if (form->CollectItems) form->CollectItems(false, items);
      listed.push_back(std::move(items));
      form->btnClose->click();
    });
    item->trigger();
  }
  ASSERT_EQ(kinds.size(), 2u);
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(kinds[i], asArticle);
    EXPECT_EQ(listed[i].GroupIds, node->GroupIds);
    ASSERT_EQ(listed[i].Count(), 1);
    EXPECT_EQ(listed[i].Items[0].Kinds[asArticle], node->Items[0].Kinds[asArticle]);
  }
}

}  // namespace
}  // namespace app_test
