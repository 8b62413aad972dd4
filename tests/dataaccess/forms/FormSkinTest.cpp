// The program's skin on the widgets: the whole application and a single form.
#include "dataaccess/forms/FormSkin.h"

#include "dataaccess/StartupConfig.h"
#include "support/GroupFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>

using fixtures::TScratchFolder;

// A skin is read from MSKN/SKIN below the resource folder; LoadSkin gives it to the application
// and ApplySkin to one form. The first ApplySkin must precede the load to show that it then
// changes nothing.
TEST(FormSkin, LoadedSkinGoesToTheApplicationAndToAForm) {
  QWidget form;
  ApplySkin(&form);  // nothing loaded yet
  EXPECT_TRUE(form.styleSheet().isEmpty());

  TScratchFolder resources;
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(resources.Path() + "MSKN")));
  resources.Write("MSKN/SKIN", "QLabel { color: #123456; }");
  LoadSkin(nullptr, QString::fromStdString(resources.Path()));
  EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QLabel { color: #123456; }"));
  ApplySkin(&form);
  EXPECT_EQ(form.styleSheet(), QStringLiteral("QLabel { color: #123456; }"));

  // Both outlive the test, so later tests would otherwise run skinned.
  GlobalSkinEngine.reset();
  qApp->setStyleSheet(QString());
}
