/*
 * Clears the default web profile's HTTP cache directly on the application's thread; from another
 * thread it queues the work and returns before it has run.
 */
#include "app/UrlCache.h"

#include <QCoreApplication>
#include <QThread>
#include <QWebEngineProfile>

void ClearUrlCache() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  auto clear = [] {
    if (QWebEngineProfile* profile = QWebEngineProfile::defaultProfile()) profile->clearHttpCache();
  };
  if (QThread::currentThread() == application->thread()) {
    clear();
  } else {
    QMetaObject::invokeMethod(application, clear, Qt::QueuedConnection);
  }
}
