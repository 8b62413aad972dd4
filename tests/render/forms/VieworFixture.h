#pragma once
// A one-issue sample archive (articles with a picture and a ruled table, page images with their
// article areas and page files, adverts), written once per process and installed as the only data
// group, and a viewer of a given size on it. The archive needs the fortunes-zh texts; without them
// the tests that use it are skipped.

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "render/forms/Viewor.h"
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "tools/SampleArchive.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

namespace viewor_fixture {

struct TArchive {
  fixtures::TScratchFolder Folder, Work;
  TDataGroupInfo Group;
  bool Written = false;

  TArchive() {
    std::vector<samples::TPassage> passages = samples::LoadFortunePassages();
    if (passages.empty()) return;
    samples::TArchivePlan plan = samples::SmallArchive();
    plan.Issues = 1;
    samples::TArchiveCounts counts;
    std::string error;
    if (!samples::WriteSampleArchive(Folder.Path(), plan, std::move(passages), counts, error)) return;
    if (CheckDataGroupFolder(Folder.Path(), Group.Header, Group.FileMask, -1) != gckUsable) return;
    Group.Folder = Folder.Path();
    Group.Available = 1;
    Group.InUse = 1;
    Written = true;
  }
};

inline TArchive& Archive() {
  static TArchive archive;
  return archive;
}

class ViewerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!Archive().Written) GTEST_SKIP() << "the fortunes-zh texts are not installed";
    SetDefaultSystemParam(SystemParam);
    SystemParam.WorkDir = Archive().Work.Path();
    InstalledGroups.Items = {Archive().Group};
    BuildCatalogue(TInitDataOptions{Archive().Work.Path() + "TORVA.DAT", 3, 9});
    ASSERT_TRUE(SetCurrentGroup(GroupId()));
    savedResponder_ = SetMessageResponder([this](TMessageBoxRecord& box) {
      Boxes.push_back(box.Text);
      return mrOk;
    });
  }
  void TearDown() override {
    viewer_.reset();
    SetMessageResponder(savedResponder_);
    ClearCatalogueFields({});
  }

  int32_t GroupId() const { return Archive().Group.Header.GroupId; }
  TItemRef Item(int32_t number) const { return TItemRef{GroupId(), number}; }

  TTORVAViewor& Viewer(int width, int height) {
    viewer_ = std::make_unique<TTORVAViewor>();
    viewer_->resize(width, height);
    return *viewer_;
  }
  TTORVAViewor& Show(int width, int height, TArticleState kind, int32_t number) {
    TTORVAViewor& viewer = Viewer(width, height);
    viewer.ShowItem(kind, Item(number), nullptr, nullptr, 0, nullptr);
    return viewer;
  }

  std::vector<std::string> Boxes;

 private:
  std::unique_ptr<TTORVAViewor> viewer_;
  TMessageResponder savedResponder_;
};

// The mouse and the wheel sent straight to the viewer, with the buttons held as given.
inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, modifiers);
  QApplication::sendEvent(&widget, &event);
}

inline void Drag(QWidget& widget, QPoint from, QPoint to) {
  SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

inline void Wheel(QWidget& widget, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF at(10, 10);
  QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &event);
}

}  // namespace viewor_fixture
