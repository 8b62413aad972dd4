// Changed settings shown in the open reading window on the sample archive: what each change does
// to the trees, the list and the texts, the default style, parameter files and the music menus.
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/MusicMenus.h"
#include "app/ReaderPages.h"
#include "app/SearchPanel.h"
#include "app/SettingsCommand.h"
#include "app/SettingsParams.h"

#include "ModalDialogs.h"
#include "SampleCatalogue.h"

#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QKeySequence>
#include <QFile>
#include <QLabel>
#include <QFileDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

using app_test::SampleCatalogue;
using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

// Base for the tests that change settings under an open window. They alter the global SystemParam
// directly, keep a copy from before the change and pass it to Apply, then look at what the window
// did.
class SettingsCommands : public SampleCatalogue {
 protected:
  void SetUp() override {
    SampleCatalogue::SetUp();
    QStandardPaths::setTestModeEnabled(true);  // the registry stand-in in a folder of the tests
  }
  void TearDown() override { QStandardPaths::setTestModeEnabled(false); }

  // Applies what changed in the settings since `before`, as the dialog's OK does.
  static uint8_t Apply(TfrmMain& window, const TSystemParam& before) {
    // The mask comes from comparing the old copy with the SystemParam already changed, so a test
    // has to take its copy first and change the settings second. It is returned so that the test
    // can also check which reactions were asked for.
    const uint8_t mask = SettingsChangeMask(before, SystemParam);
    window.Settings->ApplyDisplayParams(mask);
    return mask;
  }

  // The captions of every node of a tree, in tree order.
  static QStringList Captions(QTreeWidget* tree) {
    QStringList captions;
    // The iterator goes depth first, a parent before its children, so two lists are equal only if
    // texts and order both agree.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) captions << (*it)->text(0);
    return captions;
  }

  // Counts the direct children of a node that have node type 4. Each comparison adds 0 or 1, and
  // deeper levels are not looked at.
  static int Leaves(TfrmMain& window, QTreeWidgetItem* node) {
    int leaves = 0;
    for (int child = 0; child < node->childCount(); ++child) leaves += window.Index->TreeNodeType(node->child(child)) == 4;
    return leaves;
  }

  // Tells whether at least one caption ends in a count, that is, in the kind's measure word and a
  // closing bracket. A false result therefore speaks for the whole tree, while a true one needs a
  // single counted node.
  static bool AnyCounted(const QStringList& captions, TArticleState kind) {
    const QString measure = ToQString(ItemKindTable[kind].Measure + ")");
    for (const QString& caption : captions)
      if (caption.endsWith(measure)) return true;
    return false;
  }
};

// The dialog's OK with only colours and margins changed: no tree, list or script work, only the
// margins, the check marks and a new layout.
TEST_F(SettingsCommands, ColoursAndMarginsOnlyKeepTheListTreesAndScript) {
  TfrmMain window;
  window.show();
  QTreeWidgetItem* shown = window.Index->CurrentTreeNode;
  ASSERT_NE(shown, nullptr);
  // Loading row 0 sets its Loaded flag as a marker. Rows built again would come without it, so the
  // flag still being set after Apply shows that the list was left alone.
  window.List->LoadRowValues(0);
  ASSERT_TRUE(window.List->ListRows.Rows[0].Loaded);
  window.Reader->OpenKindItem(asArticle, window.List->ListRows.Rows[1].GroupId, window.List->ListRows.Rows[1].ItemNo, 0);
  const QStringList dates = Captions(window.tvRiQiArticle);

  const TSystemParam before = SystemParam;
  // Flipping bits makes the colour differ from whatever value it had, so the change is real under
  // any default.
  SystemParam.BackColor ^= 0x00ffff;
  SystemParam.HorzEdge = 31;
  SystemParam.VertEdge = 7;
  // A negative scale means fitting to the width, so both picture-width items must be checked
  // afterwards. The table item further down follows the same sign rule.
  SystemParam.PictureScale = -1.0f;
  SystemParam.Transparent = 1;
  // Five fields differ, yet the mask is 0, because none of them calls for work on trees, list or
  // script. ApplyDisplayParams still has to bring margins and check marks up to date with an empty
  // mask.
  EXPECT_EQ(Apply(window, before), 0);

  EXPECT_EQ(window.Index->CurrentTreeNode, shown);
  EXPECT_TRUE(window.List->ListRows.Rows[0].Loaded);  // the rows were not built again
  EXPECT_EQ(Captions(window.tvRiQiArticle), dates);
  EXPECT_EQ(CurrentScript, csSimplified);
  // The horizontal edge goes to left and right, the vertical one to top and bottom: 31 and 7 give
  // 31, 7, 31, 7.
  EXPECT_EQ(window.pnlListView->layout()->contentsMargins(), QMargins(31, 7, 31, 7));
  EXPECT_EQ(window.KindView(asArticle)->Viewer->HorzMargin, 31);
  EXPECT_EQ(window.KindView(asArticle)->Viewer->VertMargin, 7);
  EXPECT_TRUE(window.miPictureWidth->isChecked());
  EXPECT_TRUE(window.pmiPictureWidth->isChecked());
  EXPECT_TRUE(window.miTransparent->isChecked());
  EXPECT_EQ(window.miYXWidth->isChecked(), SystemParam.LineTableScale < 0);
}

TEST_F(SettingsCommands, TreeLeafStyleReselectsTheShownNodeWithItsLeaves) {
  TfrmMain window;
  window.show();
  QTreeWidgetItem* shown = window.Index->CurrentTreeNode;
  ASSERT_NE(shown, nullptr);
  // The test needs style 1 as its start, with the list page visible. From style 2 the change below
  // would be none and the mask 0.
  ASSERT_EQ(SystemParam.ListStyle, 1);
  ASSERT_TRUE(window.pcViewer->isTabVisible(0));
  const int rows = window.List->ListRows.Count;

  const TSystemParam before = SystemParam;
  SystemParam.ListStyle = 2;
  EXPECT_EQ(Apply(window, before), scListStyle);

  EXPECT_EQ(window.Index->CurrentTreeNode, shown);
  // The tree item and the index node behind it are kept in two fields, which have to name the same
  // node after the reselection.
  EXPECT_EQ(window.Index->CurrentIndexNode, TreeNodeOfItem(shown));
  EXPECT_EQ(window.List->ListRows.Count, rows);
  // Leaves are added in batches, so a node with more rows than LeafBatch has only the first batch
  // at this point, and a shorter one has a leaf for each row.
  EXPECT_EQ(Leaves(window, shown), std::min(rows, TIndexColumn::LeafBatch));
  EXPECT_FALSE(window.pcViewer->isTabVisible(0));

  // And back: the leaves go, the list page comes back with the same node.
  const TSystemParam leaves = SystemParam;
  SystemParam.ListStyle = 1;
  // The comparison needs the copy made at style 2. The first copy also holds style 1, so it would
  // give mask 0 and the leaves would stay.
  Apply(window, leaves);
  EXPECT_EQ(window.Index->CurrentTreeNode, shown);
  EXPECT_EQ(Leaves(window, shown), 0);
  EXPECT_TRUE(window.pcViewer->isTabVisible(0));
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsListView);
}

TEST_F(SettingsCommands, NewValueOrderOnTheColumnPageEmptiesTheListUntilANodeIsChosen) {
  // The order of values matters only if the column tree lists values or numbers, so the test stops
  // here if the sample is set up with another type of item.
  ASSERT_TRUE(SummaryItemTable[ColumnTreeItem].ItemType == sitValueList ||
              SummaryItemTable[ColumnTreeItem].ItemType == sitNumber);
  TfrmMain window;
  window.show();
  QTreeWidget* columns = window.KindView(asArticle)->ColumnTree;
  ASSERT_GT(columns->topLevelItemCount(), 1);
  window.pcTreeList->setCurrentWidget(window.tsTreeItem);
  // Selecting a node after its page is in front makes it the current node of the window, which
  // puts the reordered tree and the shown list in direct dependence.
  columns->setCurrentItem(columns->topLevelItem(1));
  ASSERT_EQ(window.Index->CurrentTreeNode, columns->topLevelItem(1));
  ASSERT_GT(window.List->ListRows.Count, 0);
  ASSERT_FALSE(window.Index->HistoryNodes.empty());  // the history remembers the column node
  const QStringList asListed = Captions(columns);

  const TSystemParam before = SystemParam;
  // Goes to 1 from 0 and to 0 from anything else, so the order changes whatever the settings
  // started with.
  SystemParam.ListOrder = SystemParam.ListOrder == 0 ? 1 : 0;
  EXPECT_EQ(Apply(window, before), scListOrder);

  // The node that was listed belongs to the reordered tree, so neither pointer may go on naming
  // it, and the rows that came from it have to go as well.
  EXPECT_EQ(window.Index->CurrentTreeNode, nullptr);
  EXPECT_EQ(window.Index->CurrentIndexNode, nullptr);
  EXPECT_EQ(window.List->ListRows.Count, 0);
  EXPECT_EQ(columns->currentItem(), nullptr);
  QStringList reordered = Captions(columns);
  EXPECT_NE(reordered, asListed);
  EXPECT_LE(columns->topLevelItemCount(), 40);
  // The history holds pointers to tree items. None may still lead into the column tree, or going
  // back would reach an item from before the reordering.
  for (const auto& [number, node] : window.Index->HistoryNodes) EXPECT_NE(node->treeWidget(), columns);
  // The tree's changes are attached again: choosing a node lists it.
  columns->setCurrentItem(columns->topLevelItem(0));
  EXPECT_EQ(window.Index->CurrentTreeNode, columns->topLevelItem(0));
  // Rows appearing again show that a selection in the tree still reaches the window after the
  // reordering, and that the cleared state is left by an ordinary choice of node.
  EXPECT_GT(window.List->ListRows.Count, 0);
}

TEST_F(SettingsCommands, ItemCountsOffRecaptionsDateColumnAndResultNodes) {
  TfrmMain window;
  window.show();
  ASSERT_NE(SystemParam.ShowItemCount, 0);
  // A stored picture search over the first day's items: its count is in pictures.
  TIndexTreeNode* day = TreeNodeOfItem(window.Index->CurrentTreeNode);
  ASSERT_NE(day, nullptr);
  ASSERT_GT(day->Items->Totals[asPicture], 0);
  // This node lives on the stack while the tree item made for it holds only a bare pointer. The
  // item therefore has to be deleted before the test returns.
  TIndexTreeNode result;
  result.Caption = Gbk("第1次检索结果");
  result.Search = std::make_unique<TSearchList>();
  result.Search->Kind = asPicture;
  // The items are borrowed from the day node, so the count in the result's caption can be checked
  // against the day's own picture total.
  result.Items = day->Items;
  auto* resultItem = new QTreeWidgetItem(window.Search->tvSearch);
  resultItem->setData(0, TreeNodeRole, QVariant::fromValue(static_cast<void*>(&result)));
  // The kind passed is asArticle, but the caption expected next is counted in pictures: a node
  // with a search of its own is counted by that search's Kind, not by the argument.
  window.Settings->RecaptionTreeNodes(window.Search->tvSearch, asArticle);
  EXPECT_EQ(resultItem->text(0), ToQString(result.Caption + "(" + std::to_string(day->Items->Totals[asPicture]) +
                                           ItemKindTable[asPicture].Measure + ")"));
  QTreeWidget* columns = window.KindView(asArticle)->ColumnTree;
  ASSERT_TRUE(AnyCounted(Captions(window.tvRiQiArticle), asArticle));
  ASSERT_TRUE(AnyCounted(Captions(columns), asArticle));

  const TSystemParam before = SystemParam;
  SystemParam.ShowItemCount = 0;
  EXPECT_EQ(Apply(window, before), scItemCount);

  // With counts off, an item must show exactly the caption of its node. Items without a node are
  // passed over, and the tree's name is added to the failure text because three trees share the
  // loop.
  for (QTreeWidget* tree : {window.tvRiQiArticle, columns, window.Search->tvSearch})
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      if (const TIndexTreeNode* node = TreeNodeOfItem(*it)) {
        EXPECT_EQ(FromQString((*it)->text(0)), node->Caption) << tree->objectName().toStdString();
      }
    }
  EXPECT_EQ(resultItem->text(0), ToQString(result.Caption));
  // Deleting the item also takes it out of the tree, and this has to happen while result still
  // exists.
  delete resultItem;
  result.Items = nullptr;  // the day owns them
}

TEST_F(SettingsCommands, DefaultStyleRightAfterSettingItChangesNothing) {
  TfrmMain window;
  window.show();
  const std::string workDir = SystemParam.WorkDir;
  SystemParam.ListStyle = 2;
  SystemParam.ShowItemCount = 0;
  // Copies the current settings into DefaultSystemParam, so the two compare as mask 0 right after
  // and applying the default style has nothing to do.
  window.Settings->miSetDefaultStyle->trigger();
  EXPECT_EQ(SettingsChangeMask(SystemParam, DefaultSystemParam), 0);
  EXPECT_EQ(window.StatusPanels[0]->text(), platform::FormText("当前参数已设为默认风格。"));
  QTreeWidgetItem* shown = window.Index->CurrentTreeNode;
  window.Settings->pmiDefaultStyle->trigger();
  EXPECT_EQ(window.Index->CurrentTreeNode, shown);  // mask 0: the list was not built again
  // Style 2 was part of the stored default, so it is still there after the default style has been
  // applied.
  EXPECT_EQ(SystemParam.ListStyle, 2);

  // A later change is undone by the default style, and shows.
  SystemParam.ShowItemCount = 1;
  // Puts the counts into the captions by hand, as the field was changed without Apply. Without
  // this the later check for missing counts would pass on captions that never had any.
  window.Settings->RecaptionTreeNodes(window.tvRiQiArticle, asArticle);
  ASSERT_TRUE(AnyCounted(Captions(window.tvRiQiArticle), asArticle));
  // The working folder belongs to the installation and not to the style. A different path in the
  // default record shows that applying the default leaves the current one in place.
  DefaultSystemParam.WorkDir = "/elsewhere/";
  window.Settings->miDefaultStyle->trigger();
  EXPECT_EQ(SystemParam.ShowItemCount, 0);
  EXPECT_FALSE(AnyCounted(Captions(window.tvRiQiArticle), asArticle));
  EXPECT_EQ(SystemParam.WorkDir, workDir);
}

// ---- Parameter files ----

TEST_F(SettingsCommands, ParameterFileChangesOnlyWhenWrittenOrRead) {
  TfrmMain window;
  window.show();
  fixtures::TScratchFolder scratch;
  const std::string start = scratch.Path() + "start.cfg";
  ParamFileName = start;
  // The variable and the registry entry start with the same name, so the checks below can tell
  // which of the two a command changed.
  ASSERT_TRUE(WriteRegistryString(Gbk("参数文件"), start));
  // The user names the file and picks the parameter-file type.
  auto choose = [](const std::string& file) {
    app_test::WhenModalOpens<QFileDialog>([file](QFileDialog& dialog) {
      for (const QString& filter : dialog.nameFilters())
        if (filter.contains("*.cfg") && !filter.contains("*.dat")) dialog.selectNameFilter(filter);
      app_test::AcceptFileName(dialog, QString::fromStdString(file));
    });
  };
  // Takes the file name the dialog already offers, which is the one in ParamFileName. The cast is
  // needed because accept is protected in QFileDialog but public in QDialog; being virtual, it
  // still runs the file dialog's own version.
  auto acceptOffered = [] {
    app_test::WhenModalOpens<QFileDialog>([](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
  };
  TMessageRecorder boxes;

  // A folder that cannot be made: nothing changes but the message.
  QFile blocker(QString::fromStdString(scratch.Path() + "plain"));
  // An ordinary file named plain stands where the path plain/mine.cfg needs a folder, so creating
  // that folder has to fail.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  choose(scratch.Path() + "plain/mine.cfg");
  window.miSaveParam->trigger();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("无法保存文件：") + scratch.Path() + "plain/mine.cfg");
  // A failed save must change neither the variable nor the registry, so the next start still finds
  // the last good file.
  EXPECT_EQ(ParamFileName, start);
  EXPECT_EQ(ReadRegistryString(Gbk("参数文件")), start);

  const std::string mine = scratch.Path() + "mine.cfg";
  choose(mine);
  window.miSaveParam->trigger();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(mine)));
  EXPECT_EQ(ParamFileName, mine);
  EXPECT_EQ(ReadRegistryString(Gbk("参数文件")), mine);

  // A file of another program is refused by the reader; the settings stay.
  const std::string foreign = scratch.Path() + "foreign.cfg";
  QFile other(QString::fromStdString(foreign));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  // Sixty-four equal bytes carry none of the marks of a saved parameter file, so the reader has to
  // turn the file down.
  other.write(QByteArray(64, 'x'));
  other.close();
  // The file saved above holds 1, so 0 makes it visible whether a reading took effect: it must
  // stay 0 after the refused file and become 1 after the good one.
  SystemParam.ShowItemCount = 0;
  const TSystemParam changed = SystemParam;
  // Emptied so that the count of one below covers only the box from this reading, not the one from
  // the failed save.
  boxes.Boxes.clear();
  ParamFileName = foreign;  // the dialog offers it; the user takes it
  acceptOffered();
  window.miReadParam->trigger();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_NE(boxes.Boxes[0].Text.find(Gbk("不是由本系统保存的")), std::string::npos);
  EXPECT_EQ(SettingsChangeMask(changed, SystemParam), 0);
  EXPECT_EQ(SystemParam.ShowItemCount, 0);
  // ParamFileName is still the name the test put there, while the registry keeps the last file
  // that was saved. The refused reading wrote neither.
  EXPECT_EQ(ParamFileName, foreign);
  EXPECT_EQ(ReadRegistryString(Gbk("参数文件")), mine);

  // The saved file brings its settings back, and shows them.
  window.Settings->RecaptionTreeNodes(window.tvRiQiArticle, asArticle);
  ParamFileName = mine;
  acceptOffered();
  window.miReadParam->trigger();
  EXPECT_EQ(SystemParam.ShowItemCount, 1);
  // The captions were rebuilt without counts just before the reading, so counts found here come
  // from the reading itself showing the settings it brought back.
  EXPECT_TRUE(AnyCounted(Captions(window.tvRiQiArticle), asArticle));
  EXPECT_EQ(ParamFileName, mine);
  EXPECT_EQ(CurrentScript, csSimplified);

  // A name typed with the parameter type's extension, in capitals, while the first type (数据
  // *.dat) stays selected: saved under the typed name, with nothing added.
  const std::string typed = scratch.Path() + "TORVA.CFG";
  app_test::WhenModalOpens<QFileDialog>([typed](QFileDialog& dialog) {
    app_test::AcceptFileName(dialog, QString::fromStdString(typed));
  });
  window.miSaveParam->trigger();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(typed)));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(typed + ".dat")));
  EXPECT_EQ(ParamFileName, typed);
  // Empties the registry entry, so that a path inside this test's scratch folder does not carry
  // over into a later test.
  WriteRegistryString(Gbk("参数文件"), "");
}

// ---- Music ----

class MusicMenus : public SettingsCommands {
 protected:
  // Fills the list with entries of the form title=file, such as 乐曲2=2.mp3 for tune 2. The menus
  // show the part before the equals sign. The tests call this before they make the window.
  void SetTunes(int count) {
    MusicList.clear();
    for (int tune = 0; tune < count; ++tune)
      MusicList.push_back(Gbk("乐曲") + std::to_string(tune) + "=" + std::to_string(tune) + ".mp3");
  }
};

TEST_F(MusicMenus, TwelveTunesTakeTheKeysZeroToNineAThenB) {
  SetTunes(12);
  SystemParam.MusicMode = 0;
  TfrmMain window;
  window.show();
  int nextTune = 0;
  // Counts the requests for another tune, so a test can tell that a command both stored the mode
  // and asked for music.
  window.OnNextBackMusic = [&] { ++nextTune; };
  const char keys[] = "0123456789AB";
  // The main menu and the popup have separate actions for the same tunes, so both are checked
  // against the same keys: tune 9 has 9, tune 10 has A and tune 11 has B.
  for (QMenu* menu : {window.miSingleMusic, window.Music->pmiSingleMusic}) {
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 12);
    for (int tune = 0; tune < 12; ++tune) {
      EXPECT_EQ(items[tune]->text(), QString("&") + keys[tune] + ToQString(Gbk("乐曲") + std::to_string(tune)));
      EXPECT_EQ(items[tune]->shortcut(), QKeySequence(QString("Ctrl+Alt+") + keys[tune]));
      EXPECT_EQ(items[tune]->statusTip(), ToQString(Gbk("重复播放“乐曲") + std::to_string(tune) + Gbk("”")));
    }
  }
  EXPECT_TRUE(window.miNoMusic->isChecked());
  EXPECT_TRUE(window.Music->pmiNoBackMusic->isChecked());
  EXPECT_TRUE(window.btnBackMusic->isVisibleTo(&window));

  // Choosing a tune sets two fields, mode 1 and the tune's index, but asks for music only once.
  window.miSingleMusic->actions()[11]->trigger();
  EXPECT_EQ(SystemParam.MusicMode, 1);
  EXPECT_EQ(SystemParam.SingleMusic, 11);
  EXPECT_EQ(nextTune, 1);
  EXPECT_TRUE(window.miSingleMusic->actions()[11]->isChecked());
  EXPECT_TRUE(window.Music->pmiSingleMusic->actions()[11]->isChecked());
  EXPECT_FALSE(window.miNoMusic->isChecked());

  // Triggered from the popup this time: the marks must move in both menus, and the single tune
  // loses its mark although SingleMusic still holds a number.
  window.Music->pmiOrderMusic->trigger();
  EXPECT_EQ(SystemParam.MusicMode, 2);
  EXPECT_EQ(nextTune, 2);
  EXPECT_TRUE(window.miOrderMusic->isChecked());
  EXPECT_TRUE(window.Music->pmiOrderMusic->isChecked());
  EXPECT_FALSE(window.miSingleMusic->actions()[11]->isChecked());
  EXPECT_FALSE(window.Music->pmiSingleMusic->actions()[11]->isChecked());

  // Checking a checked item keeps it checked.
  window.miOrderMusic->trigger();
  EXPECT_TRUE(window.miOrderMusic->isChecked());
}

TEST_F(MusicMenus, TheButtonTogglesBetweenNoMusicAndRandom) {
  SetTunes(2);
  SystemParam.MusicMode = 2;
  TfrmMain window;
  window.show();
  int nextTune = 0;
  window.OnNextBackMusic = [&] { ++nextTune; };
  const QPoint face(8, window.btnBackMusic->height() / 2);  // the button's face, not its arrow
  // From mode 2 the first click stops the music, the second starts random play as mode 3, and the
  // third stops it again.
  for (int expected : {0, 3, 0}) {
    QTest::mouseClick(window.btnBackMusic, Qt::LeftButton, Qt::NoModifier, face);
    EXPECT_EQ(SystemParam.MusicMode, expected);
  }
  // Each click reports once, including those that switch the music off, so three clicks give three
  // calls.
  EXPECT_EQ(nextTune, 3);
  EXPECT_TRUE(window.miNoMusic->isChecked());
  EXPECT_FALSE(window.miRandomMusic->isChecked());
  // Mode 1 is the remaining playing mode. It also goes to 0, so the button turns off whatever is
  // playing and starts random play only from silence.
  SystemParam.MusicMode = 1;
  QTest::mouseClick(window.btnBackMusic, Qt::LeftButton, Qt::NoModifier, face);
  EXPECT_EQ(SystemParam.MusicMode, 0);
}

TEST_F(MusicMenus, WithoutTunesTheMusicCommandsAreHidden) {
  SetTunes(0);
  TfrmMain window;
  window.show();
  EXPECT_FALSE(window.btnBackMusic->isVisibleTo(&window));
  EXPECT_FALSE(window.miBackMusic->menuAction()->isVisible());
  // Hidden and disabled are checked separately, since hiding a menu entry and disabling it are two
  // states of the action.
  EXPECT_FALSE(window.miBackMusic->menuAction()->isEnabled());
  EXPECT_FALSE(window.ShowItems[13]->isVisible());
}

// A change of music in the settings dialog moves the check marks with it.
TEST_F(MusicMenus, MusicChangedInTheSettingsIsCheckedInTheMenus) {
  SetTunes(3);
  SystemParam.MusicMode = 0;
  TfrmMain window;
  window.show();
  int nextTune = 0;
  window.OnNextBackMusic = [&] { ++nextTune; };
  const TSystemParam before = SystemParam;
  // Mode and tune change together but share one bit in the mask, so the window must ask for music
  // once and not twice.
  SystemParam.MusicMode = 1;
  SystemParam.SingleMusic = 2;
  EXPECT_EQ(Apply(window, before), scMusic);
  EXPECT_EQ(nextTune, 1);
  EXPECT_TRUE(window.miSingleMusic->actions()[2]->isChecked());
  EXPECT_FALSE(window.miNoMusic->isChecked());
}

}  // namespace
