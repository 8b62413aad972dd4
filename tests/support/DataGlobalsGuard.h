#pragma once
// TGlobalsGuard for tests of the data-access layer and above: it also keeps the installed groups
// and what the start-up configuration sets, and the installed table painter. The calling thread
// has no current reader while the guard lives and none after it: a test never reads through a
// reader an earlier test left open.

#include "dataaccess/DataInfo.h"
#include "dataaccess/StartupConfig.h"
#include "support/GlobalsGuard.h"

namespace globals_guard {

inline auto DataSettings() {
  return std::tie(InstalledGroups, ProgramDir, RightsText, PictureActualSize, CommandWords,
                  HtmlSubcommands, MusicSubcommands, MediaSubcommands, UnitSiteLink,
                  ProductSiteLink, AboutPlacement, FloatingItems, ColumnTreeItem, DateTreeItem,
                  CatalogueItems, CatalogueCaption, BodyHighlightItems, MainHelpTopic,
                  StartupHintPosition, ParamFileName, MusicList, WebFolder, PictureFolder,
                  LinkFolder, MusicFolder, MediaFolder, PdfReaderVersion, SecondInstance,
                  TableThumbnailPainter);
}

}  // namespace globals_guard

class TDataGlobalsGuard : public TGlobalsGuard {
 public:
  TDataGlobalsGuard() { CloseCurrentGroup(); }
  ~TDataGlobalsGuard() {
    CloseCurrentGroup();
    globals_guard::DataSettings() = settings_;
  }

 private:
  decltype(globals_guard::Copy(globals_guard::DataSettings())) settings_ =
      globals_guard::DataSettings();
};
