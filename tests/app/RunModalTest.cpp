// Modal runs of the program's windows and the results they end with.
#include "app/RunModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

// Runs act on the widget once its modal loop is running.
int RunWith(QWidget& widget, std::function<void()> act) {
  // The zero timer needs a running event loop, so act is queued before runModal blocks and
  // executes inside the modal loop. With the widget as context, Qt drops the call if the widget is
  // destroyed first.
  QTimer::singleShot(0, &widget, std::move(act));
  return runModal(&widget);
}

TEST(RunModal, EndsWithTheResultSetOrTheCloseBoxResult) {
  struct Case {
    const char* How;
    std::function<void(QWidget&)> End;
    int Result;
  };
  const Case cases[] = {
      {"result 1", [](QWidget& w) { SetModalResult(&w, 1); }, 1},
      {"result 5", [](QWidget& w) { SetModalResult(&w, 5); }, 5},
      {"close box", [](QWidget& w) { w.close(); }, mrCloseBox},
      {"hidden", [](QWidget& w) { w.hide(); }, mrCloseBox},
  };
  for (const Case& c : cases) {
    QWidget window;
    EXPECT_EQ(RunWith(window, [&] { c.End(window); }), c.Result) << c.How;
    // However the run ends, the window must come back hidden and with its modality reset, or it
    // would go on blocking the other windows.
    EXPECT_FALSE(window.isVisible()) << c.How;
    EXPECT_EQ(window.windowModality(), Qt::NonModal) << c.How;
  }
}

TEST(RunModal, AWindowRunsAgainWithAFreshResult) {
  QWidget window;
  EXPECT_EQ(RunWith(window, [&] { SetModalResult(&window, 1); }), 1);
  // The first run ended with 1; getting mrCloseBox here shows that the old result is not carried
  // over.
  EXPECT_EQ(RunWith(window, [&] { window.close(); }), mrCloseBox);
}

TEST(RunModal, ClosingTheLastWindowDoesNotEndTheProgram) {
  QApplication::setQuitOnLastWindowClosed(false);
  bool quit = false;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&quit] { quit = true; });
  QWidget window;
  EXPECT_EQ(RunWith(window, [&] { window.close(); }), mrCloseBox);
  // A quit request posted by the close would still be queued, so events are handled before the
  // flag is read.
  QCoreApplication::processEvents();
  EXPECT_FALSE(quit);
}

}  // namespace
