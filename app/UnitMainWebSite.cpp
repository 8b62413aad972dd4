// The main window's publish command: the archive as a static web site, behind the publishing
// dialog.
#include "app/UnitMain.h"

#include "production/HelpTopics.h"
#include "webout/forms/WebSiteForm.h"

void TfrmMain::miPublishClick() {
  WebSiteFormHooks.HelpUsable = [] { return HelpUsable(); };
  WebSiteFormHooks.ShowHelp = [](const std::string& topic) { ShowHelpTopic(topic); };
  ShowWebSitePublisher();
}
