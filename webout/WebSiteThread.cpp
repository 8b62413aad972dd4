#include "webout/WebSiteThread.h"

#include <QCoreApplication>
#include <QMetaObject>

TWebSiteThread::TWebSiteThread(QObject* parent) : TTORVAThread(parent) {}

void TWebSiteThread::Execute() {
  job_.DataGroups = DataGroups;
  job_.Stopped = [this] { return Status.load() != tsNormal; };
  job_.Terminated = [this] { return Terminated(); };
  job_.OnMessage = [this](const std::string& message) { AddMessage(message); };
  if (OnProgress)
    job_.OnProgress = [this](int32_t max, int32_t position) {
      Synchronize([this, max, position] { OnProgress(this, max, position); });
    };
  // A notice per file would hold the worker up for a round trip each: the names go to the dialog
  // in order without waiting.
  if (OnCurrentFile)
    job_.OnCurrentFile = [this](const std::string& name) {
      QMetaObject::invokeMethod(
          qApp, [this, name] { OnCurrentFile(this, name); }, Qt::QueuedConnection);
    };
  job_.Execute();
  if (job_.Failed()) Status = tsError;
}
