// The main window's publish command: the archive as a static web site, behind the publishing
// dialog, with the program's data-group chooser and help.
#include "app/UnitMain.h"

#include "production/HelpTopics.h"
#include "search/forms/SelectGroup.h"
#include "webout/forms/WebSiteForm.h"

void TfrmMain::miPublishClick() {
  WebSiteFormHooks.ChooseGroups = [](QWidget*, TIntegerList& groups) { return SelectDataGroups(groups) == 1; };
  WebSiteFormHooks.HelpUsable = [] { return HelpUsable(); };
  WebSiteFormHooks.ShowHelp = [](const std::string& topic) { ShowHelpTopic(topic); };
  ShowWebSitePublisher();
}
