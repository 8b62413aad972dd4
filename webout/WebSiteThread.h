#pragma once
// The worker that publishes the site (TWebSiteJob) under the publishing dialog. Its progress and
// file notices reach the dialog on the user-interface thread. The job takes its snapshot of the
// program's state when the worker is made, on the user-interface thread.

#include "foundation/TorvaThread.h"
#include "webout/WebSite.h"

#include <functional>
#include <string>

class TWebSiteThread : public TTORVAThread {
  Q_OBJECT

 public:
  using TProgressEvent = std::function<void(TWebSiteThread* sender, int32_t max, int32_t position)>;
  using TFileEvent = std::function<void(TWebSiteThread* sender, const std::string& fileName)>;

  explicit TWebSiteThread(QObject* parent = nullptr);

  TIntegerList DataGroups;
  TProgressEvent OnProgress;
  TFileEvent OnCurrentFile;

  void SetBaseAddress(const std::string& address) { job_.SetBaseAddress(address); }
  void SetTemplatePath(const std::string& folder) { job_.SetTemplatePath(folder); }
  void SetTargetPath(const std::string& folder) { job_.SetTargetPath(folder); }
  const std::string& BaseAddress() const { return job_.BaseAddress(); }

 protected:
  void Execute() override;

 private:
  TWebSiteJob job_;
};
