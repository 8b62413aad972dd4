// The reader's control keys pressed on the reading window: each key gives its command, and the
// menus show the keys beside the commands.
#include "app/ReaderKeys.h"
#include "app/UnitMain.h"
#include "app/ReaderPages.h"

#include "SampleCatalogue.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <set>

namespace {

using platform::Gbk;

// Holds one active window with article 0 of the first installed group open and the keyboard focus
// in its viewer, which is the state the key presses start from. After a skipped SetUp window_ is
// null, and TearDown allows for that.
class ReaderKeys : public app_test::SampleCatalogue {
 protected:
  void SetUp() override {
    SampleCatalogue::SetUp();
    if (IsSkipped()) return;
    window_ = std::make_unique<TfrmMain>();
    window_->resize(1000, 700);
    window_->show();
    window_->activateWindow();
    // Qt matches a window's shortcuts while that window is active, so keys sent earlier could be
    // lost. A failure here ends SetUp, and the test body does not run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->Reader->OpenKindItem(asArticle, InstalledGroups.Items.front().Header.GroupId, 0, 0);
    ASSERT_EQ(window_->pcViewer->currentWidget(), window_->tsArticle);
    window_->Reader->KindViewer(asArticle)->setFocus();
  }
  void TearDown() override {
    // The script is shared state, and a test that stops halfway may leave it traditional.
    if (window_) window_->btnJianTiFontClick();
    window_.reset();
  }

  // A negative position looks for an action of that name. Otherwise the name is that of a menu and
  // the position counts its actions from 0; a position past the end gives null, but the menu
  // itself must exist.
  QAction* Item(const char* name, int position = -1) {
    if (position < 0) return window_->findChild<QAction*>(name);
    return window_->findChild<QMenu*>(name)->actions().value(position);
  }
  TTORVAViewor& Viewer() { return *window_->Reader->KindViewer(asArticle); }

  std::unique_ptr<TfrmMain> window_;
};

// One key press and the command expected from it. Item and Position are read as in Item().
struct KeyCase {
  QKeyCombination Key;
  const char* Item;
  int Position;
  // What the key did, beyond giving its command; empty when the command is all there is to see.
  std::function<bool(TfrmMain&)> Effect;
};

TEST_F(ReaderKeys, EveryKeyOfTheTableGivesItsCommandAndItsMenuShowsIt) {
  const float scale = SystemParam.TextScale;
  // The order matters, as each state builds on the one before. F7 raises the starting scale, the
  // first F8 brings it back, the second goes below it and F9 sets 1.0. Ctrl+L turns selecting on
  // before Ctrl+A and Ctrl+C need it. Ctrl+0 stops the scrolling that the other digits started,
  // and Alt+J undoes Alt+N.
  const KeyCase cases[] = {
      {QKeyCombination(Qt::Key_F7), "miTextZoomIn", -1, [scale](TfrmMain&) { return SystemParam.TextScale > scale; }},
      {QKeyCombination(Qt::Key_F8), "miTextZoomOut", -1, [scale](TfrmMain&) { return SystemParam.TextScale == scale; }},
      {QKeyCombination(Qt::Key_F8), "miTextZoomOut", -1, [scale](TfrmMain&) { return SystemParam.TextScale < scale; }},
      {QKeyCombination(Qt::Key_F9), "miActualSize", -1, [](TfrmMain&) { return SystemParam.TextScale == 1.0f; }},
      {Qt::ControlModifier | Qt::Key_L, "miTextSelect", -1, [](TfrmMain&) { return SystemParam.TextSelectMode == 1; }},
      {Qt::ControlModifier | Qt::Key_A, "miSelectAll", -1,
       [](TfrmMain& w) { return w.Reader->KindViewer(asArticle)->WholeItemSelected; }},
      {Qt::ControlModifier | Qt::Key_C, "miBlockCopy", -1,
       [](TfrmMain&) { return !QApplication::clipboard()->text().isEmpty(); }},
      {Qt::ControlModifier | Qt::Key_M, "miViewerMove", -1, [](TfrmMain&) { return SystemParam.TextSelectMode == 0; }},
      {Qt::AltModifier | Qt::Key_Home, "miFirstMatch", -1, {}},
      {Qt::AltModifier | Qt::Key_PageUp, "miPrevMatch", -1, {}},
      {Qt::AltModifier | Qt::Key_PageDown, "miNextMatch", -1, {}},
      {Qt::AltModifier | Qt::Key_End, "miLastMatch", -1, {}},
      {Qt::ControlModifier | Qt::Key_5, "miAutoScroll", 5,
       [](TfrmMain& w) { return w.Reader->KindViewer(asArticle)->AutoScroll() && w.tkbAutoScroll->value() == 5; }},
      {Qt::ControlModifier | Qt::Key_9, "miAutoScroll", 9, [](TfrmMain& w) { return w.tkbAutoScroll->value() == 9; }},
      {Qt::ControlModifier | Qt::Key_1, "miAutoScroll", 1, [](TfrmMain& w) { return w.tkbAutoScroll->value() == 1; }},
      {Qt::ControlModifier | Qt::Key_0, "miAutoScroll", 0,
       [](TfrmMain& w) { return !w.Reader->KindViewer(asArticle)->AutoScroll() && w.tkbAutoScroll->value() == 0; }},
      {Qt::AltModifier | Qt::Key_N, "miFanTiFont", -1, [](TfrmMain&) { return CurrentScript == csTraditional; }},
      {Qt::AltModifier | Qt::Key_J, "miJianTiFont", -1, [](TfrmMain&) { return CurrentScript == csSimplified; }},
  };
  // The match items are open while the article has hits; this one has none, so they are opened here.
  window_->miGotoMatch->setEnabled(true);
  // Emptied so that text found after Ctrl+C must come from that key.
  QApplication::clipboard()->clear();
  for (const KeyCase& c : cases) {
    const QString name = QKeySequence(c.Key).toString();
    QAction* item = Item(c.Item, c.Position);
    ASSERT_NE(item, nullptr) << name.toStdString();
    EXPECT_EQ(item->shortcut(), QKeySequence(c.Key)) << name.toStdString();
    // A count of 1 also rules out a clash: when two enabled shortcuts share a key, Qt triggers
    // neither action and the count stays 0.
    QSignalSpy given(item, &QAction::triggered);
    // The key goes to the widget that has the focus, as from a keyboard, or to the window when
    // none has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_.get(), c.Key.key(),
                    c.Key.keyboardModifiers());
    EXPECT_EQ(given.count(), 1) << name.toStdString();
    if (c.Effect) {
      EXPECT_TRUE(c.Effect(*window_)) << name.toStdString();
    }
  }
}

TEST_F(ReaderKeys, TheTableGivesEveryKeyOnceAndEveryItemOneKey) {
  std::set<int> keys;
  for (const TReaderKey& key : ReaderKeyTable()) {
    // toCombined() packs key and modifiers into one number, and insert() reports false for a
    // number already in the set, so a key listed twice fails.
    EXPECT_TRUE(keys.insert(key.Key.toCombined()).second) << QKeySequence(key.Key).toString().toStdString();
    QAction* item = Item(key.Item, key.Position);
    ASSERT_NE(item, nullptr) << key.Item << key.Position;
    EXPECT_EQ(item->shortcut(), QKeySequence(key.Key));
  }
  // Fixes the size of the table; a key added to it or taken out needs this number changed as well.
  EXPECT_EQ(keys.size(), 23u);
  // Keys of the content menu show in it too.
  EXPECT_EQ(window_->miBlockCopy->shortcut().toString(), QStringLiteral("Ctrl+C"));
}

TEST_F(ReaderKeys, TheScaleBoxTakesDigitsOnlyAndKeepsItsPercentSign) {
  // Collects the message boxes, so that the last check can show that no typed value was refused.
  TMessageRecorder boxes;
  QLineEdit* box = window_->edtShowScale;
  EXPECT_EQ(box->displayText(), QStringLiteral("100 %"));
  box->setFocus();
  box->selectAll();
  // The letters are dropped and the digits 8 and 0 stay, so Return sets 80 percent, a scale of
  // 0.8. The box pads the number to three places, which gives the leading blank.
  QTest::keyClicks(box, QStringLiteral("8ab0x"));
  EXPECT_TRUE(box->displayText().endsWith(QStringLiteral(" %"))) << box->displayText().toStdString();
  EXPECT_FALSE(box->displayText().contains(QLatin1Char('a')));
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 0.8f);
  EXPECT_EQ(box->displayText(), QStringLiteral(" 80 %"));
  // Six presses are more than the five characters shown, and the percent sign still has to be
  // there.
  for (int i = 0; i < 6; ++i) QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_TRUE(box->displayText().endsWith(QStringLiteral(" %")));
  EXPECT_TRUE(boxes.Boxes.empty()) << (boxes.Boxes.empty() ? std::string() : boxes.Boxes[0].Text);
  // Puts the shared text scale back to 1.0 for the tests that follow.
  window_->Reader->miActualSizeClick();
}

}  // namespace
