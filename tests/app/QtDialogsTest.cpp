// Qt's own dialogs speak Chinese in the program, and its file dialogs carry the commands' titles and
// file types.
#include "app/QtTranslations.h"
#include "app/UnitMain.h"

#include "ModalDialogs.h"
#include "SampleCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Searches nested children too and matches part of the text, so shortcut letters or colons around
// the words do not matter. False means that neither a label nor a push button has it.
bool AnyLabelReads(const QWidget& dialog, const QString& text) {
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text().contains(text)) return true;
  for (const QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text().contains(text)) return true;
  return false;
}

class QtDialogs : public app_test::SampleCatalogue {};

TEST_F(QtDialogs, TheColourDialogSpeaksChinese) {
  if (!LoadQtChineseTranslations(*QCoreApplication::instance())) GTEST_SKIP() << "Qt's translations are not installed";
  QColorDialog dialog;
  // A native dialog has no Qt labels or buttons to search.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  EXPECT_TRUE(AnyLabelReads(dialog, QString::fromUtf8("基本颜色")));
  EXPECT_FALSE(AnyLabelReads(dialog, QStringLiteral("Basic colors")));
}

TEST_F(QtDialogs, ReadingBookmarksOpensAFileDialogWithItsTitleAndTypes) {
  const bool chinese = LoadQtChineseTranslations(*QCoreApplication::instance());
  TfrmMain window;
  window.show();
  QString title;
  QStringList filters;
  bool cancelInChinese = false;
  // Must be set up before the command is triggered, since a modal dialog holds trigger() until it
  // closes. The callback copies what is checked later and then rejects the dialog, which lets the
  // test go on.
  app_test::WhenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    filters = dialog.nameFilters();
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text().contains(QString::fromUtf8("取消"))) cancelInChinese = true;
    dialog.reject();
  });
  window.miReadBookmark->trigger();
  EXPECT_EQ(title, QString::fromUtf8("从文件中读取书签"));
  EXPECT_TRUE(filters.join('|').contains(QString::fromUtf8("阅读书签"))) << filters.join('|').toStdString();
  // The title and the file types come from the program, but the cancel button's text comes from
  // Qt's translations and is checked only when they were loaded.
  if (chinese) {
    EXPECT_TRUE(cancelInChinese);
  }
}

}  // namespace
